#include "engine/CpuPairedMix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cpucompose {
namespace {

constexpr int kFraction = 5;  // bits below a level in a mixed lane
constexpr int kLanes = 4;

using I16x8 = std::int16_t __attribute__((vector_size(16)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));

// The high half of each lane's signed product: one instruction where the vector unit has it,
// which the compiler does not find in the widened product by itself.
inline I16x8 MulHigh(I16x8 a, I16x8 b) {
#if defined(__SSE2__)
    return I16x8(_mm_mulhi_epi16(__m128i(a), __m128i(b)));
#else
    using I32x8 = std::int32_t __attribute__((vector_size(32)));
    const I32x8 product = __builtin_convertvector(a, I32x8) * __builtin_convertvector(b, I32x8);
    return __builtin_convertvector(product >> 16, I16x8);
#endif
}

// Two texels' mixed lanes each, into the halves of one register (through memory they would
// wait for the two stores to reach the one load).
inline I16x8 LoadPair(const std::int16_t* first, const std::int16_t* second) {
    std::uint64_t low, high;
    std::memcpy(&low, first, sizeof low);
    std::memcpy(&high, second, sizeof high);
    const U64x2 both = {low, high};
    return I16x8(both);
}

// a + (b - a) * w / 256 rounded down, lane by lane, `weight128` the weight of 256 times 128:
// the difference doubled and the weight halved keep both in signed 16-bit lanes (the
// matrices' spans are checked to leave the doubling room).
inline I16x8 Lerp(I16x8 a, I16x8 b, I16x8 weight128) {
    return a + MulHigh((b - a) * 2, weight128);
}

// Filtered mixes back to bytes: rounded, clamped to what a channel holds, as the program's
// clamp and the framebuffer's store do; two texel words.
inline std::uint64_t Pack(I16x8 v) {
    I16x8 t = (v + (1 << (kFraction - 1))) >> kFraction;
    t = t < 0 ? 0 : t;
    t = t > 255 ? 255 : t;
    const U8x8 bytes = __builtin_convertvector(t, U8x8);
    std::uint64_t out;
    std::memcpy(&out, &bytes, sizeof out);
    return out;
}

// The widest a mixed channel spans over all eyes' colours, in levels.
double Span(const FixedPair& pair, int row) {
    double most = 0.0, least = 0.0;
    for (int c = 0; c < 3; ++c)
        for (std::int32_t m : {pair.left[row][c], pair.right[row][c]})
            (m > 0 ? most : least) += double(m) * 255.0 / 65536.0;
    return most - least;
}

}  // namespace

FixedPair FixedOf(const DuboisPair& pair) {
    FixedPair fixed{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) {
            fixed.left[row][c] = std::int32_t(std::lround(pair.left[row][c] * 65536.0f));
            fixed.right[row][c] = std::int32_t(std::lround(pair.right[row][c] * 65536.0f));
        }
    return fixed;
}

void PairEyes(const Axis& leftColumns, const Axis& leftRows, const Axis& rightColumns,
              const Axis& rightRows, unsigned leftWidth, unsigned rightWidth,
              const FixedPair* matrices, EyePairing& pairing) {
    pairing.paired = false;
    pairing.rows.clear();
    std::vector<std::uint8_t>& columns = pairing.columnsPaired;
    columns.clear();
    pairing.unpairedColumns.clear();
    const Axis* axes[2][2] = {{&leftColumns, &rightColumns}, {&leftRows, &rightRows}};
    for (const auto& both : axes) {
        if (both[0]->taps != 1 || both[1]->taps != 1 || both[0]->begin != both[1]->begin ||
            both[0]->end != both[1]->end || both[0]->begin >= both[0]->end)
            return;
    }
    // The doubled difference of two mixed lanes must fit 16 bits; alpha spans 510 levels.
    const double kMostSpan = 32767.0 / double(2 << kFraction);
    for (int row = 0; row < 3 && matrices != nullptr; ++row)
        if (Span(*matrices, row) >= kMostSpan) return;

    // The shift of the middle pixel's taps; the pixels that shift otherwise are left out, and
    // rows between texel centres (EyePairing).
    int shifts[2] = {};
    std::vector<std::uint8_t>* flags[2] = {&columns, &pairing.rows};
    for (int a = 0; a < 2; ++a) {
        const Axis &left = *axes[a][0], &right = *axes[a][1];
        const int middle = (left.begin + left.end) / 2;
        shifts[a] = int(right.At(middle)->first) - int(left.At(middle)->first);
        flags[a]->resize(std::size_t(left.end - left.begin));
        for (int p = left.begin; p < left.end; ++p) {
            const Tap &l = *left.At(p), &r = *right.At(p);
            (*flags[a])[std::size_t(p - left.begin)] =
                l.weight == r.weight && (a == 0 || l.weight == 0 || matrices == nullptr) &&
                int(r.first) - int(l.first) == shifts[a] &&
                (l.weight == 0 || int(r.second) - int(l.second) == shifts[a]);
        }
    }
    pairing.dx = shifts[0];
    pairing.dy = shifts[1];
    unsigned lo = ~0u, hi = 0;
    for (int p = leftColumns.begin; p < leftColumns.end; ++p) {
        if (!columns[std::size_t(p - leftColumns.begin)]) {
            pairing.unpairedColumns.push_back(p);
            continue;
        }
        // A tap on a texel centre reads its second texel with no weight: any texel will do.
        const Tap& t = *leftColumns.At(p);
        const unsigned second = t.weight == 0 ? t.first : t.second;
        lo = std::min({lo, t.first, second});
        hi = std::max({hi, t.first + 1, second + 1});
    }
    if (lo >= hi) return;
    // Every texel between is mixed; its partner must lie within the right eye's picture.
    if (int(lo) + pairing.dx < 0 || int(hi) + pairing.dx > int(rightWidth)) return;
    pairing.texelBegin = lo;
    pairing.texelEnd = hi;
    pairing.mixedWidth = leftWidth;
    pairing.paired = true;
}

ScaledPair ScaledOf(const DuboisPair& pair, float unitsPerLevel) {
    ScaledPair scaled{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) {
            scaled.left[row][c] = pair.left[row][c] * unitsPerLevel;
            scaled.right[row][c] = pair.right[row][c] * unitsPerLevel;
        }
    return scaled;
}

namespace {

// Conversion to integers truncates: from above a bound the mix never falls below, it floors,
// and a half added first makes that rounding to nearest.
constexpr float kFloorBias = 16384.0f;
constexpr float kRounding = kFloorBias + 0.5f;

// Four texels of each eye mixed, each channel of each eye in a lane of its own, rounded to
// whole units of the scaled matrices, unclamped. Unrolled, so that the channels stay in
// registers.
inline void Mix4(const ScaledPair& m, U32x4 lw, U32x4 rw, I32x4 (&mixed)[3]) {
    F32x4 lc[3], rc[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        lc[c] = __builtin_convertvector(I32x4((lw >> (8 * c)) & 0xFFu), F32x4);
        rc[c] = __builtin_convertvector(I32x4((rw >> (8 * c)) & 0xFFu), F32x4);
    }
#pragma GCC unroll 3
    for (int row = 0; row < 3; ++row) {
        F32x4 v = lc[0] * m.left[row][0] + kRounding;
        v += lc[1] * m.left[row][1] + lc[2] * m.left[row][2];
        v += rc[0] * m.right[row][0] + rc[1] * m.right[row][1] + rc[2] * m.right[row][2];
        mixed[row] = __builtin_convertvector(v, I32x4) - int(kFloorBias);
    }
}

// The same for one texel.
inline void Mix1(const ScaledPair& m, std::uint32_t lw, std::uint32_t rw, int (&mixed)[3]) {
    float lc[3], rc[3];
    for (int c = 0; c < 3; ++c) {
        lc[c] = float((lw >> (8 * c)) & 0xFFu);
        rc[c] = float((rw >> (8 * c)) & 0xFFu);
    }
    for (int row = 0; row < 3; ++row) {
        float v = lc[0] * m.left[row][0] + kRounding;
        v += lc[1] * m.left[row][1] + lc[2] * m.left[row][2];
        v += rc[0] * m.right[row][0] + rc[1] * m.right[row][1] + rc[2] * m.right[row][2];
        mixed[row] = int(v) - int(kFloorBias);
    }
}

}  // namespace

void MixWords(const ScaledPair& levels, const std::uint32_t* left, const std::uint32_t* right,
              std::uint32_t* out, unsigned count) {
    unsigned i = 0;
    for (; i + 4 <= count; i += 4) {
        U32x4 lw, rw;
        std::memcpy(&lw, left + i, sizeof lw);
        std::memcpy(&rw, right + i, sizeof rw);
        I32x4 mixed[3];
        Mix4(levels, lw, rw, mixed);
        const U32x4 alpha = (lw >> 24) + (rw >> 24);
        U32x4 word = (alpha > 255u ? 255u : alpha) << 24;
#pragma GCC unroll 3
        for (int row = 0; row < 3; ++row) {
            I32x4 v = mixed[row] < 0 ? 0 : mixed[row];
            v = v > 255 ? 255 : v;
            word |= U32x4(v) << (8 * row);
        }
        std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < count; ++i) {
        int mixed[3];
        Mix1(levels, left[i], right[i], mixed);
        const std::uint32_t alpha = (left[i] >> 24) + (right[i] >> 24);
        std::uint32_t word = std::min(alpha, 255u) << 24;
        for (int row = 0; row < 3; ++row)
            word |= std::uint32_t(std::clamp(mixed[row], 0, 255)) << (8 * row);
        out[i] = word;
    }
}

void MixedRows::Reset(const EyePairing& pairing, const DuboisPair& pair) {
    pairing_ = &pairing;
    pair_ = ScaledOf(pair, float(1 << kFraction));  // in the lanes' 32nds
    levels_ = ScaledOf(pair, 1.0f);
    for (Kept& kept : kept_) kept.row = ~0u;
}

const std::int16_t* MixedRows::Row(RowSource& left, RowSource& right, unsigned leftRow) {
    Kept* oldest = &kept_[0];
    for (Kept& kept : kept_) {
        if (kept.row == leftRow) {
            kept.used = ++clock_;
            return kept.lanes.data();
        }
        if (kept.used < oldest->used) oldest = &kept;
    }
    const EyePairing& p = *pairing_;
    oldest->row = leftRow;
    oldest->used = ++clock_;
    oldest->lanes.resize(std::size_t(p.mixedWidth) * kLanes);
    const std::uint32_t* l = left.Row(leftRow);
    const std::uint32_t* r = right.Row(unsigned(int(leftRow) + p.dy)) + p.dx;
    std::int16_t* out = oldest->lanes.data();
    unsigned i = p.texelBegin;
    for (; i + 4 <= p.texelEnd; i += 4) {
        U32x4 lw, rw;
        std::memcpy(&lw, l + i, sizeof lw);
        std::memcpy(&rw, r + i, sizeof rw);
        I32x4 mixed[3];
        Mix4(pair_, lw, rw, mixed);
        const U32x4 alpha = ((lw >> 24) + (rw >> 24)) << kFraction;
        // Red and green, blue and alpha, in the halves of a word: then texel by texel.
        const U32x4 rg = (U32x4(mixed[0]) & 0xFFFFu) | (U32x4(mixed[1]) << 16);
        const U32x4 ba = (U32x4(mixed[2]) & 0xFFFFu) | (alpha << 16);
        const U32x4 low = __builtin_shufflevector(rg, ba, 0, 4, 1, 5);
        const U32x4 high = __builtin_shufflevector(rg, ba, 2, 6, 3, 7);
        std::memcpy(out + std::size_t(i) * kLanes, &low, sizeof low);
        std::memcpy(out + std::size_t(i) * kLanes + 8, &high, sizeof high);
    }
    for (; i < p.texelEnd; ++i) {
        int mixed[3];
        Mix1(pair_, l[i], r[i], mixed);
        for (int row = 0; row < 3; ++row)
            out[std::size_t(i) * kLanes + row] = std::int16_t(mixed[row]);
        out[std::size_t(i) * kLanes + 3] = std::int16_t(((l[i] >> 24) + (r[i] >> 24)) << kFraction);
    }
    return out;
}

void MixedRows::Sample(RowSource& left, RowSource& right, const Axis& columns, unsigned leftRow,
                       int begin, int end, std::uint32_t* out) {
    const EyePairing& p = *pairing_;
    const Tap* taps = columns.At(begin);
    const int count = end - begin;
    if (columns.unitStep && p.unpairedColumns.empty()) {
        // A texel a pixel: the mix is the pixel, clamped at once.
        const std::uint32_t first = taps[0].first;
        MixWords(levels_, left.Row(leftRow) + first,
                 right.Row(unsigned(int(leftRow) + p.dy)) + first + p.dx, out + begin,
                 unsigned(count));
        return;
    }
    const std::int16_t* mixed = Row(left, right, leftRow);
    // Two pixels at a time. Unpaired columns read what they read and are mixed again after.
    std::uint32_t* to = out + begin;
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const Tap &t0 = taps[i], &t1 = taps[i + 1];
        const std::int16_t w0 = std::int16_t(t0.weight * 128u), w1 = std::int16_t(t1.weight * 128u);
        const I16x8 weight = {w0, w0, w0, w0, w1, w1, w1, w1};
        const std::uint64_t two =
            Pack(Lerp(LoadPair(mixed + t0.first * kLanes, mixed + t1.first * kLanes),
                      LoadPair(mixed + t0.second * kLanes, mixed + t1.second * kLanes), weight));
        std::memcpy(to + i, &two, sizeof two);
    }
    if (i < count) {
        const Tap& t = taps[i];
        const std::int16_t w = std::int16_t(t.weight * 128u);
        const I16x8 weight = {w, w, w, w, w, w, w, w};
        const std::uint64_t two = Pack(Lerp(LoadPair(mixed + t.first * kLanes, mixed),
                                            LoadPair(mixed + t.second * kLanes, mixed), weight));
        to[i] = std::uint32_t(two);
    }
}

}  // namespace cpucompose
