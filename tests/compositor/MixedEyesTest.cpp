// The anaglyph mixed at the texels, without GL: which colours it takes, and that each texel
// pairs with the one the other eye's quad reads there, round the repeating texture and into
// its fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GLStrings.h"
#include "engine/MixedEyes.h"

namespace {

TEST(MixedEyes, TakesOnlyColoursOfWholeChannelsThatShareNone) {
    struct Case {
        Color left, right;
        bool mixable;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}, true},      // red and cyan
        {{1, 0, 0}, {0, 0, 1}, true},      // red and blue
        {{0, 1, 0}, {1, 0, 1}, true},      // green and magenta
        {{1, 0, 0}, {0, 0, 0}, true},      // an eye that shows nothing
        {{1, 1, 0}, {0, 1, 1}, false},     // green from both
        {{0.5f, 0, 0}, {0, 1, 1}, false},  // a scaled channel rounds before the filtering
        {{1, 0, 0}, {0, 0.99f, 1}, false},
    };
    for (const Case& c : cases) {
        const Color tints[2] = {c.left, c.right};
        EXPECT_EQ(MixableTints(tints), c.mixable)
            << c.left.r << "," << c.left.g << "," << c.left.b << " / " << c.right.r << ","
            << c.right.g << "," << c.right.b;
    }
}

// A 4 x 3 texture holding a 3 x 2 picture; every texel its own, as R = 10 x + 1, G = 10 y + 1,
// B = 100 + x + 4 y.
std::uint32_t Texel(unsigned x, unsigned y, std::uint32_t alpha = 255) {
    return (10 * x + 1) | (10 * y + 1) << 8 | (100 + x + 4 * y) << 16 | alpha << 24;
}

MixedEyesLayout Layout(int dx, int dy, int column0 = 0, int row0 = 0, unsigned columns = 4,
                       unsigned rows = 3) {
    MixedEyesLayout layout;
    layout.width = 4;
    layout.height = 3;
    layout.dx = dx;
    layout.dy = dy;
    layout.column0 = column0;
    layout.row0 = row0;
    layout.columns = columns;
    layout.rows = rows;
    return layout;
}

TEST(MixedEyes, PairsEachTexelWithTheOtherEyesRoundTheTextureAndIntoItsFill) {
    // One picture, its halves the eyes; and a second picture of another size in a texture of
    // the same size, for two pictures, one for each eye.
    const std::uint32_t fill = 0xFF204060, secondFill = 0xFF102030;
    std::vector<std::uint32_t> picture, second;
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) picture.push_back(Texel(x, y));
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 2; ++x) second.push_back(Texel(x + 5, y + 7));
    const MixedSource one = {picture.data(), 3, 2, fill}, two = {second.data(), 2, 3, secondFill};
    auto at = [&](const MixedSource& source, int x, int y) -> std::uint32_t {
        x = (x % 4 + 4) % 4;
        y = (y % 3 + 3) % 3;
        return unsigned(x) < source.usedWidth && unsigned(y) < source.usedHeight
                   ? source.texels[std::size_t(y) * source.usedWidth + x]
                   : source.fill;
    };
    struct Case {
        const char* name;
        MixedEyesLayout layout;
        Color left, right;
        bool twoPictures = false;
    };
    const Case cases[] = {
        {"side by side", Layout(2, 0), {1, 0, 0}, {0, 1, 1}},
        {"swapped", Layout(-2, 0), {1, 0, 0}, {0, 0, 1}},
        {"above and below", Layout(0, 1), {0, 1, 0}, {1, 0, 1}},
        {"past the far corner", Layout(5, -4), {1, 0, 0}, {0, 1, 1}},
        // The part one eye's quad reads, from the texel before the first.
        {"a part from before the first texel", Layout(2, 0, -1, -1, 3, 2), {1, 0, 0}, {0, 1, 1}},
        {"a part inside", Layout(-1, 1, 1, 0, 2, 1), {0, 0, 1}, {1, 1, 0}},
        {"two pictures", Layout(0, 0), {1, 0, 0}, {0, 1, 1}, true},
        {"two pictures, a part", Layout(0, 0, -1, 1, 2, 3), {0, 0, 1}, {1, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Color tints[2] = {c.left, c.right};
        const MixedEyesLayout& layout = c.layout;
        std::vector<std::uint32_t> out;
        const MixedSource& otherSource = c.twoPictures ? two : one;
        MixEyes(one, otherSource, layout, tints, nullptr, out);
        ASSERT_EQ(out.size(), std::size_t(layout.columns) * layout.rows);
        for (unsigned j = 0; j < layout.rows; ++j)
            for (unsigned i = 0; i < layout.columns; ++i) {
                const int x = layout.column0 + int(i), y = layout.row0 + int(j);
                const std::uint32_t drawn = at(one, x, y),
                                    other = at(otherSource, x + layout.dx, y + layout.dy);
                std::uint32_t expected = 0xFF000000;
                const float left[3] = {c.left.r, c.left.g, c.left.b},
                            right[3] = {c.right.r, c.right.g, c.right.b};
                for (unsigned channel = 0; channel < 3; ++channel) {
                    const std::uint32_t mask = 0xFFu << (8 * channel);
                    if (left[channel] != 0) expected |= drawn & mask;
                    if (right[channel] != 0) expected |= other & mask;
                }
                EXPECT_EQ(out[std::size_t(j) * layout.columns + i], expected)
                    << "texel " << x << ", " << y;
            }
    }
}

// Every texel of the part lands once, where it belongs, wherever the part wraps.
TEST(MixedEyes, PiecesPutThePartWhereItWrapsInTheTexture) {
    const MixedEyesLayout layouts[] = {Layout(0, 0), Layout(0, 0, -1, -1, 3, 2),
                                       Layout(0, 0, 2, 2, 4, 2), Layout(0, 0, 1, 0, 2, 3)};
    for (const MixedEyesLayout& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.column0) + ", " + std::to_string(layout.row0) + ", " +
                     std::to_string(layout.columns) + " x " + std::to_string(layout.rows));
        int landed[3][4] = {};
        for (const MixedPiece& p : MixedPieces(layout)) {
            ASSERT_LE(p.x + p.width, 4u);
            ASSERT_LE(p.y + p.height, 3u);
            for (unsigned j = 0; j < p.height; ++j)
                for (unsigned i = 0; i < p.width; ++i) {
                    // The texel of `out` that goes here is the one mixed for this place.
                    const int x = layout.column0 + int(p.fromColumn + i),
                              y = layout.row0 + int(p.fromRow + j);
                    EXPECT_EQ((x % 4 + 4) % 4, int(p.x + i));
                    EXPECT_EQ((y % 3 + 3) % 3, int(p.y + j));
                    ++landed[p.y + j][p.x + i];
                }
        }
        int total = 0;
        for (const auto& row : landed)
            for (int count : row) {
                EXPECT_LE(count, 1);
                total += count;
            }
        EXPECT_EQ(total, int(layout.columns * layout.rows));
    }
}

// The eyes' alphas add as the GL adds the two tinted eyes, up to opaque.
TEST(MixedEyes, AddsTheEyesAlphas) {
    MixedEyesLayout layout;
    layout.width = layout.columns = 2;
    layout.height = layout.rows = 1;
    layout.dx = 1;
    const std::uint32_t picture[2] = {Texel(0, 0, 100), Texel(1, 0, 120)};
    const Color tints[2] = {{1, 0, 0}, {0, 0, 1}};
    std::vector<std::uint32_t> out;
    const MixedSource translucent = {picture, 2, 1, 0x10000000};
    MixEyes(translucent, translucent, layout, tints, nullptr, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0] >> 24, 220u);
    EXPECT_EQ(out[1] >> 24, 220u);
    const std::uint32_t opaque[2] = {Texel(0, 0, 200), Texel(1, 0, 255)};
    const MixedSource source = {opaque, 2, 1, 0};
    MixEyes(source, source, layout, tints, nullptr, out);
    EXPECT_EQ(out[0] >> 24, 255u);
}

TEST(MixedEyes, SoftwareRenderersAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLRendererIsSoftware(c.renderer), c.software)
            << (c.renderer != nullptr ? c.renderer : "null");
}

}  // namespace
