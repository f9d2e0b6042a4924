// A helper that speaks the picture helper's protocol and then misbehaves on purpose, so that
// the tests can show what the player does with a helper that crashes, hangs or lies. The
// request's image type picks the misbehaviour (see RogueHelper.h). Built twice: as the light
// helper and as the libvips helper it hands pictures on to.
#include "tests/imaged/RogueHelper.h"

#include <IL/il.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "protocol/ImageMessages.h"
#include "protocol/PassedDescriptors.h"

namespace {

// Answers decode requests one at a time over a socket it inherits as descriptor 3, so whoever
// starts it must put the socket there. Each round first prepares a correct 2 x 2 answer with a
// sealed memory file; the request's image type then decides whether that is sent as it is, spoilt
// in one respect, or replaced by a refusal, a hang or death. The loop ends at the first receive
// that yields no valid request.
constexpr int kSocket = 3;

bool Receive(DecodeRequest& request) {
    unsigned char bytes[kRequestBytes];
    Received received = ReceiveWithDescriptors(kSocket, bytes, sizeof bytes, true);
    for (int i = 0; i < received.count; ++i) close(received.fds[i]);
    // The size is tested before the cast, because a negative one would turn into a huge length.
    // False ends the loop in main.
    return received.size > 0 && ParseRequest(bytes, std::size_t(received.size), request);
}

void Send(const unsigned char* bytes, std::size_t size, const int* fds, int count) {
    SendWithDescriptors(kSocket, bytes, size, fds, count);
}

// A memory file of `bytes` opaque red texels' worth of bytes.
int RedPixels(std::size_t bytes, bool seal) {
    // Without MFD_ALLOW_SEALING the file could take no seals, and the F_ADD_SEALS below would
    // fail.
    int fd = memfd_create("rogue", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (ftruncate(fd, off_t(bytes)) != 0) std::abort();
    for (std::size_t at = 0; at + 4 <= bytes; at += 4) pwrite(fd, "\xff\0\0\xff", 4, off_t(at));
    // A file that can still shrink could be cut under a reader's mapping, whose next access would
    // then raise SIGBUS.
    if (seal) fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);
    return fd;
}

void Answer(const DecodeAnswer& answer, const int* fds, int count) {
    unsigned char bytes[kAnswerBytes];
    WriteAnswer(answer, bytes);
    Send(bytes, sizeof bytes, fds, count);
}

DecodeAnswer TwoByTwo(const DecodeRequest& request) {
    DecodeAnswer answer;
    answer.sequence = request.sequence;
    answer.width = answer.height = answer.usedWidth = answer.usedHeight = 2;
    answer.bytes = 16;
    return answer;
}

}  // namespace

int main() {
    // Its crashes are wanted: no core files.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const char* slowStart = std::getenv(rogue::kSlowStartVariable);
    const unsigned startMs = slowStart != nullptr ? unsigned(std::atoi(slowStart)) : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(startMs));
    DecodeRequest request;
    while (Receive(request)) {
#ifdef DUOVUE_ROGUE_LIBVIPS
        request.ilType &= ~rogue::kHandedOn;
#else
        if ((request.ilType & rogue::kHandedOn) != 0) {
            Answer(DecodeAnswer{request.sequence, DecodeFailure::HandedOn}, nullptr, 0);
            continue;
        }
#endif
        DecodeAnswer answer = TwoByTwo(request);
        int fds[2] = {RedPixels(16, true), -1};
        switch (request.ilType) {
            case rogue::kGood:
                Answer(answer, fds, 1);
                break;
            case rogue::kCutAnswer: {
                unsigned char bytes[kAnswerBytes];
                WriteAnswer(answer, bytes);
                Send(bytes, kAnswerBytes / 2, fds, 1);
                raise(SIGKILL);
                break;
            }
            case rogue::kDieSilently:
                raise(SIGKILL);
                break;
            case rogue::kSizeDisagrees:
                answer.width = answer.height = answer.usedWidth = answer.usedHeight = 100;
                answer.bytes = 100 * 100 * 4;
                Answer(answer, fds, 1);
                break;
            case rogue::kNeverAnswers:
                for (;;) pause();
            case rogue::kUnsealed:
                close(fds[0]);
                fds[0] = RedPixels(16, false);
                Answer(answer, fds, 1);
                break;
            case rogue::kWrongSequence:
                answer.sequence += 7;
                Answer(answer, fds, 1);
                break;
            case rogue::kFailureWithPixels:
                Answer(DecodeAnswer{request.sequence, DecodeFailure::Damaged}, fds, 1);
                break;
            case rogue::kTwoFiles:
                fds[1] = RedPixels(16, true);
                Answer(answer, fds, 2);
                break;
            case rogue::kAbort:
                std::abort();
            case IL_PNM:
                if (startMs == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(rogue::kSlowPnmMs));
                Answer(answer, fds, 1);
                break;
            default:
                Answer(DecodeAnswer{request.sequence, DecodeFailure::Unsupported}, fds, 0);
                break;
        }
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    return 0;
}
