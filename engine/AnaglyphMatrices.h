// The least-squares (Dubois) anaglyph: each output pixel is a 3 x 3 matrix times the left eye's
// colour plus another times the right eye's, on the gamma-encoded values as the published
// matrices were fitted, clamped to [0, 1]. One pair of matrices per kind of glasses; the
// glasses are told by the eye colours. Free of GL.
#pragma once

#include <cstdint>

#include "engine/Types.h"

// How an anaglyph mixes its eyes: the numbers of the AnaglyphMethod setting.
enum class AnaglyphMethod : std::int32_t {
    ColourMasks = 0,  // each eye through its colour, added
    Dubois = 1,       // least-squares matrices where the colours have them, masks elsewhere
};

// Rows of the output's red, green and blue, each from the input's red, green and blue.
using ColourMatrix = float[3][3];

struct DuboisPair {
    const char* glasses;  // "red-cyan", ... for traces and the README
    ColourMatrix left, right;
};

// The pair for the eye colours, or null where the glasses have none (the masks stay). The
// left colour must take exactly the channels of a pair's left lens; the right one those of its
// right lens or some of them, as red-blue glasses see part of what red-cyan ones do.
const DuboisPair* FindDuboisPair(const Color (&tints)[2]);

// The pair the engine draws with: null unless the method asks for the matrices and the
// colours have them.
const DuboisPair* ChosenDuboisPair(std::int32_t method, const Color (&tints)[2]);

// One texel: `left` and `right` are RGBA bytes in memory order (red first); alpha is the sum,
// saturated, as the masks give. Inline, and rounded without the library's call, as the
// processor compositor mixes every pixel of a frame through it.
inline std::uint32_t DuboisMix(const DuboisPair& pair, std::uint32_t left, std::uint32_t right) {
    float l[3], r[3];
    for (int c = 0; c < 3; ++c) {
        l[c] = float((left >> (8 * c)) & 0xFFu) * (1.0f / 255.0f);
        r[c] = float((right >> (8 * c)) & 0xFFu) * (1.0f / 255.0f);
    }
    const std::uint32_t alpha = (left >> 24) + (right >> 24);
    std::uint32_t out = (alpha < 255u ? alpha : 255u) << 24;
    for (int row = 0; row < 3; ++row) {
        float v = 0.0f;
        for (int c = 0; c < 3; ++c) v += pair.left[row][c] * l[c] + pair.right[row][c] * r[c];
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        // Half up, as rounding to nearest does for what is never negative.
        out |= static_cast<std::uint32_t>(v * 255.0f + 0.5f) << (8 * row);
    }
    return out;
}
