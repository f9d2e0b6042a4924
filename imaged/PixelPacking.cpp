#include "imaged/PixelPacking.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "protocol/PictureThreads.h"

namespace {

static_assert(std::endian::native == std::endian::little, "texels are composed as words");

// Waking a kept thread costs about what packing a quarter of a million pixels does.
constexpr std::size_t kPixelsPerThread = std::size_t(1) << 18;
constexpr unsigned kMostThreads = 8;

// One row into opaque RGBA words. The layout is fixed at compile time so that each pixel is
// one word load, a few shifts and one store; the last pixel is read byte by byte so that a
// three-byte source is never read past its end.
template <int R, int G, int B, int Bytes>
void PackRow(const unsigned char* in, unsigned width, unsigned char* out) {
    auto compose = [](std::uint32_t v) {
        return ((v >> (8 * R)) & 0xFFu) | ((v >> (8 * G)) & 0xFFu) << 8 |
               ((v >> (8 * B)) & 0xFFu) << 16 | 0xFF000000u;
    };
    unsigned x = 0;
    for (; x + 1 < width; ++x, in += Bytes, out += 4) {
        std::uint32_t v;
        std::memcpy(&v, in, 4);
        v = compose(v);
        std::memcpy(out, &v, 4);
    }
    if (x < width) {
        const unsigned char last[4] = {in[R], in[G], in[B], 255};
        std::memcpy(out, last, 4);
    }
}

using PackRowFunction = void (*)(const unsigned char*, unsigned, unsigned char*);

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step, reordered by one byte shuffle: about four times the word-by-word speed,
// and packing is what a full-size picture costs after its decode. A three-byte source is read
// 16 bytes at a time for 12 used, so the vector steps stop while two pixels are left.
template <int R, int G, int B, int Bytes>
__attribute__((target("ssse3"))) void ShufflePackRow(const unsigned char* in, unsigned width,
                                                     unsigned char* out) {
    const __m128i order = _mm_setr_epi8(R, G, B, -1, Bytes + R, Bytes + G, Bytes + B, -1,
                                        2 * Bytes + R, 2 * Bytes + G, 2 * Bytes + B, -1,
                                        3 * Bytes + R, 3 * Bytes + G, 3 * Bytes + B, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    constexpr unsigned kTail = Bytes == 3 ? 6 : 4;
    unsigned x = 0;
    for (; x + kTail <= width; x += 4, in += 4 * Bytes, out += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_or_si128(_mm_shuffle_epi8(v, order), opaque));
    }
    PackRow<R, G, B, Bytes>(in, width - x, out);
}

bool HasShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

PackRowFunction RowPacker(PixelLayout layout) {
#if defined(__x86_64__) || defined(__i386__)
    if (HasShuffle()) {
        if (layout.bytes == 4)
            return layout.r == 0 ? ShufflePackRow<0, 1, 2, 4> : ShufflePackRow<2, 1, 0, 4>;
        return layout.r == 0 ? ShufflePackRow<0, 1, 2, 3> : ShufflePackRow<2, 1, 0, 3>;
    }
#endif
    if (layout.bytes == 4) return layout.r == 0 ? PackRow<0, 1, 2, 4> : PackRow<2, 1, 0, 4>;
    return layout.r == 0 ? PackRow<0, 1, 2, 3> : PackRow<2, 1, 0, 3>;
}

// Runs work(first, last) over bands of `rows` rows, on a few threads when there are many
// pixels.
void InBands(std::size_t pixels, unsigned rows,
             const std::function<void(unsigned, unsigned)>& work) {
    PictureThreads::Shared().InBands(pixels, rows, kPixelsPerThread, kMostThreads, work);
}

}  // namespace

// On a big photo packing is the largest cost after the decoder: a few threads share it in
// bands.
void PackRows(const unsigned char* source, PixelLayout layout, unsigned width, unsigned height,
              bool flip, unsigned char* target) {
    const PackRowFunction packRow = RowPacker(layout);
    InBands(std::size_t(width) * height, height, [&](unsigned first, unsigned last) {
        for (unsigned y = first; y < last; ++y)
            packRow(source + std::size_t(flip ? height - 1 - y : y) * width * layout.bytes, width,
                    target + std::size_t(y) * width * 4);
    });
}

void CopyAlpha(const unsigned char* source, unsigned width, unsigned height, bool flip,
               unsigned char* target) {
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* in = source + std::size_t(flip ? height - 1 - y : y) * width * 4;
        unsigned char* out = target + std::size_t(y) * width * 4;
        for (unsigned x = 0; x < width; ++x) out[4 * x + 3] = in[4 * x + 3];
    }
}

namespace {

// Adds `count` source rows into per-byte sums, the first one assigned: plain loads and adds
// that the compiler turns into vector code, once per source byte.
void SumRows(const unsigned char* const* in, unsigned count, std::size_t bytes,
             std::uint32_t* __restrict sums) {
    const unsigned char* __restrict first = in[0];
    for (std::size_t i = 0; i < bytes; ++i) sums[i] = first[i];
    for (unsigned r = 1; r < count; ++r) {
        const unsigned char* __restrict row = in[r];
        for (std::size_t i = 0; i < bytes; ++i) sums[i] += row[i];
    }
}

// Rounded means by a multiply with the rounded-up reciprocal in place of a division: exact
// while a texel covers fewer pixels than there are reciprocals (a few hundred at most when a
// picture is fitted into a texture).
constexpr std::uint64_t kReciprocals = 4096;

struct Reciprocals {
    std::uint64_t of[kReciprocals] = {};
    Reciprocals() {
        for (std::uint64_t count = 1; count < kReciprocals; ++count)
            of[count] = ((std::uint64_t(1) << 32) + count - 1) / count;
    }
};

inline std::uint8_t Mean(std::uint64_t sum, std::uint64_t count, std::uint64_t reciprocal) {
    return std::uint8_t(((sum + count / 2) * reciprocal) >> 32);
}

// Texels from the column sums of one band of `rows` source rows, where no texel covers more
// than two source columns (a picture less than twice the texture's side): the second column
// is added times 0 or 1, so that there is no loop whose length the branch predictor cannot
// guess. `sums` holds one spare pixel past its end for that. 2 * rows < kReciprocals.
template <int R, int G, int B, int Bytes>
void NarrowTexelRow(const std::uint32_t* sums, const unsigned* columns, unsigned targetWidth,
                    unsigned rows, const Reciprocals& reciprocals, unsigned char* out) {
    const std::uint64_t counts[2] = {rows, 2u * rows};
    const std::uint64_t inverse[2] = {reciprocals.of[rows], reciprocals.of[2 * rows]};
    for (unsigned x = 0; x < targetWidth; ++x, out += 4) {
        const unsigned second = columns[x + 1] - columns[x] - 1;
        const std::uint32_t* pixel = sums + std::size_t(columns[x]) * Bytes;
        const std::uint64_t count = counts[second], reciprocal = inverse[second];
        out[0] = Mean(pixel[R] + second * pixel[Bytes + R], count, reciprocal);
        out[1] = Mean(pixel[G] + second * pixel[Bytes + G], count, reciprocal);
        out[2] = Mean(pixel[B] + second * pixel[Bytes + B], count, reciprocal);
        out[3] = 255;
    }
}

// Any number of columns and rows a texel.
template <int R, int G, int B, int Bytes>
void WideTexelRow(const std::uint32_t* sums, const unsigned* columns, unsigned targetWidth,
                  unsigned rows, const Reciprocals& reciprocals, unsigned char* out) {
    for (unsigned x = 0; x < targetWidth; ++x, out += 4) {
        const unsigned n = columns[x + 1] - columns[x];
        const std::uint32_t* pixel = sums + std::size_t(columns[x]) * Bytes;
        std::uint64_t r = 0, g = 0, b = 0;
        for (unsigned i = 0; i < n; ++i, pixel += Bytes) {
            r += pixel[R];
            g += pixel[G];
            b += pixel[B];
        }
        const std::uint64_t count = std::uint64_t(n) * rows;
        if (count < kReciprocals) {
            out[0] = Mean(r, count, reciprocals.of[count]);
            out[1] = Mean(g, count, reciprocals.of[count]);
            out[2] = Mean(b, count, reciprocals.of[count]);
        } else {
            out[0] = std::uint8_t((r + count / 2) / count);
            out[1] = std::uint8_t((g + count / 2) / count);
            out[2] = std::uint8_t((b + count / 2) / count);
        }
        out[3] = 255;
    }
}

using TexelRowFunction = void (*)(const std::uint32_t*, const unsigned*, unsigned, unsigned,
                                  const Reciprocals&, unsigned char*);

TexelRowFunction TexelRower(PixelLayout layout, bool narrow) {
    if (narrow) {
        if (layout.bytes == 4)
            return layout.r == 0 ? NarrowTexelRow<0, 1, 2, 4> : NarrowTexelRow<2, 1, 0, 4>;
        return layout.r == 0 ? NarrowTexelRow<0, 1, 2, 3> : NarrowTexelRow<2, 1, 0, 3>;
    }
    if (layout.bytes == 4)
        return layout.r == 0 ? WideTexelRow<0, 1, 2, 4> : WideTexelRow<2, 1, 0, 4>;
    return layout.r == 0 ? WideTexelRow<0, 1, 2, 3> : WideTexelRow<2, 1, 0, 3>;
}

}  // namespace

// Each band of source rows that makes one texture row is first summed column by column, then
// the sums of the columns that make each texel: every source byte is touched once, by code
// without branches.
void PackScaledRows(const unsigned char* source, PixelLayout layout, unsigned width,
                    unsigned height, bool flip, unsigned targetWidth, unsigned targetHeight,
                    unsigned char* target) {
    // Source columns [columns[x], columns[x + 1]) make texel x; the same for rows.
    auto spans = [](unsigned from, unsigned to) {
        std::vector<unsigned> edges(to + 1);
        for (unsigned i = 0; i <= to; ++i) edges[i] = unsigned(std::uint64_t(i) * from / to);
        return edges;
    };
    const std::vector<unsigned> columns = spans(width, targetWidth),
                                rows = spans(height, targetHeight);
    const std::size_t stride = std::size_t(width) * layout.bytes;
    const Reciprocals reciprocals;
    const TexelRowFunction narrowRow = TexelRower(layout, true),
                           wideRow = TexelRower(layout, false);
    const bool narrowColumns = width < 2 * std::uint64_t(targetWidth);
    InBands(std::size_t(width) * height, targetHeight, [&](unsigned first, unsigned last) {
        std::vector<std::uint32_t> sums(stride + std::size_t(layout.bytes), 0u);
        std::vector<const unsigned char*> band;
        for (unsigned y = first; y < last; ++y) {
            // Row y of the texture counts from the bottom; the source's row order is its own.
            const unsigned from = rows[targetHeight - 1 - y], to = rows[targetHeight - y];
            band.clear();
            for (unsigned sy = from; sy < to; ++sy)
                band.push_back(source + std::size_t(flip ? sy : height - 1 - sy) * stride);
            SumRows(band.data(), to - from, stride, sums.data());
            const TexelRowFunction texelRow =
                narrowColumns && 2 * (to - from) < kReciprocals ? narrowRow : wideRow;
            texelRow(sums.data(), columns.data(), targetWidth, to - from, reciprocals,
                     target + std::size_t(y) * targetWidth * 4);
        }
    });
}

void FitInside(unsigned width, unsigned height, unsigned largest, unsigned& usedWidth,
               unsigned& usedHeight) {
    usedWidth = width;
    usedHeight = height;
    if (width <= largest && height <= largest) return;
    const double scale = std::min(double(largest) / width, double(largest) / height);
    usedWidth = std::clamp(unsigned(width * scale), 1u, largest);
    usedHeight = std::clamp(unsigned(height * scale), 1u, largest);
}
