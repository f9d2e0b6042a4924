// The anaglyph mixed at the texels, without GL: which colours it takes, and that each texel
// pairs with the one the other eye's quad reads there, round the repeating texture and into
// its fill.
#include <gtest/gtest.h>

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

TEST(MixedEyes, PairsEachTexelWithTheOtherEyesRoundTheTextureAndIntoItsFill) {
    const std::uint32_t fill = 0xFF204060;
    std::vector<std::uint32_t> picture;
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) picture.push_back(Texel(x, y));
    auto at = [&](int x, int y) -> std::uint32_t {
        x = (x % 4 + 4) % 4;
        y = (y % 3 + 3) % 3;
        return x < 3 && y < 2 ? picture[std::size_t(y) * 3 + x] : fill;
    };
    struct Case {
        const char* name;
        int dx, dy;
        Color left, right;
    };
    const Case cases[] = {
        {"side by side", 2, 0, {1, 0, 0}, {0, 1, 1}},
        {"swapped", -2, 0, {1, 0, 0}, {0, 0, 1}},
        {"above and below", 0, 1, {0, 1, 0}, {1, 0, 1}},
        {"past the far corner", 5, -4, {1, 0, 0}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Color tints[2] = {c.left, c.right};
        const MixedEyesLayout layout{4, 3, 3, 2, c.dx, c.dy};
        std::vector<std::uint32_t> out;
        MixEyes(picture.data(), fill, layout, tints, out);
        ASSERT_EQ(out.size(), 12u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t drawn = at(x, y), other = at(x + c.dx, y + c.dy);
                std::uint32_t expected = 0xFF000000;
                for (unsigned channel = 0; channel < 3; ++channel) {
                    const float l = channel == 0 ? c.left.r : channel == 1 ? c.left.g : c.left.b;
                    const std::uint32_t source = l != 0 ? drawn : other;
                    const float r = channel == 0 ? c.right.r : channel == 1 ? c.right.g : c.right.b;
                    if (l != 0 || r != 0) expected |= source & (0xFFu << (8 * channel));
                }
                EXPECT_EQ(out[std::size_t(y) * 4 + x], expected) << "texel " << x << ", " << y;
            }
    }
}

// The eyes' alphas add as the GL adds the two tinted eyes, up to opaque.
TEST(MixedEyes, AddsTheEyesAlphas) {
    const std::uint32_t picture[2] = {Texel(0, 0, 100), Texel(1, 0, 120)};
    const Color tints[2] = {{1, 0, 0}, {0, 0, 1}};
    std::vector<std::uint32_t> out;
    MixEyes(picture, 0x10000000, MixedEyesLayout{2, 1, 2, 1, 1, 0}, tints, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0] >> 24, 220u);
    EXPECT_EQ(out[1] >> 24, 220u);
    const std::uint32_t opaque[2] = {Texel(0, 0, 200), Texel(1, 0, 255)};
    MixEyes(opaque, 0, MixedEyesLayout{2, 1, 2, 1, 1, 0}, tints, out);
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
