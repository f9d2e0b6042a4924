#include "engine/ImageHelperClient.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/ProgramFolders.h"
#include "platform/Trace.h"
#include "protocol/ImageCheck.h"
#include "protocol/PassedDescriptors.h"

extern char** environ;

namespace {

constexpr const char* kHelperName = "duovue-imaged";
// The image library leaks a little on some formats: a fresh helper now and then keeps that
// bounded.
constexpr unsigned kDecodesPerHelper = 500;
// Where the helper reads its requests.
constexpr int kHelperSocket = 3;

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    for (off_t at = 0; size > 0;) {
        ssize_t n = pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool Executable(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string ProgramPath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

}  // namespace

MappedPixels::~MappedPixels() {
    Unmap();
}

void MappedPixels::Reset() {
    if (valid_ && holders_) --*holders_;
    holders_.reset();
    valid_ = false;
}

void MappedPixels::Unmap() {
    Reset();
    if (data_ != nullptr) munmap(const_cast<unsigned char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    valid_ = false;
}

bool MappedPixels::Map(int fd, std::size_t bytes, std::shared_ptr<std::atomic<int>> holders) {
    Reset();
    // Without this seal the helper could shrink the file under the mapping: the next read
    // would fault. What the pixels hold is only ever uploaded, never interpreted.
    const int needed = F_SEAL_SHRINK;
    struct stat info;
    if (bytes == 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        std::uint64_t(info.st_size) < bytes || (fcntl(fd, F_GET_SEALS) & needed) != needed)
        return false;
    // The helper keeps one file for its pictures: a mapping of it that is large enough is
    // kept too, which saves mapping its pages anew for every picture.
    if (data_ == nullptr || info.st_dev != device_ || info.st_ino != inode_ || bytes > size_) {
        Unmap();
        void* p = mmap(nullptr, bytes, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) return false;
        data_ = static_cast<const unsigned char*>(p);
        size_ = bytes;
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    valid_ = true;
    holders_ = std::move(holders);
    if (holders_) ++*holders_;
    return true;
}

ImageHelperClient::ImageHelperClient(std::string helperPath, int timeLimitMs,
                                     LibvipsStart libvipsStart)
    : ImageHelperClient(helperPath, LibvipsHelperBeside(helperPath), timeLimitMs, libvipsStart) {}

ImageHelperClient::ImageHelperClient(std::string helperPath, std::string libvipsHelperPath,
                                     int timeLimitMs, LibvipsStart libvipsStart)
    : paths_{std::move(helperPath), std::move(libvipsHelperPath)},
      timeLimitMs_(timeLimitMs),
      libvipsStart_(libvipsStart) {}

ImageHelperClient::~ImageHelperClient() {
    std::thread starter;
    {
        platform::MutexLock lock(mutex_);
        starter = std::move(libvipsStarter_);
    }
    if (starter.joinable()) starter.join();
    platform::MutexLock lock(mutex_);
    StopLocked(kLight);
    StopLocked(kLibvips);
    if (input_ >= 0) close(input_);
}

// The bytes go into one memory file kept from decode to decode (fresh pages each time would
// cost a good part of a small picture's decode). Sealed against shrinking, so that the helper
// cannot make a later write fail; what the helper does with its copy is its own affair. Both
// helpers read the same file.
bool ImageHelperClient::FillInputLocked(const unsigned char* data, std::size_t size) {
    if (input_ < 0) {
        input_ = memfd_create("duovue-image-file", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (input_ >= 0 && fcntl(input_, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
            close(input_);
            input_ = -1;
        }
        if (input_ < 0) return false;
    }
    return WriteAll(input_, data, size);
}

void ImageHelperClient::Start() {
    platform::MutexLock lock(mutex_);
    if (channels_[kLight].socket < 0) StartLocked(kLight);
}

pid_t ImageHelperClient::HelperProcess() const {
    return pids_[latest_.load()].load();
}

pid_t ImageHelperClient::HelperProcess(Helper helper) const {
    return pids_[helper].load();
}

unsigned ImageHelperClient::RequestsSent() const {
    return requests_[kLight].load() + requests_[kLibvips].load();
}

unsigned ImageHelperClient::RequestsSent(Helper helper) const {
    return requests_[helper].load();
}

int ImageHelperClient::TimeLimitFor(std::uint64_t declaredPixels, int limitMs) {
    if (declaredPixels == 0) return limitMs;
    const std::uint64_t megapixels = std::min<std::uint64_t>(declaredPixels / 1000000, 1u << 20);
    const std::uint64_t ms = kFloorMs + kMsPerMegapixel * megapixels +
                             kMsPerMegapixel * (declaredPixels % 1000000) / 1000000;
    return int(std::min<std::uint64_t>(ms, std::uint64_t(std::max(limitMs, 0))));
}

bool ImageHelperClient::StartLocked(Helper helper) {
    const std::string& path = paths_[helper];
    if (path.empty()) return false;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    Descriptor ours(ends[0]);
    // Moved above the helper's own number first: duplicating a descriptor onto itself would
    // leave it closed on exec.
    Descriptor theirs(ends[1] == kHelperSocket ? fcntl(ends[1], F_DUPFD_CLOEXEC, 10) : ends[1]);
    if (ends[1] == kHelperSocket) close(ends[1]);
    if (theirs.get() < 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), kHelperSocket);
    // The host's signal mask and handlers are not the helper's.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        platform::Trace("image helper %s cannot start: %s", path.c_str(), std::strerror(error));
        return false;
    }
    Channel& channel = channels_[helper];
    channel.socket = dup(ours.get());
    if (channel.socket < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    fcntl(channel.socket, F_SETFD, FD_CLOEXEC);
    pids_[helper] = pid;
    channel.decodes = 0;
    return true;
}

// A helper started for this request first sets up its libraries and its sandbox, which on a
// loaded machine (or in a sanitizer's build) may take longer than a small picture's whole
// budget. The budget is for the decode: it starts once the helper has taken the request off
// the socket, which the kernel tells by the bytes still charged to our end.
void ImageHelperClient::AwaitUptakeLocked(Helper helper) {
    const int socket = channels_[helper].socket;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartUpMs);
    int queued = 0;
    while (ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0 &&
           std::chrono::steady_clock::now() < until) {
        pollfd hangup{socket, 0, 0};
        if (poll(&hangup, 1, 2) != 0) return;  // gone: the answer's reading says so
    }
}

void ImageHelperClient::StopLocked(Helper helper) {
    Channel& channel = channels_[helper];
    if (channel.socket >= 0) close(channel.socket);
    channel.socket = -1;
    const pid_t pid = pids_[helper].exchange(-1);
    if (pid > 0) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ImageHelperClient::SendLocked(Helper helper, const DecodeRequest& request, int fd) {
    unsigned char bytes[kRequestBytes];
    WriteRequest(request, bytes);
    return SendWithDescriptors(channels_[helper].socket, bytes, sizeof bytes, &fd, 1);
}

DecodeFailure ImageHelperClient::ReceiveLocked(Helper helper, const DecodeRequest& request,
                                               int limitMs, DecodeAnswer& answer,
                                               MappedPixels& pixels) {
    Channel& channel = channels_[helper];
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return DecodeFailure::TookTooLong;
        pollfd wait{channel.socket, POLLIN, 0};
        int ready = poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return DecodeFailure::HelperFailed;
        if (ready > 0) break;
    }

    unsigned char bytes[kAnswerBytes + 1];
    Received received = ReceiveWithDescriptors(channel.socket, bytes, sizeof bytes, false);
    // Every descriptor that came along is closed here, whatever the message says.
    struct CloseAll {
        Received& received;
        ~CloseAll() {
            for (int i = 0; i < received.count; ++i) close(received.fds[i]);
        }
    } closeAll{received};
    const long n = received.size;
    const int count = received.count;
    const int* passed = received.fds;

    // The helper ended (killed, crashed) before it answered: the picture did that.
    if (n == 0 || (n < 0 && errno == ECONNRESET)) {
        StopLocked(helper);
        return DecodeFailure::Damaged;
    }
    if (n < 0) return DecodeFailure::HelperFailed;
    if (received.cut || !ParseAnswer(bytes, std::size_t(n), request.largest, answer) ||
        answer.sequence != request.sequence)
        return DecodeFailure::HelperFailed;
    if (answer.failure != DecodeFailure::None) {
        return count == 0 ? answer.failure : DecodeFailure::HelperFailed;
    }
    if (count != 1) return DecodeFailure::HelperFailed;
    struct stat info;
    if (fstat(passed[0], &info) != 0) return DecodeFailure::HelperFailed;
    if (!channel.pixelHolders || info.st_dev != channel.pixelDevice ||
        info.st_ino != channel.pixelInode) {
        channel.pixelDevice = info.st_dev;
        channel.pixelInode = info.st_ino;
        channel.pixelHolders = std::make_shared<std::atomic<int>>(0);
    }
    if (!pixels.Map(passed[0], std::size_t(answer.bytes), channel.pixelHolders))
        return DecodeFailure::HelperFailed;
    return DecodeFailure::None;
}

// One helper's decode of the request, with a fresh start of that helper where it is needed.
DecodeFailure ImageHelperClient::DecodeOnLocked(Helper helper, DecodeRequest request, int limitMs,
                                                DecodeAnswer& answer, MappedPixels& pixels) {
    Channel& channel = channels_[helper];
    latest_ = helper;
    // Two pictures decoded one after the other (the eyes of a camera's file) are both read
    // afterwards.
    if (channel.pixelHolders && *channel.pixelHolders > 0) request.flags |= kFreshPixels;
    // A helper that ended while idle (killed from outside, say) cannot take the request:
    // one fresh start is tried before the decode counts as failed.
    bool sent = false;
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (channel.socket < 0 && !StartLocked(helper)) return DecodeFailure::HelperFailed;
        request.sequence = ++sequence_;
        sent = SendLocked(helper, request, input_);
        if (!sent) StopLocked(helper);
    }
    if (!sent) return DecodeFailure::HelperFailed;
    ++requests_[helper];

    if (channel.decodes == 0) AwaitUptakeLocked(helper);
    DecodeFailure failure = ReceiveLocked(helper, request, limitMs, answer, pixels);
    if (failure == DecodeFailure::TookTooLong)
        platform::Trace("picture decode stopped after its %d ms", limitMs);
    const bool healthy = failure == DecodeFailure::None || failure == DecodeFailure::Damaged ||
                         failure == DecodeFailure::Unsupported ||
                         failure == DecodeFailure::TooLarge || failure == DecodeFailure::HandedOn;
    // Only a helper that answered in time and in form is kept.
    if (!healthy || ++channel.decodes >= kDecodesPerHelper) StopLocked(helper);
    return failure;
}

// Its libraries and set-up take some tens of milliseconds, which a picture after the first
// would wait for: started from a thread of its own once the first has come back, the spawn
// costs that picture nothing, and the helper sets itself up while the next one is chosen.
void ImageHelperClient::StartLibvipsInBackgroundLocked() {
    if (libvipsStartAsked_ || !HasLibvipsHelper() || channels_[kLibvips].socket >= 0) return;
    libvipsStartAsked_ = true;
    libvipsStarter_ = std::thread([this] {
        platform::MutexLock lock(mutex_);
        // Only its first start: once a picture has gone to it, one that has gone is started
        // again by the next picture that needs it.
        if (channels_[kLibvips].socket < 0 && requests_[kLibvips] == 0) StartLocked(kLibvips);
    });
}

DecodeFailure ImageHelperClient::Decode(unsigned ilType, bool flipHint, unsigned largest,
                                        const unsigned char* data, std::size_t size,
                                        DecodeAnswer& answer, MappedPixels& pixels,
                                        bool keepAlpha) {
    pixels.Reset();
    answer = DecodeAnswer{};
    if (data == nullptr || size == 0 || size >= 0x7FFFFFFFu || largest < 64 || largest > 65536)
        return DecodeFailure::Damaged;
    platform::MutexLock lock(mutex_);
    if (!FillInputLocked(data, size)) return DecodeFailure::TooLarge;
    DecodeRequest request;
    request.ilType = ilType;
    request.flags = (flipHint ? kFlipHint : 0) | (keepAlpha ? kKeepAlpha : 0);
    request.largest = largest;
    request.size = size;
    const int limitMs = TimeLimitFor(DeclaredPicturePixels(ilType, data, size), timeLimitMs_);

    // What the bytes are decides the helper, as it decides the decoder inside it.
    const bool forLibvips = HasLibvipsHelper() && HelperFor(ContentImageType(ilType, data, size),
                                                            keepAlpha) == ImageHelperRole::Libvips;
    DecodeFailure failure =
        DecodeOnLocked(forLibvips ? kLibvips : kLight, request, limitMs, answer, pixels);
    // The one case of two requests for one picture: the light helper read no more than the
    // header before it handed the picture on.
    if (failure == DecodeFailure::HandedOn && !forLibvips && HasLibvipsHelper())
        failure = DecodeOnLocked(kLibvips, request, limitMs, answer, pixels);
    // Nobody to hand it on to.
    if (failure == DecodeFailure::HandedOn) failure = DecodeFailure::Unsupported;
    if (libvipsStart_ == LibvipsStart::AfterFirstPicture) StartLibvipsInBackgroundLocked();
    if (failure != DecodeFailure::None) {
        answer = DecodeAnswer{};
        answer.failure = failure;
        pixels.Reset();
    }
    return failure;
}

std::string LibvipsHelperBeside(const std::string& helperPath) {
    const std::string path = helperPath + "-vips";
    return !helperPath.empty() && Executable(path) ? path : std::string();
}

std::string FindImageHelper() {
    std::string candidates[3];
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FindImageHelper), &info) != 0 &&
        info.dli_fname != nullptr && info.dli_fname[0] == '/')
        candidates[0] = FolderOf(info.dli_fname);
    candidates[1] = FolderOf(ProgramPath());
    // The install's helper folder, from the program's or the module's folder as the install
    // laid them out, else the configured one: a host from elsewhere still finds the helper of
    // the control's own install.
    candidates[2] = FolderOf(platform::InstalledHelperFolder());
    for (const std::string& folder : candidates) {
        if (folder.empty()) continue;
        std::string path = folder + "/" + kHelperName;
        if (Executable(path)) return path;
    }
    return std::string();
}

ImageHelperClient& SharedImageHelper() {
    static ImageHelperClient client(FindImageHelper());
    return client;
}
