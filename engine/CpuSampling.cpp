#include "engine/CpuSampling.h"

#include <algorithm>
#include <cmath>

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
               int regionPixels, float coord0, float coord1, unsigned texels) {
    axis.table.clear();
    axis.begin = axis.end = regionBegin;
    axis.taps = 1;
    axis.unitStep = false;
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
    axis.taps = texelsPerPixel > 1.0 + kSlack
                    ? std::min(kMostTaps, unsigned(std::ceil(texelsPerPixel - kSlack)))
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

void RowSource::Reset(const CpuPicture& picture) {
    picture_ = &picture;
    for (Kept& kept : kept_) kept.row = ~0u;
}

const std::uint32_t* RowSource::Row(unsigned textureRow) {
    const CpuPicture& p = *picture_;
    const unsigned row = p.topRowFirst ? p.height - 1 - textureRow : textureRow;
    if (p.pixels == CpuPixels::Rgba)
        return reinterpret_cast<const std::uint32_t*>(p.planes[0] + p.strides[0] * row);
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
    const std::uint8_t* luma = p.planes[0] + p.strides[0] * row;
    if (p.pixels == CpuPixels::I420) {
        YuvRowToRgba(luma, p.planes[1] + p.strides[1] * (row / 2),
                     p.planes[2] + p.strides[2] * (row / 2), 1, p.width, p.matrix,
                     oldest->texels.data());
    } else {
        const std::uint8_t* uv = p.planes[1] + p.strides[1] * (row / 2);
        YuvRowToRgba(luma, uv, uv + 1, 2, p.width, p.matrix, oldest->texels.data());
    }
    return oldest->texels.data();
}

namespace {

// Limited range: luma 16-235, chroma 16-240 about 128; the coefficients in 1/64 of a level
// per step, so that the sums stay in 32 bits and the loop stays in integers.
struct YuvCoefficients {
    int y, rv, gu, gv, bu;
};
constexpr YuvCoefficients kCoefficients[] = {
    // BT.601
    {int(std::lround(64 * 255.0 / 219.0 * 256)), int(std::lround(64 * 1.596027 * 256)),
     int(std::lround(64 * 0.391762 * 256)), int(std::lround(64 * 0.812968 * 256)),
     int(std::lround(64 * 2.017232 * 256))},
    // BT.709
    {int(std::lround(64 * 255.0 / 219.0 * 256)), int(std::lround(64 * 1.792741 * 256)),
     int(std::lround(64 * 0.213249 * 256)), int(std::lround(64 * 0.532909 * 256)),
     int(std::lround(64 * 2.112402 * 256))},
};

inline std::uint32_t Clamp255(int v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0, 255));
}

}  // namespace

void YuvRowToRgba(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                  unsigned chromaStep, unsigned width, YuvMatrix matrix, std::uint32_t* out) {
    const YuvCoefficients& c = kCoefficients[matrix == YuvMatrix::Bt601 ? 0 : 1];
    constexpr int kShift = 14, kRound = 1 << (kShift - 1);
    for (unsigned x = 0; x < width; ++x) {
        const unsigned chroma = (x / 2) * chromaStep;
        const int luma = (int(y[x]) - 16) * c.y + kRound;
        const int cb = int(u[chroma]) - 128, cr = int(v[chroma]) - 128;
        const std::uint32_t r = Clamp255((luma + cr * c.rv) >> kShift);
        const std::uint32_t g = Clamp255((luma - cb * c.gu - cr * c.gv) >> kShift);
        const std::uint32_t b = Clamp255((luma + cb * c.bu) >> kShift);
        out[x] = r | (g << 8) | (b << 16) | 0xFF000000u;
    }
}

namespace {

// Averages of 2 x 2 .. kMostTaps x kMostTaps taps: the sum of each channel, then one divide.
struct Sums {
    std::uint32_t even = 0, odd = 0;  // 16-bit lanes: 64 taps of 255 fit
    void Add(std::uint32_t word) {
        even += word & kEvenBytes;
        odd += (word >> 8) & kEvenBytes;
    }
    std::uint32_t Mean(std::uint32_t count) const {
        const std::uint32_t r = (even & 0xFFFFu) / count, b = (even >> 16) / count;
        const std::uint32_t g = (odd & 0xFFFFu) / count, a = (odd >> 16) / count;
        return r | (g << 8) | (b << 16) | (a << 24);
    }
};

}  // namespace

void SampleRow(RowSource& rows, const Axis& columns, const Tap* rowTaps, unsigned rowTapCount,
               int begin, int end, std::uint32_t* out) {
    if (begin >= end) return;
    if (rowTapCount == 1 && columns.taps == 1) {
        const Tap& v = rowTaps[0];
        const std::uint32_t* low = rows.Row(v.first);
        const Tap* taps = columns.At(begin);
        const int count = end - begin;
        std::uint32_t* to = out + begin;
        if (v.weight == 0 && columns.unitStep) {
            std::copy_n(low + taps[0].first, count, to);
        } else if (v.weight == 0) {
            for (int i = 0; i < count; ++i)
                to[i] = Lerp(low[taps[i].first], low[taps[i].second], taps[i].weight);
        } else {
            const std::uint32_t* high = rows.Row(v.second);
            const std::uint32_t w = v.weight;
            for (int i = 0; i < count; ++i) {
                const Tap& h = taps[i];
                to[i] = Lerp(Lerp(low[h.first], low[h.second], h.weight),
                             Lerp(high[h.first], high[h.second], h.weight), w);
            }
        }
        return;
    }
    // Minified: each pixel the mean of its taps, each tap filtered.
    const std::uint32_t* low[kMostTaps];
    const std::uint32_t* high[kMostTaps];
    for (unsigned k = 0; k < rowTapCount; ++k) {
        low[k] = rows.Row(rowTaps[k].first);
        high[k] = rows.Row(rowTaps[k].second);
    }
    const unsigned count = rowTapCount * columns.taps;
    for (int pixel = begin; pixel < end; ++pixel) {
        const Tap* taps = columns.At(pixel);
        Sums sums;
        for (unsigned k = 0; k < rowTapCount; ++k) {
            for (unsigned j = 0; j < columns.taps; ++j) {
                const Tap& h = taps[j];
                sums.Add(Lerp(Lerp(low[k][h.first], low[k][h.second], h.weight),
                              Lerp(high[k][h.first], high[k][h.second], h.weight),
                              rowTaps[k].weight));
            }
        }
        out[pixel] = sums.Mean(count);
    }
}

}  // namespace cpucompose
