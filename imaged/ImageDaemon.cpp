// duovue-imaged and duovue-imaged-vips: decode untrusted pictures for the player, apart from
// it. Each reads requests from descriptor 3 (a sequenced-packet socket to its one client), each
// with the picture file's descriptor, and answers each with the packed pixels in a memory file
// sealed against shrinking. A picture that crashes or hangs the image library takes down this
// process only. The two differ only in the decoders linked in (see FullDecode.h).
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "imaged/LibraryDecode.h"
#include "imaged/LibraryMemory.h"
#include "imaged/Sandbox.h"
#include "platform/UsableCores.h"
#include "protocol/ImageMessages.h"
#include "protocol/PassedDescriptors.h"

namespace {

constexpr int kSocket = 3;
// Beyond any picture the client would still wait for; the client's own clock is the real
// limit, this one only ends a helper that nobody is waiting for any more.
constexpr unsigned kCpuSecondsPerDecode = 60;
// A slide show opens its next picture within seconds; a helper idle for longer gives back
// the decoder's memory it keeps for the next one.
constexpr int kIdleMs = 3000;

// Waits for the next request; the kept decoder memory goes back if none comes soon.
void AwaitRequest(DecoderBuffers& buffers) {
    if (KeptLibraryMemory() == 0 && buffers.Kept() == 0) return;
    pollfd wait{kSocket, POLLIN, 0};
    int ready;
    while ((ready = poll(&wait, 1, kIdleMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) {
        ReleaseKeptLibraryMemory();
        buffers.ReleaseKept();
    }
}

// Receives one request and the descriptor beside it. -1: the client has gone (or sent a
// message that is not a request), 0: a request without a descriptor.
int ReceiveRequest(DecodeRequest& request, int& fd) {
    unsigned char bytes[kRequestBytes + 1];
    Received received = ReceiveWithDescriptors(kSocket, bytes, sizeof bytes, true);
    fd = received.count > 0 ? received.fds[0] : -1;
    for (int i = 1; i < received.count; ++i) close(received.fds[i]);
    if (received.size <= 0 || received.cut ||
        !ParseRequest(bytes, std::size_t(received.size), request)) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd >= 0 ? 1 : 0;
}

bool SendAnswer(const DecodeAnswer& answer, int pixels) {
    unsigned char bytes[kAnswerBytes];
    WriteAnswer(answer, bytes);
    return SendWithDescriptors(kSocket, bytes, sizeof bytes, &pixels, pixels >= 0 ? 1 : 0);
}

// The packed pixels go into one memory file that is kept from decode to decode: making and
// filling fresh pages for every picture would cost about as much as decoding it. The file is
// sealed against shrinking, so that a client's mapping of it can never lose its pages; it
// grows when a larger picture comes. A client that still reads an earlier picture when it
// asks for the next says so, and gets a new file.
class PixelFile {
  public:
    ~PixelFile() { Fail(); }
    unsigned char* Make(std::size_t bytes) {
        // Checked before the file grows: its pages are not in the address space the helper's
        // cap counts, and a file past the size cap could not be filled.
        if (bytes == 0 || bytes > kLargestPixelFile) return nullptr;
        if (fd_ < 0) {
            fd_ = memfd_create("duovue-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            if (fd_ < 0 || fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK) != 0) return Fail();
        }
        if (bytes > capacity_) {
            if (map_ != nullptr) munmap(map_, capacity_);
            map_ = nullptr;
            capacity_ = 0;
            struct stat info;
            if (fstat(fd_, &info) != 0) return Fail();
            if (std::size_t(info.st_size) < bytes && ftruncate(fd_, off_t(bytes)) != 0)
                return Fail();
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
            if (p == MAP_FAILED) return Fail();
            map_ = p;
            capacity_ = bytes;
        }
        return static_cast<unsigned char*>(map_);
    }
    // The descriptor to send with the answer.
    int fd() const { return fd_; }
    // The client still reads the last picture: the next one goes into a new file.
    void Renew() { Fail(); }

  private:
    // The memory is given up; the next picture starts a new file.
    unsigned char* Fail() {
        if (map_ != nullptr) munmap(map_, capacity_);
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        map_ = nullptr;
        capacity_ = 0;
        return nullptr;
    }
    int fd_ = -1;
    void* map_ = nullptr;
    std::size_t capacity_ = 0;
};

// The request's file, mapped for reading.
class InputFile {
  public:
    InputFile(int fd, std::size_t size) : fd_(fd), size_(size) {
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || std::uint64_t(info.st_size) < size)
            return;
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) data_ = static_cast<const unsigned char*>(p);
    }
    ~InputFile() {
        if (data_ != nullptr) munmap(const_cast<unsigned char*>(data_), size_);
        close(fd_);
    }
    const unsigned char* data() const { return data_; }

  private:
    int fd_;
    std::size_t size_;
    const unsigned char* data_ = nullptr;
};

DecodeAnswer Decode(const DecodeRequest& request, int fd, PixelFile& pixels,
                    DecoderBuffers& buffers) {
    DecodeAnswer answer;
    answer.sequence = request.sequence;
    InputFile input(fd, std::size_t(request.size));
    if (input.data() == nullptr) {
        answer.failure = DecodeFailure::Damaged;
        return answer;
    }
    DecodedSize sizes;
    LimitCpuTime(kCpuSecondsPerDecode);
    answer.failure = DecodeWithLibrary(
        request.ilType, (request.flags & kFlipHint) != 0, input.data(), std::size_t(request.size),
        request.largest, sizes,
        [&pixels](const DecodedSize&, std::size_t bytes) { return pixels.Make(bytes); }, buffers,
        (request.flags & kKeepAlpha) != 0);
    if (answer.failure == DecodeFailure::None) {
        answer.width = sizes.width;
        answer.height = sizes.height;
        answer.usedWidth = sizes.usedWidth;
        answer.usedHeight = sizes.usedHeight;
        answer.bytes = std::uint64_t(sizes.usedWidth) * sizes.usedHeight * 4;
    }
    return answer;
}

}  // namespace

int main() {
    if (fcntl(kSocket, F_GETFD) < 0) {
        std::fprintf(stderr, "%s: started by the player, not by hand\n",
                     program_invocation_short_name);
        return 2;
    }
    InitialiseDecoder();
    // The packing threads follow the cores, whose quota is read from files the sandbox shuts.
    platform::UsableCores();
    if (!EnterSandbox(kSocket)) {
        std::fprintf(stderr, "%s: cannot limit itself\n", program_invocation_short_name);
        return 2;
    }
    PixelFile pixels;
    DecoderBuffers buffers;
    for (;;) {
        DecodeRequest request;
        int fd;
        AwaitRequest(buffers);
        int got = ReceiveRequest(request, fd);
        if (got < 0) return 0;
        DecodeAnswer answer;
        answer.sequence = request.sequence;
        answer.failure = DecodeFailure::Damaged;
        if ((request.flags & kFreshPixels) != 0) pixels.Renew();
        if (got > 0) answer = Decode(request, fd, pixels, buffers);
        if (!SendAnswer(answer, answer.failure == DecodeFailure::None ? pixels.fd() : -1)) return 0;
        // While the player uploads the pixels.
        buffers.Release();
    }
}
