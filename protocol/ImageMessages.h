// The messages between the player and its picture decoding helper. Each is one datagram of a
// fixed size on a Unix sequenced-packet socket, with one descriptor passed beside it: the
// picture file's bytes with a request, the packed pixels with a successful answer. Both sides
// treat the other as untrusted, so parsing checks every field before anything is believed.
#pragma once

#include <cstddef>
#include <cstdint>

// Why a picture did not decode. The numbers travel in answers.
enum class DecodeFailure : std::uint32_t {
    None = 0,
    Damaged = 1,       // the bytes are not a whole, valid picture (or crashed the decoder)
    Unsupported = 2,   // a valid file of a kind or layout that cannot be shown
    TooLarge = 3,      // more pixels or memory than a picture may take
    TookTooLong = 4,   // the decoder overran its time
    HelperFailed = 5,  // the helper could not be started or answered nonsense
    // The light helper's answer for a picture only the libvips helper decodes (a JPEG in
    // CMYK or with a colour profile, say): nothing was decoded, and the client sends the same
    // request on. Never reaches the player.
    HandedOn = 6,
};
constexpr std::uint32_t kLastDecodeFailure = 6;

// A short English word for traces and messages.
const char* DecodeFailureText(DecodeFailure failure);

// The format normally stores its top row first (used where the library cannot say).
constexpr std::uint32_t kFlipHint = 1;
// The client still reads the pixels of an earlier answer: send these in a new memory file.
constexpr std::uint32_t kFreshPixels = 2;
// The picture's own alpha is kept, and it is never scaled: one larger than `largest` is
// TooLarge (the player's artwork, which must come as drawn or not at all).
constexpr std::uint32_t kKeepAlpha = 4;

struct DecodeRequest {
    std::uint32_t sequence = 0;
    std::uint32_t ilType = 0;   // the image library's type
    std::uint32_t flags = 0;    // kFlipHint, kFreshPixels, kKeepAlpha
    std::uint32_t largest = 0;  // a side above this is scaled down to it
    std::uint64_t size = 0;     // bytes of the file, from the start of the descriptor
};

// Pixels are RGBA (opaque unless kKeepAlpha was asked), bottom row first, usedWidth x
// usedHeight, rows packed.
struct DecodeAnswer {
    std::uint32_t sequence = 0;
    DecodeFailure failure = DecodeFailure::None;
    std::uint32_t width = 0, height = 0;          // the picture's own size
    std::uint32_t usedWidth = 0, usedHeight = 0;  // the size of the pixels sent
    std::uint64_t bytes = 0;                      // usedWidth * usedHeight * 4 on success
};

constexpr std::size_t kRequestBytes = 32;
constexpr std::size_t kAnswerBytes = 40;

void WriteRequest(const DecodeRequest& request, unsigned char (&out)[kRequestBytes]);
void WriteAnswer(const DecodeAnswer& answer, unsigned char (&out)[kAnswerBytes]);

// False for anything that is not a well-formed message of exactly the right size.
bool ParseRequest(const unsigned char* data, std::size_t size, DecodeRequest& request);
// Also false for a successful answer whose sizes cannot belong to a picture fitted into
// `largest` (or whose byte count disagrees with them), and for a failure that carries sizes.
bool ParseAnswer(const unsigned char* data, std::size_t size, std::uint32_t largest,
                 DecodeAnswer& answer);
