#include "engine/PlanesToRgba.h"

#include <algorithm>
#include <cstddef>

#include "protocol/PictureThreads.h"

namespace {

// Limited range in 8.8 fixed point, rounded to the nearest: luma 255/219; red from V
// 2(1-Kr)255/224; blue from U 2(1-Kb)255/224; green from U and V the same scaled by Kb/Kg
// and Kr/Kg, negated.
struct Coefficients {
    int y, rv, bu, gu, gv;
};
constexpr Coefficients kBt601 = {298, 409, 516, -100, -208};
constexpr Coefficients kBt709 = {298, 459, 541, -55, -136};

// A sample less 128, as a signed byte spread over both halves of a 16-bit word, times a
// coefficient, high half kept (floored): the converter's 16-bit multiply.
inline int Term(int centred, int coefficient) {
    const int spread = centred * 257 + (centred < 0 ? 256 : 0);
    return (spread * coefficient) >> 16;
}

inline std::uint32_t Channel(int value) {
    return std::uint32_t(std::clamp(value, -128, 127) + 128);
}

void ConvertRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, unsigned width,
                const Coefficients& c, std::uint32_t* out) {
    for (unsigned x = 0; x < width; ++x) {
        const int luma = Term(int(y[x]) - 128, c.y);
        const int cb = int(u[x / 2]) - 128, cr = int(v[x / 2]) - 128;
        const std::uint32_t r = Channel(luma + Term(cr, c.rv));
        const std::uint32_t g = Channel(luma + Term(cb, c.gu) + Term(cr, c.gv));
        const std::uint32_t b = Channel(luma + Term(cb, c.bu));
        out[x] = r | (g << 8) | (b << 16) | 0xFF000000u;
    }
}

}  // namespace

void PlanesToRgba(const MovieFrame& frame, std::uint32_t* out, std::size_t outStride,
                  PictureThreads* threads) {
    const Coefficients& c = frame.bt601 ? kBt601 : kBt709;
    auto rows = [&](unsigned first, unsigned last) {
        for (unsigned textureRow = first; textureRow < last; ++textureRow) {
            const unsigned row = frame.height - 1 - textureRow;
            ConvertRow(frame.planes[0] + frame.strides[0] * row,
                       frame.planes[1] + frame.strides[1] * (row / 2),
                       frame.planes[2] + frame.strides[2] * (row / 2), frame.width, c,
                       out + std::size_t(textureRow) * outStride);
        }
    };
    // Bands of about a quarter of a million texels a thread: a 1080p frame on up to eight.
    constexpr std::size_t kTexelsPerThread = 256 * 1024;
    const std::size_t texels = std::size_t(frame.width) * frame.height;
    if (threads == nullptr || texels < kTexelsPerThread) {
        rows(0, frame.height);
        return;
    }
    threads->InBands(texels, frame.height, kTexelsPerThread, 8, rows);
}
