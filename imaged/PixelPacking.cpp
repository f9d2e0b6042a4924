#include "imaged/PixelPacking.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

static_assert(std::endian::native == std::endian::little, "texels are composed as words");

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

PackRowFunction RowPacker(PixelLayout layout) {
    if (layout.bytes == 4) return layout.r == 0 ? PackRow<0, 1, 2, 4> : PackRow<2, 1, 0, 4>;
    return layout.r == 0 ? PackRow<0, 1, 2, 3> : PackRow<2, 1, 0, 3>;
}

// Runs work(band) for every band of `rows` rows, on a few threads when there are many pixels.
template <typename Work>
void InBands(std::size_t pixels, unsigned rows, const Work& work) {
    const unsigned threads =
        pixels < (1u << 20) ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const unsigned bandRows = std::max(1u, rows / (4 * threads));
    const unsigned bands = (rows + bandRows - 1) / bandRows;
    std::atomic<unsigned> nextBand{0};
    auto run = [&] {
        for (unsigned band; (band = nextBand.fetch_add(1)) < bands;)
            work(band * bandRows, std::min(rows, (band + 1) * bandRows));
    };
    std::vector<std::thread> workers;
    try {
        for (unsigned t = 1; t < threads; ++t) workers.emplace_back(run);
    } catch (const std::system_error&) {
        // Fewer threads only take longer.
    }
    run();
    for (std::thread& worker : workers) worker.join();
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

namespace {

// Adds one source row into the per-texel sums; the layout is fixed at compile time so that
// the inner loop is plain loads and adds.
template <int R, int G, int B, int Bytes>
void SumRow(const unsigned char* in, const unsigned* columns, unsigned targetWidth,
            std::uint32_t* sum) {
    for (unsigned x = 0; x < targetWidth; ++x, sum += 3) {
        std::uint32_t r = 0, g = 0, b = 0;
        const unsigned char* pixel = in + std::size_t(columns[x]) * Bytes;
        for (unsigned n = columns[x + 1] - columns[x]; n > 0; --n, pixel += Bytes) {
            r += pixel[R];
            g += pixel[G];
            b += pixel[B];
        }
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
    }
}

using SumRowFunction = void (*)(const unsigned char*, const unsigned*, unsigned, std::uint32_t*);

SumRowFunction RowSummer(PixelLayout layout) {
    if (layout.bytes == 4) return layout.r == 0 ? SumRow<0, 1, 2, 4> : SumRow<2, 1, 0, 4>;
    return layout.r == 0 ? SumRow<0, 1, 2, 3> : SumRow<2, 1, 0, 3>;
}

}  // namespace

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
    const SumRowFunction sumRow = RowSummer(layout);
    constexpr std::uint64_t kInverses = 4096;
    std::vector<std::uint64_t> inverses(kInverses);
    for (std::uint64_t count = 1; count < kInverses; ++count)
        inverses[count] = ((std::uint64_t(1) << 32) + count - 1) / count;
    InBands(std::size_t(width) * height, targetHeight, [&](unsigned first, unsigned last) {
        std::vector<std::uint32_t> sums(std::size_t(targetWidth) * 3);
        for (unsigned y = first; y < last; ++y) {
            std::fill(sums.begin(), sums.end(), 0u);
            // Row y of the texture counts from the bottom; the source's row order is its own.
            const unsigned from = rows[targetHeight - 1 - y], to = rows[targetHeight - y];
            for (unsigned sy = from; sy < to; ++sy)
                sumRow(source + std::size_t(flip ? sy : height - 1 - sy) * stride, columns.data(),
                       targetWidth, sums.data());
            unsigned char* out = target + std::size_t(y) * targetWidth * 4;
            const std::uint32_t* sum = sums.data();
            // A multiply by the rounded-up reciprocal in place of three divisions per texel
            // is exact while a texel covers fewer than 4096 pixels (a few hundred at most
            // when a picture is fitted into a texture); beyond that, divide.
            for (unsigned x = 0; x < targetWidth; ++x, sum += 3, out += 4) {
                const std::uint64_t count =
                    std::uint64_t(columns[x + 1] - columns[x]) * (to - from);
                for (int c = 0; c < 3; ++c)
                    out[c] = std::uint8_t(count < kInverses
                                              ? ((sum[c] + count / 2) * inverses[count]) >> 32
                                              : (sum[c] + count / 2) / count);
                out[3] = 255;
            }
        }
    });
}
