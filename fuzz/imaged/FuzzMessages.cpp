// The picture helper's messages on untrusted bytes, both ways: whatever parses must write
// back to the same bytes, and a parsed answer must describe pixels that fit its ceiling.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "protocol/ImageMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the ceiling an answer is checked against.
    const std::uint32_t largest = 1u << (data[0] % 17);
    ++data, --size;
    DecodeRequest request;
    if (ParseRequest(data, size, request)) {
        unsigned char again[kRequestBytes];
        WriteRequest(request, again);
        if (std::memcmp(again, data, kRequestBytes) != 0) std::abort();
    }
    DecodeAnswer answer;
    if (ParseAnswer(data, size, largest, answer)) {
        unsigned char again[kAnswerBytes];
        WriteAnswer(answer, again);
        if (std::memcmp(again, data, kAnswerBytes) != 0) std::abort();
        if (answer.failure == DecodeFailure::None &&
            (answer.usedWidth > largest || answer.usedHeight > largest ||
             answer.bytes != std::uint64_t(answer.usedWidth) * answer.usedHeight * 4))
            std::abort();
    }
    return 0;
}
