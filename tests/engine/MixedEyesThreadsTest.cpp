// A large anaglyph is mixed by a few kept threads in bands: every texel once, as one thread
// mixes it. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/MixedEyes.h"

namespace {

TEST(MixedEyesThreads, ABigPictureMixedInBandsIsMixedAsOneThreadMixesIt) {
    // The halves of a 4K picture in a texture one texel larger, its last row and column fill.
    const unsigned used = 3840, usedHeight = 2160;
    std::vector<std::uint32_t> picture(std::size_t(used) * usedHeight);
    std::uint32_t state = 12345;
    for (std::uint32_t& texel : picture) {
        state = state * 1664525u + 1013904223u;
        texel = state;
    }
    const MixedSource source = {picture.data(), used, usedHeight, 0xFF102030u};
    MixedEyesLayout layout;
    layout.width = used + 1;
    layout.height = usedHeight + 1;
    layout.dx = int(used / 2);
    layout.column0 = -1;
    layout.columns = used / 2 + 2;
    layout.rows = layout.height;  // the quad reads every row, the fill row included
    const Color tints[2] = {{1, 0, 0}, {0, 1, 1}};
    std::vector<std::uint32_t> out;
    for (int round = 0; round < 3; ++round) {
        MixEyes(source, source, layout, tints, nullptr, out);
        ASSERT_EQ(out.size(), std::size_t(layout.columns) * layout.rows);
        auto at = [&](int x, int y) -> std::uint32_t {
            const int w = int(layout.width), h = int(layout.height);
            x = (x % w + w) % w;
            y = (y % h + h) % h;
            return unsigned(x) < used && unsigned(y) < usedHeight
                       ? picture[std::size_t(y) * used + unsigned(x)]
                       : source.fill;
        };
        std::size_t wrong = 0;
        for (unsigned j = 0; j < layout.rows; ++j)
            for (unsigned i = 0; i < layout.columns; ++i) {
                const int x = layout.column0 + int(i), y = layout.row0 + int(j);
                const std::uint32_t a = at(x, y), b = at(x + layout.dx, y);
                const std::uint32_t alpha = std::min(255u, (a >> 24) + (b >> 24)) << 24;
                const std::uint32_t expected = (a & 0xFFu) | (b & 0xFFFF00u) | alpha;
                wrong += out[std::size_t(j) * layout.columns + i] != expected;
            }
        EXPECT_EQ(wrong, 0u) << "round " << round;
    }
}

}  // namespace
