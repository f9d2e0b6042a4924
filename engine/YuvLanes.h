// Limited-range YUV to RGBA texel words with the arithmetic of GStreamer's 8-bit converter,
// which makes the GL path's RGBA frames: the one definition both the whole-frame conversion
// (PlanesToRgba) and the processor's sampler (which converts only the texels it reads) use, so
// that a movie looks the same whichever of them turns it into RGB. That converter centres luma
// on 128 and floors each term, about two levels below the textbook formula.
#pragma once

#include <algorithm>
#include <cstdint>

namespace yuvlanes {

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
// saturated to a signed byte and moved back by 128.
inline std::int16_t Spread(std::uint8_t sample) {
    return std::int16_t(std::uint16_t((sample ^ 0x80u) * 257u));
}
inline std::int16_t High(std::int16_t a, std::int16_t coefficient) {
    return std::int16_t((std::int32_t(a) * coefficient) >> 16);
}
inline std::uint32_t Channel(std::int16_t value) {
    return std::uint32_t(std::clamp<std::int16_t>(value, -128, 127) + 128);
}

// Luma samples `begin` (even, so that each chroma sample's pair starts it) to `end` of one row
// into RGBA words (red in the lowest byte) at the same places of `out`; chroma at half width,
// `kChromaStep` bytes apart (1 for I420's planes, 2 for NV12's interleaved pairs). Written
// lane by lane over chunks so that the compiler makes the loops packed, as the converter's
// own are.
template <unsigned kChromaStep>
inline void ConvertSpan(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                        unsigned begin, unsigned end, const Coefficients& c, std::uint32_t* out) {
    constexpr unsigned kChunk = 64;  // luma samples, an even number
    std::int16_t red[kChunk], green[kChunk], blue[kChunk];
    for (unsigned x0 = begin; x0 < end; x0 += kChunk) {
        const unsigned n = std::min(kChunk, end - x0);
        // Each chroma sample's terms, spread to both of its luma samples.
        const std::uint8_t *cu = u + x0 / 2 * kChromaStep, *cv = v + x0 / 2 * kChromaStep;
        for (unsigned i = 0; i < (n + 1) / 2; ++i) {
            const std::int16_t su = Spread(cu[i * kChromaStep]), sv = Spread(cv[i * kChromaStep]);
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

}  // namespace yuvlanes
