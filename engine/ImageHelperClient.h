// The player's side of the picture decoding helpers: starts each once and reuses it, hands it
// each picture's bytes and maps the pixels it sends back. A helper that overruns its time,
// crashes or answers nonsense is killed, and the next decode it takes starts a new one; none
// of that can take the player down.
//
// Two helpers share the work: the light one (duovue-imaged) starts in a few milliseconds and
// decodes plain JPEG photos, the old image library's formats and PAM; the other
// (duovue-imaged-vips, beside it) links libvips, whose hundred-odd libraries and set-up would
// otherwise delay the first photo, and decodes the rest. Each request goes to one of them by
// its content's type; a JPEG the light one does not read itself (CMYK, a colour profile) comes
// back undecoded and goes on to the other. The libvips helper starts when first needed, or in
// the background after the first picture, never on a plain photo's way to the screen.
//
// Threads: any thread may decode, several at once (the GUI thread beside the picture
// prefetch's thread); mutex_ makes decodes take turns, and guards the helpers' processes,
// their sockets and the memory files. Only the helpers' process ids are read without it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/ThreadAnnotations.h"
#include "protocol/ImageMessages.h"

// Pixels mapped read-only from the helper's memory file. One thread at a time: the decode's
// caller (a prefetch hands them over when it is joined); only the shared count of holders is
// touched by several threads, and it is atomic.
class MappedPixels {
  public:
    MappedPixels() = default;
    ~MappedPixels();
    MappedPixels(const MappedPixels&) = delete;
    MappedPixels& operator=(const MappedPixels&) = delete;
    const unsigned char* data() const { return valid_ ? data_ : nullptr; }
    // No pixels any more (the mapping may be kept for the next picture).
    void Reset();
    void Unmap();
    // Maps `bytes` of fd; false unless fd is a memory file sealed against shrinking that
    // holds at least that many bytes. `holders` counts the pixels that still show the file.
    bool Map(int fd, std::size_t bytes, std::shared_ptr<std::atomic<int>> holders);

  private:
    std::shared_ptr<std::atomic<int>> holders_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool valid_ = false;
};

class ImageHelperClient {
  public:
    // When the libvips helper starts when no picture has needed it yet.
    enum class LibvipsStart {
        WhenNeeded,         // with the first picture only it decodes
        AfterFirstPicture,  // in the background once the first picture has come back
    };
    static constexpr LibvipsStart kDefaultLibvipsStart = LibvipsStart::AfterFirstPicture;

    // `helperPath` is the light helper; the libvips helper is the one named as it with "-vips"
    // after, when there is one. Without it the light helper takes every picture (and refuses
    // those it hands on). `timeLimitMs` bounds each decode on the wall clock.
    explicit ImageHelperClient(std::string helperPath, int timeLimitMs = kDefaultTimeLimitMs,
                               LibvipsStart libvipsStart = kDefaultLibvipsStart);
    // With the libvips helper named; empty for none.
    ImageHelperClient(std::string helperPath, std::string libvipsHelperPath, int timeLimitMs,
                      LibvipsStart libvipsStart = kDefaultLibvipsStart);
    ~ImageHelperClient();
    ImageHelperClient(const ImageHelperClient&) = delete;
    ImageHelperClient& operator=(const ImageHelperClient&) = delete;

    // A large photo decodes in well under a second; the largest picture allowed in a few.
    static constexpr int kDefaultTimeLimitMs = 20000;
    // Each decode may take time in proportion to the pixels its header declares, from a floor
    // that a helper's start and a small picture fit in many times over, up to the client's
    // limit: a tiny file that makes a decoder spin fails in about a second, not in twenty.
    // A picture whose header is not read before decoding has the client's limit.
    static constexpr int kFloorMs = 1000;
    // How long a freshly started helper may take to set itself up before its first decode.
    static constexpr int kStartUpMs = 10000;
    static constexpr int kMsPerMegapixel = 500;
    static int TimeLimitFor(std::uint64_t declaredPixels, int limitMs);

    enum Helper { kLight = 0, kLibvips = 1 };

    // Starts the light helper ahead of the first decode, so that its start-up overlaps other
    // work.
    void Start() EXCLUDES(mutex_);
    // Decodes the bytes (a whole file of the image library's type ilType). On success
    // `answer` holds the sizes and `pixels` usedWidth x usedHeight RGBA texels, bottom row
    // first: opaque, or with the picture's own alpha and never scaled when keepAlpha is set.
    DecodeFailure Decode(unsigned ilType, bool flipHint, unsigned largest,
                         const unsigned char* data, std::size_t size, DecodeAnswer& answer,
                         MappedPixels& pixels, bool keepAlpha = false) EXCLUDES(mutex_);
    // The process id of the helper that took the latest decode (before any, the light one), or
    // -1 when it does not run. May be asked during a decode.
    pid_t HelperProcess() const;
    // The process id of that helper, or -1 when it does not run.
    pid_t HelperProcess(Helper helper) const;
    // How many decodes have been asked of the helpers (of one of them) so far. May be asked
    // during a decode.
    unsigned RequestsSent() const;
    unsigned RequestsSent(Helper helper) const;

  private:
    // One helper's process and what the client keeps of it.
    struct Channel {
        int socket = -1;
        unsigned decodes = 0;  // by the running process
        // Its current pixel file, and how many MappedPixels still show it: while any does,
        // the next picture must not overwrite it. The count is atomic, since the pixels'
        // holders let go of it on threads of their own.
        dev_t pixelDevice = 0;
        ino_t pixelInode = 0;
        std::shared_ptr<std::atomic<int>> pixelHolders;
    };

    bool HasLibvipsHelper() const { return !paths_[kLibvips].empty(); }
    bool FillInputLocked(const unsigned char* data, std::size_t size) REQUIRES(mutex_);
    bool StartLocked(Helper helper) REQUIRES(mutex_);
    void StopLocked(Helper helper) REQUIRES(mutex_);
    void AwaitUptakeLocked(Helper helper) REQUIRES(mutex_);
    bool SendLocked(Helper helper, const DecodeRequest& request, int fd) REQUIRES(mutex_);
    DecodeFailure ReceiveLocked(Helper helper, const DecodeRequest& request, int limitMs,
                                DecodeAnswer& answer, MappedPixels& pixels) REQUIRES(mutex_);
    DecodeFailure DecodeOnLocked(Helper helper, DecodeRequest request, int limitMs,
                                 DecodeAnswer& answer, MappedPixels& pixels) REQUIRES(mutex_);
    void StartLibvipsInBackgroundLocked() REQUIRES(mutex_);

    const std::string paths_[2];  // set once, read by any thread; the second may be empty
    const int timeLimitMs_;
    const LibvipsStart libvipsStart_;
    platform::Mutex mutex_;
    Channel channels_[2] GUARDED_BY(mutex_);
    int input_ GUARDED_BY(mutex_) = -1;  // the memory file that carries each picture's bytes
    std::uint32_t sequence_ GUARDED_BY(mutex_) = 0;
    // The libvips helper's start after the first picture: joined before the client goes.
    std::thread libvipsStarter_ GUARDED_BY(mutex_);
    bool libvipsStartAsked_ GUARDED_BY(mutex_) = false;
    // Written with the lock held, read without it, so that they can be read mid-decode.
    std::atomic<pid_t> pids_[2] = {-1, -1};
    std::atomic<unsigned> requests_[2] = {0, 0};
    std::atomic<int> latest_{kLight};
};

// The libvips helper that belongs with the light helper at `helperPath`; empty when there is
// none.
std::string LibvipsHelperBeside(const std::string& helperPath);

// The light helper beside the module that holds the engine (a program or the control's
// library), then beside the program, then in the install's folder of helper programs. Empty
// when none.
std::string FindImageHelper();

// The one helper client of the process, shared by every engine in it.
ImageHelperClient& SharedImageHelper();
