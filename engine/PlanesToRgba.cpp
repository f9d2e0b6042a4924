#include "engine/PlanesToRgba.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

// The converter's steps in its own 16-bit lanes: a sample less 128 as a signed byte spread
// over both halves of a word, times a coefficient with the high half kept (floored), the sum
// saturated to a signed byte and moved back by 128. Written lane by lane over chunks so that
// the compiler makes the loops packed, as the converter's own are.
inline std::int16_t Spread(std::uint8_t sample) {
    return std::int16_t(std::uint16_t((sample ^ 0x80u) * 257u));
}
inline std::int16_t High(std::int16_t a, std::int16_t coefficient) {
    return std::int16_t((std::int32_t(a) * coefficient) >> 16);
}
inline std::uint32_t Channel(std::int16_t value) {
    return std::uint32_t(std::clamp<std::int16_t>(value, -128, 127) + 128);
}

void ConvertRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                unsigned width, const Coefficients& c, std::uint32_t* out) {
    constexpr unsigned kChunk = 64;  // luma samples, an even number
    std::int16_t red[kChunk], green[kChunk], blue[kChunk];
    for (unsigned x0 = 0; x0 < width; x0 += kChunk) {
        const unsigned n = std::min(kChunk, width - x0);
        // Each chroma sample's terms, spread to both of its luma samples.
        const std::uint8_t *cu = u + x0 / 2, *cv = v + x0 / 2;
        for (unsigned i = 0; i < (n + 1) / 2; ++i) {
            const std::int16_t su = Spread(cu[i]), sv = Spread(cv[i]);
            const std::int16_t r = High(sv, std::int16_t(c.rv)), b = High(su, std::int16_t(c.bu));
            const std::int16_t g =
                std::int16_t(High(su, std::int16_t(c.gu)) + High(sv, std::int16_t(c.gv)));
            red[2 * i] = red[2 * i + 1] = r;
            green[2 * i] = green[2 * i + 1] = g;
            blue[2 * i] = blue[2 * i + 1] = b;
        }
        const std::uint8_t* luma = y + x0;
        std::uint32_t* to = out + x0;
        for (unsigned i = 0; i < n; ++i) {
            const std::int16_t l = High(Spread(luma[i]), std::int16_t(c.y));
            to[i] = Channel(std::int16_t(l + red[i])) | Channel(std::int16_t(l + green[i])) << 8 |
                    Channel(std::int16_t(l + blue[i])) << 16 | 0xFF000000u;
        }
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
