// Which methods compose in one pass, the pattern that pass reads, and which contexts offer it,
// without GL.
#include <gtest/gtest.h>

#include <string>

#include "engine/OnePassPlan.h"
#include "engine/OnePassSupport.h"
#include "testkit/MethodNames.h"

namespace {

using Texels = std::array<std::uint8_t, 16>;

// 2 x 2 RGBA, bottom row first: L a pixel wholly from the left eye, R from the right, and the
// Sharp3D mixes: red, blue and alpha from the left and green from the right, or the reverse.
constexpr std::array<std::uint8_t, 4> L = {255, 255, 255, 255}, R = {0, 0, 0, 0},
                                      SharpMarked = {255, 0, 255, 255},
                                      SharpUnmarked = {0, 255, 0, 0};

Texels Pattern(std::array<std::uint8_t, 4> bottomLeft, std::array<std::uint8_t, 4> bottomRight,
               std::array<std::uint8_t, 4> topLeft, std::array<std::uint8_t, 4> topRight) {
    Texels texels{};
    const std::array<std::uint8_t, 4>* order[] = {&bottomLeft, &bottomRight, &topLeft, &topRight};
    for (int texel = 0; texel < 4; ++texel)
        for (int channel = 0; channel < 4; ++channel)
            texels[texel * 4 + channel] = (*order[texel])[channel];
    return texels;
}

TEST(OnePassPlan, EveryMethodAsItsPassesDrawIt) {
    struct Case {
        std::int32_t method;
        OnePassKind kind;
        Texels pattern;
        bool mixesWithinPixel;
        unsigned evenEye = 0;
    };
    // The stencil marks even rows, columns or squares counted from the window's lower left.
    const Case cases[] = {
        {ToInt(EnumStereoType::LeftOnly), OnePassKind::None, {}, false},
        {ToInt(EnumStereoType::RightOnly), OnePassKind::None, {}, false},
        {ToInt(EnumStereoType::Anagryph), OnePassKind::Tinted, {}, false},
        {ToInt(EnumStereoType::HorizontallySplitted), OnePassKind::None, {}, false},
        {ToInt(EnumStereoType::VerticallySplitted), OnePassKind::None, {}, false},
        {ToInt(EnumStereoType::HorizontallyInterLeaved), OnePassKind::Patterned,
         Pattern(L, L, R, R), false},
        {ToInt(EnumStereoType::VerticallyInterLeaved), OnePassKind::Patterned, Pattern(L, R, L, R),
         false},
        {ToInt(EnumStereoType::Sharp3D), OnePassKind::Patterned,
         Pattern(SharpMarked, SharpUnmarked, SharpMarked, SharpUnmarked), true},
        {ToInt(EnumStereoType::QuadBuffer), OnePassKind::None, {}, false},
        {ToInt(EnumStereoType::Checkerboard), OnePassKind::Patterned, Pattern(L, R, R, L), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(compositortest::MethodName(c.method));
        const MethodPlan* plan = FindMethodPlan(c.method);
        ASSERT_NE(plan, nullptr);
        const OnePassPlan onePass = PlanOnePass(*plan);
        EXPECT_EQ(onePass.kind, c.kind);
        if (c.kind != OnePassKind::Patterned) continue;
        EXPECT_EQ(onePass.pattern, c.pattern);
        EXPECT_EQ(onePass.mixesWithinPixel, c.mixesWithinPixel);
        if (!c.mixesWithinPixel) {
            EXPECT_EQ(onePass.evenEye, c.evenEye);
        }
    }
}

TEST(OnePassPlan, PlansThePassesAloneCanDrawAreLeftToThem) {
    // Only the left eye through the marked pixels: the others keep the base colour.
    MethodPlan plan = *FindMethodPlan(ToInt(EnumStereoType::HorizontallyInterLeaved));
    plan.eyes[1].drawn = false;
    EXPECT_EQ(PlanOnePass(plan).kind, OnePassKind::None);
    plan = *FindMethodPlan(ToInt(EnumStereoType::Sharp3D));
    plan.eyes[1].passCount = 1;  // the right eye's green in the marked columns left out
    EXPECT_EQ(PlanOnePass(plan).kind, OnePassKind::None);
    // Both kinds of pixel from the left eye: no pattern to follow.
    plan = *FindMethodPlan(ToInt(EnumStereoType::VerticallyInterLeaved));
    plan.eyes[1].passes[0].stencil = StencilPass::Marked;
    plan.eyes[0].passes[0].stencil = StencilPass::Off;
    plan.eyes[1].drawn = true;
    plan.eyes[1].passCount = 0;
    EXPECT_EQ(PlanOnePass(plan).kind, OnePassKind::None);
    // The right eye first on the even pixels: the pass reads it there.
    plan = *FindMethodPlan(ToInt(EnumStereoType::HorizontallyInterLeaved));
    plan.eyes[0].passes[0].stencil = StencilPass::Unmarked;
    plan.eyes[1].passes[0].stencil = StencilPass::Marked;
    EXPECT_EQ(PlanOnePass(plan).kind, OnePassKind::Patterned);
    EXPECT_EQ(PlanOnePass(plan).evenEye, 1u);
    plan = *FindMethodPlan(ToInt(EnumStereoType::Anagryph));
    plan.eyes[1].region = EyeRegion::LowerHalf;
    EXPECT_EQ(PlanOnePass(plan).kind, OnePassKind::None);
}

TEST(OnePassPlan, TintsAddInOneStepOnlyWithoutASharedChannel) {
    struct Case {
        Color left, right;
        bool apart;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}, true},       // red and blue
        {{1, 0, 0}, {0, 1, 1}, true},       // red and cyan
        {{0, 1, 0}, {1, 0, 1}, true},       // green and magenta
        {{1, 0.8f, 0}, {0, 0, 1}, true},    // amber and blue
        {{0, 0, 0}, {0, 0, 0}, true},       // black adds nothing
        {{1, 1, 0}, {0, 1, 1}, false},      // both give green
        {{1, 1, 1}, {0.01f, 0, 0}, false},  // a trace of red on the right
    };
    for (const Case& c : cases)
        EXPECT_EQ(TintsShareNoChannel(c.left, c.right), c.apart)
            << c.left.r << " " << c.left.g << " " << c.left.b << " / " << c.right.r << " "
            << c.right.g << " " << c.right.b;
}

TEST(OnePassSupport, FromTheContextsVersionExtensionsAndUnits) {
    struct Case {
        const char* version;
        const char* extensions;
        int units;
        bool tinted, patterned, program = false;
    };
    const Case cases[] = {
        {"1.1 Mesa", "GL_ARB_multitexture", 2, false, false},
        {"1.1", "GL_ARB_texture_env_combine GL_ARB_multitexture", 2, true, false},
        {"1.2", "GL_ARB_texture_env_combine GL_ARB_texture_env_crossbar", 4, true, true},
        {"1.3", "", 2, true, false},
        {"1.3", "", 4, true, false},
        {"1.3.1 vendor", "GL_ARB_texture_env_crossbar", 3, true, true},
        {"1.4", nullptr, 3, true, true},
        {"1.4", nullptr, 2, true, false},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", 8, true, true, true},
        {"2.0", "", 4, true, true, true},
        {"2.1", "", 1, false, false, true},
        // A longer name that begins with the one asked for is another extension.
        {"1.1", "GL_ARB_texture_env_combine_more GL_EXT_other", 4, false, false},
        {"1.1", "GL_EXT_x_GL_ARB_texture_env_combine", 4, false, false},
        {nullptr, nullptr, 8, false, false},
        {"garbage", "", 8, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version ? c.version : "(null)") + " / " +
                     (c.extensions ? c.extensions : "(null)") + " / " + std::to_string(c.units));
        const OnePassSupport support = OnePassSupportOf(c.version, c.extensions, c.units);
        EXPECT_EQ(support.tinted, c.tinted);
        EXPECT_EQ(support.patterned, c.patterned);
        EXPECT_EQ(support.program, c.program);
    }
}

}  // namespace
