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

}  // namespace

// On a big photo packing is the largest cost after the decoder: a few threads share it in
// bands.
void PackRows(const unsigned char* source, PixelLayout layout, unsigned width, unsigned height,
              bool flip, unsigned char* target) {
    const PackRowFunction packRow = RowPacker(layout);
    const std::size_t pixels = std::size_t(width) * height;
    const unsigned threads =
        pixels < (1u << 20) ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const unsigned bandRows = std::max(1u, height / (4 * threads));
    const unsigned bands = (height + bandRows - 1) / bandRows;
    std::atomic<unsigned> nextBand{0};
    auto work = [&] {
        for (unsigned band; (band = nextBand.fetch_add(1)) < bands;) {
            const unsigned last = std::min(height, (band + 1) * bandRows);
            for (unsigned y = band * bandRows; y < last; ++y)
                packRow(source + std::size_t(flip ? height - 1 - y : y) * width * layout.bytes,
                        width, target + std::size_t(y) * width * 4);
        }
    };
    std::vector<std::thread> workers;
    try {
        for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads only take longer.
    }
    work();
    for (std::thread& worker : workers) worker.join();
}
