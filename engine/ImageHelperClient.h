// The player's side of the picture decoding helper (duovue-imaged): starts it once and reuses
// it, hands it each picture's bytes and maps the pixels it sends back. A helper that
// overruns its time, crashes or answers nonsense is killed, and the next decode starts a
// new one; none of that can take the player down.
//
// Threads: any thread may decode, several at once (the GUI thread beside the picture
// prefetch's thread); mutex_ makes decodes take turns, and guards the helper's process, its
// socket and the memory files. Only the helper's process id is read without it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
    // `timeLimitMs` bounds each decode on the wall clock.
    explicit ImageHelperClient(std::string helperPath, int timeLimitMs = kDefaultTimeLimitMs);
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

    // Starts the helper ahead of the first decode, so that its start-up overlaps other work.
    void Start() EXCLUDES(mutex_);
    // Decodes the bytes (a whole file of the image library's type ilType). On success
    // `answer` holds the sizes and `pixels` usedWidth x usedHeight RGBA texels, bottom row
    // first: opaque, or with the picture's own alpha and never scaled when keepAlpha is set.
    DecodeFailure Decode(unsigned ilType, bool flipHint, unsigned largest,
                         const unsigned char* data, std::size_t size, DecodeAnswer& answer,
                         MappedPixels& pixels, bool keepAlpha = false) EXCLUDES(mutex_);
    // The helper's process id, or -1 when none runs. May be asked during a decode.
    pid_t HelperProcess() const;
    // How many decodes have been asked of a helper so far. May be asked during a decode.
    unsigned RequestsSent() const;

  private:
    bool FillInputLocked(const unsigned char* data, std::size_t size) REQUIRES(mutex_);
    bool StartLocked() REQUIRES(mutex_);
    void StopLocked() REQUIRES(mutex_);
    void AwaitUptakeLocked() REQUIRES(mutex_);
    bool SendLocked(const DecodeRequest& request, int fd) REQUIRES(mutex_);
    DecodeFailure ReceiveLocked(const DecodeRequest& request, int limitMs, DecodeAnswer& answer,
                                MappedPixels& pixels) REQUIRES(mutex_);

    const std::string path_;  // set once, read by any thread
    const int timeLimitMs_;
    platform::Mutex mutex_;
    int socket_ GUARDED_BY(mutex_) = -1;
    int input_ GUARDED_BY(mutex_) = -1;  // the memory file that carries each picture's bytes
    // Written with the lock held, read without it, so that it can be read mid-decode.
    std::atomic<pid_t> pid_{-1};
    std::atomic<unsigned> requests_{0};
    std::uint32_t sequence_ GUARDED_BY(mutex_) = 0;
    // The helper's current pixel file, and how many MappedPixels still show it: while any
    // does, the next picture must not overwrite it. The pointer is guarded; the count it points
    // to is atomic, since the pixels' holders let go of it on threads of their own.
    dev_t pixelDevice_ GUARDED_BY(mutex_) = 0;
    ino_t pixelInode_ GUARDED_BY(mutex_) = 0;
    std::shared_ptr<std::atomic<int>> pixelHolders_ GUARDED_BY(mutex_);
    unsigned decodes_ GUARDED_BY(mutex_) = 0;  // by the running helper
};

// The helper beside the module that holds the engine (a program or the control's library),
// then beside the program, then in the install's folder of helper programs. Empty when none.
std::string FindImageHelper();

// The one helper client of the process, shared by every engine in it.
ImageHelperClient& SharedImageHelper();
