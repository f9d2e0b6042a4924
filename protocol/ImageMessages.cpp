/*
 * Turns requests and answers into fixed-size byte messages and back. Writer and Reader step a bare
 * pointer through the buffer, so a write function and its parse function must handle the same
 * fields in the same order, with widths adding up to kRequestBytes or kAnswerBytes. Parsing fills
 * a local copy and assigns it to the caller's object only after the last check, so a refused
 * message leaves that object as it was.
 */
#include "protocol/ImageMessages.h"

#include <cstring>
#include <iterator>

namespace {

constexpr std::uint32_t kRequestMagic = 0x51495644;  // "DVIQ"
constexpr std::uint32_t kAnswerMagic = 0x41495644;   // "DVIA"
constexpr std::uint32_t kVersion = 1;

// Fixed little-endian fields, so that the format does not depend on either side's structs.
class Writer {
  public:
    explicit Writer(unsigned char* out) : out_(out) {}
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) *out_++ = static_cast<unsigned char>(v >> (8 * i));
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }

  private:
    unsigned char* out_;
};

class Reader {
  public:
    explicit Reader(const unsigned char* in) : in_(in) {}
    std::uint32_t U32() {
        std::uint32_t v = 0;
        // The byte is widened to unsigned before the shift: as a promoted int, 0x80 or more
        // shifted by 24 would reach the sign bit.
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(*in_++) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        // The low half is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated.
        std::uint64_t low = U32();
        return low | std::uint64_t(U32()) << 32;
    }

  private:
    const unsigned char* in_;
};

const char* const kFailureTexts[] = {"decoded",       "damaged",       "unsupported", "too large",
                                     "took too long", "helper failed", "handed on"};
// A new failure needs both its text and a higher kLastDecodeFailure, or this stops the build.
static_assert(std::size(kFailureTexts) == kLastDecodeFailure + 1);

}  // namespace

const char* DecodeFailureText(DecodeFailure failure) {
    auto index = static_cast<std::uint32_t>(failure);
    return index <= kLastDecodeFailure ? kFailureTexts[index] : "unknown";
}

void WriteRequest(const DecodeRequest& request, unsigned char (&out)[kRequestBytes]) {
    Writer w(out);
    w.U32(kRequestMagic);
    w.U32(kVersion);
    w.U32(request.sequence);
    w.U32(request.ilType);
    w.U32(request.flags);
    w.U32(request.largest);
    w.U64(request.size);
}

void WriteAnswer(const DecodeAnswer& answer, unsigned char (&out)[kAnswerBytes]) {
    Writer w(out);
    w.U32(kAnswerMagic);
    w.U32(kVersion);
    w.U32(answer.sequence);
    w.U32(static_cast<std::uint32_t>(answer.failure));
    w.U32(answer.width);
    w.U32(answer.height);
    w.U32(answer.usedWidth);
    w.U32(answer.usedHeight);
    w.U64(answer.bytes);
}

bool ParseRequest(const unsigned char* data, std::size_t size, DecodeRequest& request) {
    if (data == nullptr || size != kRequestBytes) return false;
    Reader r(data);
    if (r.U32() != kRequestMagic || r.U32() != kVersion) return false;
    DecodeRequest parsed;
    parsed.sequence = r.U32();
    parsed.ilType = r.U32();
    parsed.flags = r.U32();
    parsed.largest = r.U32();
    parsed.size = r.U64();
    // The three flags make the mask 7, so a request with bit 8 set is refused.
    if ((parsed.flags & ~(kFlipHint | kFreshPixels | kKeepAlpha)) != 0 || parsed.largest < 64 ||
        parsed.largest > 65536)
        return false;
    if (parsed.size == 0 || parsed.size >= 0x7FFFFFFFu) return false;
    request = parsed;
    return true;
}

bool ParseAnswer(const unsigned char* data, std::size_t size, std::uint32_t largest,
                 DecodeAnswer& answer) {
    if (data == nullptr || size != kAnswerBytes) return false;
    Reader r(data);
    if (r.U32() != kAnswerMagic || r.U32() != kVersion) return false;
    DecodeAnswer parsed;
    parsed.sequence = r.U32();
    const std::uint32_t failure = r.U32();
    // Checked before the cast, so that a parsed answer holds only values the enum names.
    if (failure > kLastDecodeFailure) return false;
    parsed.failure = static_cast<DecodeFailure>(failure);
    parsed.width = r.U32();
    parsed.height = r.U32();
    parsed.usedWidth = r.U32();
    parsed.usedHeight = r.U32();
    parsed.bytes = r.U64();
    if (parsed.failure != DecodeFailure::None) {
        if (parsed.width | parsed.height | parsed.usedWidth | parsed.usedHeight | parsed.bytes)
            return false;
    } else {
        if (parsed.usedWidth == 0 || parsed.usedHeight == 0) return false;
        if (parsed.usedWidth > largest || parsed.usedHeight > largest) return false;
        // Scaling only ever shrinks, and a picture that fits is sent whole.
        if (parsed.width < parsed.usedWidth || parsed.height < parsed.usedHeight) return false;
        // With largest 4096, an 8000 x 4000 picture sent as 4096 x 2048 passes, but a 3000 x 2000
        // one sent as 1500 x 1000 is refused.
        if (parsed.width <= largest && parsed.height <= largest &&
            (parsed.width != parsed.usedWidth || parsed.height != parsed.usedHeight))
            return false;
        // Multiplied in 64 bits: 65536 x 65536 x 4 is 2^34, which would wrap to 0 in 32.
        if (parsed.bytes != std::uint64_t(parsed.usedWidth) * parsed.usedHeight * 4) return false;
    }
    answer = parsed;
    return true;
}
