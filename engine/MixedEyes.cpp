#include "engine/MixedEyes.h"

#include <algorithm>
#include <cstring>

namespace {

// Texels of row `y` from column `shift` on, wrapping, with the fill beyond the picture.
void ReadRow(const std::uint32_t* texels, std::uint32_t fill, const MixedEyesLayout& layout,
             unsigned y, unsigned shift, std::vector<std::uint32_t>& padded, std::uint32_t* row) {
    const unsigned width = layout.width;
    std::uint32_t* source = row;
    if (shift != 0) {
        padded.resize(width);
        source = padded.data();
    }
    const unsigned picture = y < layout.usedHeight ? std::min(layout.usedWidth, width) : 0;
    if (picture > 0) std::memcpy(source, texels + std::size_t(y) * layout.usedWidth, picture * 4u);
    std::fill(source + picture, source + width, fill);
    if (shift != 0) {
        std::memcpy(row, source + shift, (width - shift) * 4u);
        std::memcpy(row + (width - shift), source, shift * 4u);
    }
}

unsigned Wrapped(int value, unsigned size) {
    const int s = static_cast<int>(size);
    return static_cast<unsigned>(((value % s) + s) % s);
}

bool Binary(const Color& c) {
    for (float v : {c.r, c.g, c.b})
        if (v != 0.0f && v != 1.0f) return false;
    return true;
}

std::uint32_t ChannelMask(const Color& c) {
    return (c.r != 0.0f ? 0xFFu : 0u) | (c.g != 0.0f ? 0xFF00u : 0u) |
           (c.b != 0.0f ? 0xFF0000u : 0u);
}

std::uint32_t AddedAlpha(std::uint32_t a, std::uint32_t b) {
    return std::min(255u, (a >> 24) + (b >> 24)) << 24;
}

}  // namespace

bool MixableTints(const Color (&tints)[2]) {
    return Binary(tints[0]) && Binary(tints[1]) &&
           (ChannelMask(tints[0]) & ChannelMask(tints[1])) == 0;
}

void MixEyes(const std::uint32_t* texels, std::uint32_t fill, const MixedEyesLayout& layout,
             const Color (&tints)[2], std::vector<std::uint32_t>& out) {
    const unsigned width = layout.width, height = layout.height;
    out.resize(std::size_t(width) * height);
    if (width == 0 || height == 0) return;
    const unsigned shift = Wrapped(layout.dx, width);
    const std::uint32_t drawnMask = ChannelMask(tints[0]), otherMask = ChannelMask(tints[1]);
    std::vector<std::uint32_t> drawn(width), other(width), padded;
    for (unsigned y = 0; y < height; ++y) {
        ReadRow(texels, fill, layout, y, 0, padded, drawn.data());
        ReadRow(texels, fill, layout, Wrapped(int(y) + layout.dy, height), shift, padded,
                other.data());
        std::uint32_t* row = out.data() + std::size_t(y) * width;
        for (unsigned x = 0; x < width; ++x) {
            const std::uint32_t a = drawn[x], b = other[x];
            row[x] = (a & drawnMask) | (b & otherMask) | AddedAlpha(a, b);
        }
    }
}
