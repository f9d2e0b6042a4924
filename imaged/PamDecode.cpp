#include "imaged/PamDecode.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "protocol/PamHeader.h"

namespace {

// Which of a tuple's samples make red, green and blue: grey is one sample three times.
struct TupleLayout {
    unsigned red, green, blue;
};

constexpr TupleLayout kLayouts[] = {
    {0, 0, 0},  // grey
    {0, 0, 0},  // grey, alpha
    {0, 1, 2},  // red, green, blue
    {0, 1, 2},  // red, green, blue, alpha
};

}  // namespace

DecodeFailure DecodePam(const unsigned char* data, std::size_t size, unsigned long long mostPixels,
                        SecondPicture& out) {
    out = SecondPicture{};
    PamHeader header;
    if (!ReadPamHeader(data, size, header)) return DecodeFailure::Damaged;
    if (header.depth > std::size(kLayouts)) return DecodeFailure::Unsupported;
    if (header.width * header.height > mostPixels) return DecodeFailure::TooLarge;
    if (size - header.samples < header.RasterBytes()) return DecodeFailure::Damaged;
    const std::uint64_t pixels = header.width * header.height;
    auto* rgb = static_cast<unsigned char*>(std::malloc(std::size_t(pixels) * 3));
    if (rgb == nullptr) return DecodeFailure::TooLarge;
    std::unique_ptr<unsigned char, void (*)(void*)> owned(rgb, std::free);

    // Each level scaled to 0-255 once: a table of every value the largest allows, samples
    // beyond it shown as the largest.
    const unsigned largest = unsigned(header.largest);
    const bool wide = largest > 255;
    std::unique_ptr<unsigned char[]> levels(new unsigned char[largest + 1]);
    for (unsigned v = 0; v <= largest; ++v)
        levels[v] = static_cast<unsigned char>((v * 255u + largest / 2) / largest);
    const unsigned char* in = data + header.samples;
    auto sample = [&](const unsigned char* at) {
        const unsigned v = wide ? (unsigned(at[0]) << 8) | at[1] : at[0];
        return levels[v < largest ? v : largest];
    };
    const TupleLayout layout = kLayouts[header.depth - 1];
    const std::size_t step = std::size_t(header.depth) * (wide ? 2 : 1);
    const std::size_t bytes = wide ? 2 : 1;
    for (std::uint64_t i = 0; i < pixels; ++i, in += step) {
        rgb[3 * i] = sample(in + layout.red * bytes);
        rgb[3 * i + 1] = sample(in + layout.green * bytes);
        rgb[3 * i + 2] = sample(in + layout.blue * bytes);
    }
    out.width = unsigned(header.width);
    out.height = unsigned(header.height);
    out.rgb = std::move(owned);
    return DecodeFailure::None;
}
