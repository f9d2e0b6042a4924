#include "engine/PicturePrefetch.h"

#include <IL/il.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ExifOrientation.h"
#include "engine/ImageDecoder.h"
#include "engine/ImageFile.h"
#include "engine/ImageTypes.h"
#include "engine/LayoutTags.h"
#include "engine/TextureSize.h"
#include "platform/ThreadAnnotations.h"
#include "protocol/ImageCheck.h"

namespace {

// What tells one version of a file from another: a file replaced or written since the
// prefetch read it differs in one of these.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

bool Identify(const std::string& path, FileIdentity& identity) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    identity = {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    return true;
}

std::string AbsolutePath(const char* name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? std::string() : path.lexically_normal().string();
}

// The one prefetch of the process. Its thread writes the result fields; whoever joins the
// thread, or sees it done, reads them afterwards with the mutex held.
struct Prefetch {
    platform::Mutex mutex;
    std::thread thread GUARDED_BY(mutex);
    std::string path GUARDED_BY(mutex);
    // Whoever owns the results: the prefetch's thread while it runs, then the front end's
    // thread that joined it or saw it done.
    platform::ThreadRole resultsOwner;
    FileIdentity identity GUARDED_BY(resultsOwner);
    std::unique_ptr<DecodedImage> image GUARDED_BY(resultsOwner);
    // Shown as one picture, not as a stereo pair.
    bool flat GUARDED_BY(resultsOwner) = false;
    // Why the decode of the file as `identity` tells it failed; None when it did not, or
    // when the failure was the helper's own rather than the picture's.
    DecodeFailure failure GUARDED_BY(resultsOwner) = DecodeFailure::None;
    std::atomic<bool> done{false};  // the thread has written its results
    // The flat picture's width (high half) and height as its header declares them, once read
    // and until the thread is done; 0 while unknown. The window can take the size while the
    // picture still decodes, which on a machine whose GL driver loads fast is the longer wait.
    std::atomic<std::uint64_t> declared{0};

    ~Prefetch() {
        if (thread.joinable()) thread.join();
    }
    // Once joined, the results are the caller's.
    void JoinLocked() REQUIRES(mutex) ASSERT_CAPABILITY(resultsOwner) {
        if (thread.joinable()) thread.join();
    }
    // The prefetch's own thread.
    void Run(const std::string& name) {
        resultsOwner.Claim();
        Decode(name);
        done.store(true, std::memory_order_release);
    }
    void Decode(const std::string& name) REQUIRES(resultsOwner) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const ImageTypeEntry* type = FindImageType(lower);
        if (type == nullptr || type->multiPicture || !Identify(name, identity)) return;
        const unsigned ilType = type->ilType;
        std::vector<unsigned char> bytes;
        auto headerMayBe = [ilType](const unsigned char* header, std::size_t size) {
            return ImageHeaderMayBe(ilType, header, size);
        };
        if (!ReadImageFile(name.c_str(), bytes, headerMayBe, kImageHeaderBytes)) return;
        if (ilType == IL_JPG && ReadExifOrientation(bytes.data(), bytes.size()) != 1) return;
        LayoutChoice named;
        const bool flatByName = !type->stereoPair && !LayoutFromName(name.c_str(), named);
        std::uint32_t width = 0, height = 0;
        if (flatByName &&
            DeclaredPictureSize(ContentImageType(ilType, bytes.data(), bytes.size()), bytes.data(),
                                bytes.size(), width, height) &&
            width <= kLargestTexture && height <= kLargestTexture)
            declared.store(std::uint64_t(width) << 32 | height, std::memory_order_release);
        auto decoded = std::make_unique<DecodedImage>();
        if (!DecodeImage(ilType, type->flip, bytes.data(), bytes.size(), kLargestTexture,
                         *decoded)) {
            if (decoded->failure != DecodeFailure::HelperFailed) failure = decoded->failure;
            return;
        }
        flat = flatByName;
        image = std::move(decoded);
    }
};

Prefetch& ThePrefetch() {
    // The helper's client is made first, so that it is destroyed last: a prefetch still
    // running at exit is joined while the client it decodes through is still there.
    SharedImageHelper();
    static Prefetch prefetch;
    return prefetch;
}

}  // namespace

void PrefetchPicture(const char* fileName) {
    Prefetch& p = ThePrefetch();
    platform::MutexLock lock(p.mutex);
    p.JoinLocked();
    p.image.reset();
    p.flat = false;
    p.failure = DecodeFailure::None;
    p.done.store(false);
    p.declared.store(0);
    p.path = fileName != nullptr ? AbsolutePath(fileName) : std::string();
    if (p.path.empty()) return;
    // Started here, so that the engine's own start of the helper finds it running and does
    // not wait for the helper while it decodes.
    StartImageHelper();
    try {
        p.thread = std::thread([&p, name = p.path] { p.Run(name); });
    } catch (const std::system_error&) {
        p.path.clear();  // no thread: the open decodes as it always does
    }
}

bool PrefetchedFlatPictureSize(unsigned& width, unsigned& height) {
    Prefetch& p = ThePrefetch();
    platform::MutexLock lock(p.mutex);
    if (p.path.empty()) return false;
    if (!p.done.load(std::memory_order_acquire)) {
        const std::uint64_t declared = p.declared.load(std::memory_order_acquire);
        if (declared == 0) return false;
        width = unsigned(declared >> 32);
        height = unsigned(declared & 0xFFFFFFFFu);
        return true;
    }
    // Done: the thread has let go of its results.
    p.resultsOwner.Claim();
    if (!p.image || !p.flat) return false;
    width = p.image->width;
    height = p.image->height;
    return true;
}

std::unique_ptr<DecodedImage> TakePrefetchedPicture(const char* fileName, unsigned largest,
                                                    DecodeFailure* failed) {
    if (failed != nullptr) *failed = DecodeFailure::None;
    Prefetch& p = ThePrefetch();
    platform::MutexLock lock(p.mutex);
    if (p.path.empty()) return nullptr;
    p.JoinLocked();
    std::unique_ptr<DecodedImage> image = std::move(p.image);
    const std::string path = std::move(p.path);
    p.path.clear();
    const DecodeFailure failure = std::exchange(p.failure, DecodeFailure::None);
    FileIdentity now;
    if (fileName == nullptr || AbsolutePath(fileName) != path || !Identify(path, now) ||
        !(now == p.identity))
        return nullptr;
    // A failure does not depend on the largest texture the picture would have been fitted to.
    if (failed != nullptr && !image) *failed = failure;
    if (!image || largest != kLargestTexture) return nullptr;
    return image;
}
