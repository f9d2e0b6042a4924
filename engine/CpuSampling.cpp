#include "engine/CpuSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/YuvLanes.h"

namespace cpucompose {
namespace {

constexpr std::uint32_t kEvenBytes = 0x00FF00FFu;

// Two words mixed channel by channel, `w` of 256 for `b`: two channels a multiply, each in a
// 16-bit lane that 255 * 256 + 128 cannot overflow.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t keep = 256u - w;
    constexpr std::uint32_t kHalf = 0x00800080u;  // rounds to nearest
    const std::uint32_t even =
        (((a & kEvenBytes) * keep + (b & kEvenBytes) * w + kHalf) >> 8) & kEvenBytes;
    const std::uint32_t odd =
        ((((a >> 8) & kEvenBytes) * keep + ((b >> 8) & kEvenBytes) * w + kHalf) >> 8) & kEvenBytes;
    return even | (odd << 8);
}

// The same filter on the vector unit: two texels' four channels in eight 16-bit lanes.
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));
using U16x4 = std::uint16_t __attribute__((vector_size(8)));
using U8x4 = std::uint8_t __attribute__((vector_size(4)));

inline U16x8 Widen(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t both = std::uint64_t(a) | (std::uint64_t(b) << 32);
    U8x8 bytes;
    std::memcpy(&bytes, &both, sizeof bytes);
    return __builtin_convertvector(bytes, U16x8);
}

// Texels `a` and `b` of the lower row and `c` and `d` of the upper, filtered: `across` of 256
// for b and d, `up` of 256 for the upper row; along each row first, rounded at each step, as
// Lerp and the GL's filter are.
inline std::uint32_t Bilinear(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                              std::uint32_t across, std::uint32_t up) {
    const std::uint16_t keep = std::uint16_t(256u - across), take = std::uint16_t(across);
    const U16x8 weights = {keep, keep, keep, keep, take, take, take, take};
    const U16x8 low = Widen(a, b) * weights, high = Widen(c, d) * weights;
    const U16x8 left = __builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11);
    const U16x8 right = __builtin_shufflevector(low, high, 4, 5, 6, 7, 12, 13, 14, 15);
    const U16x8 rows = (left + right + 128) >> 8;  // the lower row's, then the upper's
    const std::uint16_t keepUp = std::uint16_t(256u - up), takeUp = std::uint16_t(up);
    const U16x8 upWeights = {keepUp, keepUp, keepUp, keepUp, takeUp, takeUp, takeUp, takeUp};
    const U16x8 products = rows * upWeights;
    const U16x8 swapped = __builtin_shufflevector(products, products, 4, 5, 6, 7, 0, 1, 2, 3);
    const U16x8 sum = (products + swapped + 128) >> 8;
    const U16x4 half = __builtin_shufflevector(sum, sum, 0, 1, 2, 3);
    const U8x4 bytes = __builtin_convertvector(half, U8x4);
    std::uint32_t out;
    std::memcpy(&out, &bytes, sizeof out);
    return out;
}

unsigned Wrap(long long texel, unsigned texels) {
    const long long n = static_cast<long long>(texels);
    return static_cast<unsigned>(((texel % n) + n) % n);
}

// The texels a linear filter reads around a texture coordinate, in texels from the first
// texel's left edge, with GL's eight bits below the texel.
Tap TapAt(float texel, unsigned texels) {
    const long long fixed = static_cast<long long>(std::floor((texel - 0.5f) * 256.0f + 0.5f));
    const long long first = fixed >> 8;
    return {Wrap(first, texels), Wrap(first + 1, texels), static_cast<std::uint32_t>(fixed & 255)};
}

}  // namespace

void BuildAxis(Axis& axis, float quad0, float quad1, float zoom, float pan, int regionBegin,
               int regionPixels, float coord0, float coord1, unsigned texels, unsigned mostTaps) {
    axis.table.clear();
    axis.begin = axis.end = regionBegin;
    axis.taps = 1;
    axis.unitStep = false;
    axis.minified = false;
    if (regionPixels <= 0 || texels == 0 || !(quad0 < quad1) || zoom == 0.0f) return;
    // A pixel shows the quad where its centre lies within it: device x of pixel p is
    // ((p + 0.5 - regionBegin) / regionPixels) * 2 - 1, the quad's own x that / zoom + pan.
    const double half = 0.5 * double(regionPixels);
    auto quadAt = [&](double pixel) {
        return ((pixel + 0.5 - regionBegin) / half - 1.0) / double(zoom) + double(pan);
    };
    auto pixelAt = [&](double q) {
        return ((q - double(pan)) * double(zoom) + 1.0) * half + regionBegin - 0.5;
    };
    int first = static_cast<int>(std::ceil(pixelAt(quad0) - 1e-9));
    int last = static_cast<int>(std::ceil(pixelAt(quad1) - 1e-9));  // one past
    while (first < last && quadAt(first) < double(quad0)) ++first;
    while (last > first && quadAt(last - 1) >= double(quad1)) --last;
    first = std::max(first, regionBegin);
    last = std::min(last, regionBegin + regionPixels);
    if (first >= last) return;
    axis.begin = first;
    axis.end = last;

    const double texelsPerQuad = double(coord1 - coord0) * texels / double(quad1 - quad0);
    const double texelsPerPixel = std::abs(texelsPerQuad / (half * double(zoom)));
    constexpr double kSlack = 1e-3;
    axis.minified = texelsPerPixel > 1.0 + kSlack;
    axis.taps = axis.minified ? std::clamp(unsigned(std::ceil(texelsPerPixel - kSlack)), 1u,
                                           std::min(mostTaps, kMostTaps))
                              : 1u;
    axis.table.resize(std::size_t(last - first) * axis.taps);
    Tap* out = axis.table.data();
    bool unit = axis.taps == 1 && std::abs(texelsPerPixel - 1.0) <= kSlack;
    for (int pixel = first; pixel < last; ++pixel) {
        const double q = quadAt(pixel);
        const double texel =
            (double(coord0) + (q - quad0) / (quad1 - quad0) * (coord1 - coord0)) * double(texels);
        for (unsigned k = 0; k < axis.taps; ++k) {
            const double spread = (double(k) + 0.5) / axis.taps - 0.5;
            *out = TapAt(static_cast<float>(texel + spread * texelsPerQuad / (half * double(zoom))),
                         texels);
            unit =
                unit && out->weight == 0 && (pixel == first || out->first == (out - 1)->first + 1);
            ++out;
        }
    }
    axis.unitStep = unit;
}

void TexelRange(const Axis& axis, unsigned& begin, unsigned& end) {
    unsigned lo = ~0u, hi = 0;
    for (const Tap& tap : axis.table) {
        // A tap across the wrap reads the last texel and the first, far apart.
        if (tap.second < tap.first) continue;
        lo = std::min(lo, tap.first);
        hi = std::max(hi, tap.second + 1);
    }
    begin = lo <= hi ? lo : 0;
    end = hi;
}

void RowSource::Reset(const CpuPicture& picture, unsigned begin, unsigned end) {
    picture_ = &picture;
    begin_ = std::min(begin, picture.width);
    end_ = std::min(end, picture.width);
    for (Kept& kept : kept_) kept.row = ~0u;
}

const std::uint32_t* RowSource::Row(unsigned textureRow) {
    const CpuPicture& p = *picture_;
    if (p.pixels == CpuPixels::Rgba) {
        const unsigned row = p.topRowFirst ? p.height - 1 - textureRow : textureRow;
        return reinterpret_cast<const std::uint32_t*>(p.planes[0] + p.strides[0] * row);
    }
    Kept* oldest = &kept_[0];
    for (Kept& kept : kept_) {
        if (kept.row == textureRow) {
            kept.used = ++clock_;
            return kept.texels.data();
        }
        if (kept.used < oldest->used) oldest = &kept;
    }
    oldest->row = textureRow;
    oldest->used = ++clock_;
    oldest->texels.resize(p.width);
    std::uint32_t* out = oldest->texels.data();
    // Beyond what the planes cover the texture holds its fill, above the frame and to its right.
    const unsigned coveredWidth = p.coveredWidth != 0 ? std::min(p.coveredWidth, p.width) : p.width;
    const unsigned coveredHeight =
        p.coveredHeight != 0 ? std::min(p.coveredHeight, p.height) : p.height;
    if (textureRow >= coveredHeight) {
        std::fill(out, out + p.width, p.fill);
        return out;
    }
    const unsigned row = p.topRowFirst ? coveredHeight - 1 - textureRow : textureRow;
    const std::uint8_t* luma = p.planes[0] + p.strides[0] * row;
    const std::uint8_t *u = p.planes[1] + p.strides[1] * (row / 2), *v = u + 1;
    unsigned step = 2;
    if (p.pixels == CpuPixels::I420) {
        v = p.planes[2] + p.strides[2] * (row / 2);
        step = 1;
    }
    const unsigned end = std::min(end_, coveredWidth);
    if (begin_ < end) YuvRowToRgba(luma, u, v, step, begin_, end, p.matrix, out);
    if (end_ > coveredWidth) std::fill(out + std::max(begin_, coveredWidth), out + end_, p.fill);
    // The wrap reads the first and the last texel at the picture's edges.
    if (begin_ > 0) YuvRowToRgba(luma, u, v, step, 0, 1, p.matrix, out);
    if (end_ < p.width) {
        if (coveredWidth == p.width)
            YuvRowToRgba(luma, u, v, step, p.width - 1, p.width, p.matrix, out);
        else
            out[p.width - 1] = p.fill;
    }
    return out;
}

void YuvRowToRgba(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                  unsigned chromaStep, unsigned begin, unsigned end, YuvMatrix matrix,
                  std::uint32_t* out) {
    const yuvlanes::Coefficients& c =
        matrix == YuvMatrix::Bt601 ? yuvlanes::kBt601 : yuvlanes::kBt709;
    // From the even sample before: a chroma sample's pair is converted together, and the one
    // texel more lands in the row's own place.
    begin &= ~1u;
    if (chromaStep == 1)
        yuvlanes::ConvertSpan<1>(y, u, v, begin, end, c, out);
    else
        yuvlanes::ConvertSpan<2>(y, u, v, begin, end, c, out);
}

namespace {

// Averages of 2 x 2 .. kMostTaps x kMostTaps taps: the sum of each channel, then one divide.
struct Sums {
    std::uint32_t even = 0, odd = 0;  // 16-bit lanes: 64 taps of 255 fit
    void Add(std::uint32_t word) {
        even += word & kEvenBytes;
        odd += (word >> 8) & kEvenBytes;
    }
    // `scale` is 65536 / count rounded up: a multiply for each divide.
    std::uint32_t Mean(std::uint32_t scale) const {
        const std::uint32_t r = ((even & 0xFFFFu) * scale) >> 16, b = ((even >> 16) * scale) >> 16;
        const std::uint32_t g = ((odd & 0xFFFFu) * scale) >> 16, a = ((odd >> 16) * scale) >> 16;
        return r | (g << 8) | (b << 16) | (a << 24);
    }
};

}  // namespace

void SampleRows(const std::uint32_t* low, const std::uint32_t* high, std::uint32_t rowWeight,
                const Axis& columns, int begin, int end, std::uint32_t* out, int step) {
    if (begin >= end) return;
    const Tap* taps = columns.At(begin);
    const int count = end - begin;
    std::uint32_t* to = out + begin;
    if (rowWeight == 0 && columns.unitStep) {
        if (step == 1) {
            std::copy_n(low + taps[0].first, count, to);
        } else {
            const std::uint32_t* from = low + taps[0].first;
            for (int i = 0; i < count; i += step) to[i] = from[i];
        }
    } else if (rowWeight == 0) {
        for (int i = 0; i < count; i += step)
            to[i] = Lerp(low[taps[i].first], low[taps[i].second], taps[i].weight);
    } else {
        for (int i = 0; i < count; i += step) {
            const Tap& h = taps[i];
            to[i] = Bilinear(low[h.first], low[h.second], high[h.first], high[h.second], h.weight,
                             rowWeight);
        }
    }
}

void SampleRow(RowSource& rows, const Axis& columns, const Tap* rowTaps, unsigned rowTapCount,
               int begin, int end, std::uint32_t* out, int step) {
    if (begin >= end) return;
    if (rowTapCount == 1 && columns.taps == 1) {
        const Tap& v = rowTaps[0];
        SampleRows(rows.Row(v.first), v.weight == 0 ? nullptr : rows.Row(v.second), v.weight,
                   columns, begin, end, out, step);
        return;
    }
    // Minified: each pixel the mean of its taps, each tap filtered.
    const std::uint32_t* low[kMostTaps];
    const std::uint32_t* high[kMostTaps];
    for (unsigned k = 0; k < rowTapCount; ++k) {
        low[k] = rows.Row(rowTaps[k].first);
        high[k] = rows.Row(rowTaps[k].second);
    }
    const std::uint32_t count = rowTapCount * columns.taps;
    const std::uint32_t scale = (65536u + count - 1) / count;
    // Rows on texel centres over columns one texel a pixel (a picture twice as tall as its
    // place, and no wider): the mean of whole texels, channel by channel.
    bool onCentres = columns.taps == 1 && columns.unitStep;
    for (unsigned k = 0; k < rowTapCount; ++k) onCentres = onCentres && rowTaps[k].weight == 0;
    if (onCentres) {
        const std::uint32_t first = columns.At(begin)->first;
        auto* to = reinterpret_cast<std::uint8_t*>(out + begin);
        auto mean = [&](int i) {
            std::uint32_t sum = 0;
            for (unsigned k = 0; k < rowTapCount; ++k)
                sum += reinterpret_cast<const std::uint8_t*>(low[k] + first)[i];
            to[i] = std::uint8_t((sum * scale) >> 16);
        };
        const int bytes = (end - begin) * 4;
        if (step == 1) {
            for (int i = 0; i < bytes; ++i) mean(i);
        } else {
            for (int i = 0; i < bytes; i += 4 * step)
                for (int c = 0; c < 4; ++c) mean(i + c);
        }
        return;
    }
    for (int pixel = begin; pixel < end; pixel += step) {
        const Tap* taps = columns.At(pixel);
        Sums sums;
        for (unsigned k = 0; k < rowTapCount; ++k) {
            for (unsigned j = 0; j < columns.taps; ++j) {
                const Tap& h = taps[j];
                sums.Add(Bilinear(low[k][h.first], low[k][h.second], high[k][h.first],
                                  high[k][h.second], h.weight, rowTaps[k].weight));
            }
        }
        out[pixel] = sums.Mean(scale);
    }
}

}  // namespace cpucompose
