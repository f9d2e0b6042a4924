/*
 * Draws quads and glyph bitmaps straight into the words of a composed frame. The constructor fixes
 * which pixels may change; ArtworkQuad and Text then clip their shapes to the window and hand each
 * covered pixel to Paint, which asks Passes and blends. Paint and Passes check no bounds, so a new
 * caller must clip first. Added and alpha-mixed pixels read what the frame already holds, so the
 * order of calls shows wherever shapes overlap.
 */
#include "engine/CpuOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/GLFont.h"

namespace {

// a * b / 255, rounded, as an 8-bit framebuffer multiplies.
inline std::uint32_t Mul8(std::uint32_t a, std::uint32_t b) {
    // Shifts stand in for the division: 200 * 127 gives t = 25528, then (25528 + 99) >> 8 = 100,
    // the rounded 99.6. A factor of 255 leaves the other unchanged.
    const std::uint32_t t = a * b + 128u;
    return (t + (t >> 8)) >> 8;
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A texel index of a repeating texture for a coordinate, as nearest filtering picks it.
unsigned Wrapped(double coordinate, unsigned size) {
    // Floor, not truncation: with four texels, -0.1 gives -1 and wraps to 3, where a bare cast
    // would give 0. The size must not be zero.
    const long index = static_cast<long>(std::floor(coordinate * size));
    const long wrapped = index % long(size);
    return unsigned(wrapped < 0 ? wrapped + long(size) : wrapped);
}

}  // namespace

OverlayColour OverlayColourOf(float r, float g, float b, float a) {
    return {Byte(r), Byte(g), Byte(b), Byte(a)};
}

CpuOverlay::CpuOverlay(const CpuFrame& frame, StencilPattern pattern, StencilPass pass,
                       PatternPhase phase)
    : frame_(frame) {
    everywhere_ = pattern == StencilPattern::None || pass == StencilPass::Off;
    wantMarked_ = pass == StencilPass::Marked;
    if (!everywhere_) stipple_ = PhasedStipple(pattern, phase);
}

// The stencil holds the stipple, whose first row is the window's bottom row.
bool CpuOverlay::Passes(int x, int row) const {
    if (everywhere_) return true;
    const unsigned fromBottom = unsigned(int(frame_.height) - 1 - row);
    // Each stipple row is four bytes, the leftmost pixel in the top bit: x = 10 reads byte 1, mask
    // 0x20.
    const bool marked =
        (stipple_[(fromBottom & 31u) * 4 + ((unsigned(x) & 31u) >> 3)] & (0x80u >> (x & 7))) != 0;
    return marked == wantMarked_;
}

void CpuOverlay::Paint(int x, int row, OverlayColour c, OverlayBlend blend) {
    if (!Passes(x, row)) return;
    // The window's words hold blue in the lowest byte.
    std::uint32_t& word = frame_.pixels[frame_.stride * std::size_t(row) + std::size_t(x)];
    const std::uint32_t source[4] = {c.b, c.g, c.r, c.a};
    std::uint32_t out = 0;
    for (unsigned channel = 0; channel < 4; ++channel) {
        const std::uint32_t d = (word >> (8 * channel)) & 0xFFu, s = source[channel];
        std::uint32_t v = s;
        if (blend == OverlayBlend::Add) v = std::min(255u, d + s);
        // The alpha channel is mixed by this rule too: source alpha 128 over 255 leaves 64 + 127 =
        // 191.
        if (blend == OverlayBlend::Alpha) v = std::min(255u, Mul8(s, c.a) + Mul8(d, 255u - c.a));
        out |= v << (8 * channel);
    }
    word = out;
}

void CpuOverlay::ArtworkQuad(int x0, int x1, int top, int bottom, const overlay::CellCoords& cell,
                             const CpuArtwork& artwork, float alpha) {
    // Also keeps the divisions for the steps below from a zero divisor.
    if (x1 <= x0 || bottom <= top) return;
    const std::uint32_t a = Byte(alpha);
    const bool textured = artwork.Exists();
    // Clipping narrows only the loops; the steps and offsets keep the unclipped edges, so a quad
    // partly outside is cut, not squeezed.
    const int left = std::max(x0, 0), right = std::min(x1, int(frame_.width));
    const int first = std::max(top, 0), last = std::min(bottom, int(frame_.height));
    // The coordinates interpolate across the quad and are read at each pixel's centre.
    const double sStep = double(cell.s1 - cell.s0) / (x1 - x0);
    const double tStep = double(cell.t1 - cell.t0) / (bottom - top);
    for (int row = first; row < last; ++row) {
        const unsigned texelRow =
            textured ? Wrapped(cell.t0 + (row + 0.5 - top) * tStep, artwork.height) : 0;
        for (int x = left; x < right; ++x) {
            std::uint32_t texel = 0xFFFFFFFFu;
            if (textured)
                texel = artwork.texels[std::size_t(texelRow) * artwork.width +
                                       Wrapped(cell.s0 + (x + 0.5 - x0) * sStep, artwork.width)];
            // Texels hold red in the lowest byte, the frame blue; naming the channels here lets
            // Paint reorder them.
            const OverlayColour colour{
                std::uint8_t(texel & 0xFFu), std::uint8_t((texel >> 8) & 0xFFu),
                std::uint8_t((texel >> 16) & 0xFFu), std::uint8_t(Mul8(texel >> 24, a))};
            Paint(x, row, colour, OverlayBlend::Alpha);
        }
    }
}

void CpuOverlay::Text(int x, int y, const char* text, const platform::FontGlyphs& glyphs,
                      OverlayColour colour, OverlayBlend blend) {
    const int width = int(frame_.width), height = int(frame_.height);
    // The raster position in window pixels, y upwards, as the GL holds it.
    const float rasterX = float(x), rasterY = float(height - y);
    // Only the starting position is tested, edges included; glyphs running out of the window later
    // are clipped pixel by pixel.
    if (glyphs.empty() || rasterX < 0.0f || rasterX > float(width) || rasterY < 0.0f ||
        rasterY > float(height))
        return;
    float pen = 0.0f;
    for (std::size_t i = 0, length = std::strlen(text); i < length; ++i) {
        const platform::FontGlyphs::Bitmap glyph =
            glyphs.BitmapOf(static_cast<unsigned char>(text[i]));
        if (glyph.rows != nullptr) {
            // Where the GL puts a bitmap's lower-left pixel, its small bias included.
            constexpr float kBias = 0.0001f;
            const int gx = int(std::floor(rasterX + pen + kBias - glyph.xOrigin));
            const int gy = int(std::floor(rasterY + kBias - glyph.yOrigin));
            const int rowBytes = (glyph.width + 7) / 8;
            for (int j = 0; j < glyph.height; ++j) {
                // Bitmap rows run upwards: in a window 100 high, gy = 80 puts j = 0 on row 19.
                const int row = height - 1 - (gy + j);
                if (row < 0 || row >= height) continue;
                const unsigned char* bits = glyph.rows + std::size_t(j) * rowBytes;
                for (int k = 0; k < glyph.width; ++k) {
                    const int column = gx + k;
                    if (column < 0 || column >= width) continue;
                    if (bits[k / 8] & (0x80 >> (k % 8))) Paint(column, row, colour, blend);
                }
            }
        }
        // Advances past characters without a bitmap too, and keeps fractions, since flooring
        // happens only where a glyph is placed.
        pen += glyph.advance;
    }
}
