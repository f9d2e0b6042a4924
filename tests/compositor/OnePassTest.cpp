// Composing both eyes in one pass gives the very frame the method's own passes give: every
// method, layout and view, with the overlay over the eyes, and the cases the one pass must
// leave to the passes.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "engine/GLStrings.h"
#include "engine/MixedEyes.h"
#include "platform/Clock.h"
#include "testkit/EngineInspection.h"
#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

// Every pixel of its own colour, so that a texel taken from a neighbour or from the other eye
// shows; the eyes run their gradients in different directions.
Picture Gradient(int width, int height, bool mirrored) {
    Picture picture(width, height, {});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int u = mirrored ? width - 1 - x : x;
            picture.at(x, y) = {std::uint8_t(u * 255 / (width - 1)),
                                std::uint8_t(y * 255 / (height - 1)),
                                std::uint8_t(mirrored ? 40 + (x + y) % 7 * 30 : 230 - u % 5 * 40)};
        }
    return picture;
}

struct Drawn {
    std::vector<std::uint8_t> rgb;  // the back buffer, rows from the bottom
    unsigned eyeQuads = 0;
    bool byProgram = false;
    bool inOnePass = false;
    bool mixed = false;
};

// Run with the interleaving shader and the mixed anaglyph allowed, and with the combiners
// alone.
class CompositorOnePass : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        window = WindowOfSize(640, 480);
        if (window == nullptr) GTEST_SKIP() << "no GL window";
        engine = MakeEngine(*window);
        Inspect(*engine).SetProgramAllowed(GetParam());
        shader = GetParam() && Inspect(*engine).HasEyeProgram();
        // The software renderer these tests run on mixes on its own; the mixing is the same
        // code on any other.
        EXPECT_TRUE(Inspect(*engine).IsMixAllowed());
        Inspect(*engine).SetMixAllowed(GetParam());
        separatedLeft = Save(dir, "left.png", Gradient(96, 72, false));
        separatedRight = Save(dir, "right.png", Gradient(96, 72, true));
        Picture side(192, 72, {});
        const Picture left = Gradient(96, 72, false), right = Gradient(96, 72, true);
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 96; ++x) {
                side.at(x, y) = left.at(x, y);
                side.at(96 + x, y) = right.at(x, y);
            }
        sideBySide = Save(dir, "side.png", side);
    }
    void TearDown() override {
        if (engine) {
            Inspect(*engine).SetOnePassAllowed(true);
            engine->ReleaseGL();
        }
        if (window != nullptr) ResizeWindow(*window, 640, 480);
    }

    void Open(std::int32_t format) {
        const bool separated = format == EnumFormat::Separated;
        ASSERT_TRUE(engine->OpenSource(0, (separated ? separatedLeft : sideBySide).c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, separated ? separatedRight.c_str() : "none", false));
        engine->SetFormat(format);
    }

    Drawn Draw(bool onePass) {
        Inspect(*engine).SetOnePassAllowed(onePass);
        engine->Invalidate();
        engine->DrawFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Drawn drawn;
        drawn.eyeQuads = Inspect(*engine).GetEyeQuads();
        drawn.byProgram = Inspect(*engine).WereEyesDrawnByProgram();
        drawn.inOnePass = Inspect(*engine).WereEyesDrawnInOnePass();
        drawn.mixed = Inspect(*engine).WereEyesMixed();
        const int w = window->width(), h = window->height();
        drawn.rgb.resize(std::size_t(w) * h * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, drawn.rgb.data());
        return drawn;
    }

    // Every channel of every pixel within a step of rounding; the count and the first one.
    void ExpectSamePixels(const Drawn& one, const Drawn& passes) const {
        ASSERT_EQ(one.rgb.size(), passes.rgb.size());
        int differing = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < one.rgb.size(); ++i) {
            if (std::abs(one.rgb[i] - passes.rgb[i]) <= 1) continue;
            if (differing++ == 0) first = i / 3;
        }
        const int w = window->width();
        EXPECT_EQ(differing, 0) << "first at pixel " << first % w << ", " << first / w
                                << ": one pass " << int(one.rgb[first * 3]) << ","
                                << int(one.rgb[first * 3 + 1]) << "," << int(one.rgb[first * 3 + 2])
                                << ", passes " << int(passes.rgb[first * 3]) << ","
                                << int(passes.rgb[first * 3 + 1]) << ","
                                << int(passes.rgb[first * 3 + 2]);
    }

    // Draws pass by pass, then in one pass where it may; the frames must agree pixel for
    // pixel. Returns how the one-pass frame drew the eyes.
    Drawn ExpectSameFrame() {
        const Drawn passes = Draw(false);
        Drawn one = Draw(true);
        EXPECT_GE(passes.eyeQuads, 1u);
        EXPECT_FALSE(passes.byProgram);
        EXPECT_FALSE(passes.inOnePass);
        EXPECT_FALSE(passes.mixed);
        ExpectSamePixels(one, passes);
        return one;
    }

    bool shader = false;  // the interleaving shader is made and allowed; mixing is allowed
    // The clock stands still, so that the panel's frame rate is the same in both frames.
    platform::ScopedTestClock clock{100000};
    testsupport::GLTestWindow* window = nullptr;
    std::unique_ptr<StereoEngine> engine;
    testsupport::TempDir dir;
    std::string separatedLeft, separatedRight, sideBySide;
};

bool OnePassMethod(std::int32_t method) {
    return method == EnumStereoType::Anagryph ||
           method == EnumStereoType::HorizontallyInterLeaved ||
           method == EnumStereoType::VerticallyInterLeaved || method == EnumStereoType::Sharp3D ||
           method == EnumStereoType::Checkerboard;
}

// The anaglyph of the two halves of one picture, or of two pictures of one size, is mixed at
// the texels.
bool Mixed(std::int32_t method) {
    return method == EnumStereoType::Anagryph;
}

// Whole rows, columns or squares of the two halves of one picture: the shader reads one texel
// a pixel.
bool ByProgram(std::int32_t method, std::int32_t format) {
    return (method == EnumStereoType::HorizontallyInterLeaved ||
            method == EnumStereoType::VerticallyInterLeaved ||
            method == EnumStereoType::Checkerboard) &&
           format != EnumFormat::Separated;
}

TEST_P(CompositorOnePass, EveryMethodAndLayoutGivesThePassesFrame) {
    const std::int32_t formats[] = {ToInt(EnumFormat::Separated),
                                    ToInt(EnumFormat::HorizontallyCombined),
                                    ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
                                    ToInt(EnumFormat::VerticallyCombined)};
    for (std::int32_t format : formats) {
        Open(format);
        for (bool swap : {false, true}) {
            engine->SetSwap(swap);
            // The other methods never reach the one pass; LeftOnly stands for them.
            for (std::int32_t method :
                 {ToInt(EnumStereoType::LeftOnly), ToInt(EnumStereoType::Anagryph),
                  ToInt(EnumStereoType::HorizontallyInterLeaved),
                  ToInt(EnumStereoType::VerticallyInterLeaved), ToInt(EnumStereoType::Sharp3D),
                  ToInt(EnumStereoType::Checkerboard)}) {
                SCOPED_TRACE(std::string(MethodName(method)) + ", format " +
                             std::to_string(format) + (swap ? ", swapped" : ""));
                engine->SetStereoType(method);
                const Drawn one = ExpectSameFrame();
                EXPECT_EQ(one.inOnePass, OnePassMethod(method));
                if (OnePassMethod(method)) {
                    EXPECT_EQ(one.eyeQuads, 1u);
                }
                EXPECT_EQ(one.byProgram, shader && ByProgram(method, format));
                EXPECT_EQ(one.mixed, GetParam() && Mixed(method));
            }
        }
    }
}

// Separated pictures take the combiners, combined ones the shader: with the shader allowed,
// this covers both, and the combiners alone would only repeat the separated half.
TEST_P(CompositorOnePass, ViewsAndOverlayGiveThePassesFrame) {
    if (!GetParam()) GTEST_SKIP() << "covered with the shader allowed";
    struct Case {
        const char* name;
        int width, height;
        float zoom, panX, panY, offset;
        bool keepAspect, statistics;
        Color leftTint, rightTint;
        bool onePass;  // for every method that can have one
    };
    constexpr Color kRed = {1, 0, 0}, kBlue = {0, 0, 1}, kCyan = {0, 1, 1};
    const Case cases[] = {
        {"as loaded", 640, 480, 1, 0, 0, 0, true, false, kRed, kBlue, true},
        {"zoomed and panned", 640, 480, 1.7f, 0.3f, -0.2f, 0, true, false, kRed, kBlue, true},
        {"zoomed out in an odd window", 801, 601, 0.6f, 0, 0.1f, 0, true, false, kRed, kBlue, true},
        {"statistics over the eyes", 640, 480, 1, 0, 0, 0, true, true, kRed, kBlue, true},
        {"red and cyan", 640, 480, 1, 0, 0, 0, true, false, kRed, kCyan, true},
        // Colours that scale a channel would be rounded before the filtering: not mixed.
        {"dimmed colours",
         640,
         480,
         1.3f,
         0,
         0,
         0,
         true,
         false,
         {0.6f, 0, 0},
         {0, 0.35f, 0.8f},
         true},
        // The eyes cover different quads: the bands that only one eye covers must keep what
        // the passes give them.
        {"offset", 640, 480, 1, 0, 0, 0.05f, true, false, kRed, kBlue, true},
        {"offset, zoomed", 640, 480, 1.5f, 0.1f, 0, -0.1f, true, true, kRed, kBlue, true},
        {"offset, odd window", 643, 481, 1, 0, 0, 0.0123f, false, false, kRed, kCyan, true},
        {"offset past each other", 640, 480, 1, 0, 0, 1.5f, true, false, kRed, kBlue, false},
    };
    for (const Case& c : cases) {
        ResizeWindow(*window, c.width, c.height);
        engine->Resize(c.width, c.height);
        engine->SetZoom(c.zoom);
        engine->SetPanX(c.panX);
        engine->SetPanY(c.panY);
        engine->SetOffset(c.offset);
        engine->SetKeepAspectRatio(c.keepAspect);
        engine->SetStatistics(c.statistics);
        engine->SetEyeColor(0, c.leftTint.r, c.leftTint.g, c.leftTint.b);
        engine->SetEyeColor(1, c.rightTint.r, c.rightTint.g, c.rightTint.b);
        const Color tints[2] = {c.leftTint, c.rightTint};
        for (std::int32_t format :
             {ToInt(EnumFormat::Separated), ToInt(EnumFormat::HorizontallyCombined)}) {
            Open(format);
            for (std::int32_t method :
                 {ToInt(EnumStereoType::Anagryph), ToInt(EnumStereoType::HorizontallyInterLeaved),
                  ToInt(EnumStereoType::VerticallyInterLeaved), ToInt(EnumStereoType::Sharp3D)}) {
                SCOPED_TRACE(std::string(c.name) + ", " + MethodName(method) + ", format " +
                             std::to_string(format));
                engine->SetStereoType(method);
                const Drawn one = ExpectSameFrame();
                EXPECT_EQ(one.inOnePass, c.onePass && OnePassMethod(method));
                EXPECT_EQ(one.byProgram, c.onePass && shader && ByProgram(method, format));
                // An offset moves the eyes by a fraction of a texel here.
                EXPECT_EQ(one.mixed,
                          c.onePass && c.offset == 0 && MixableTints(tints) && Mixed(method));
            }
        }
    }
}

// The mixed eyes are kept through other methods and fades, so that coming back to the
// anaglyph costs no mixing, and let go when the picture changes.
TEST_P(CompositorOnePass, KeepsTheMixedEyesUntilThePictureChanges) {
    if (!GetParam()) GTEST_SKIP() << "mixing is off";
    Open(ToInt(EnumFormat::HorizontallyCombined));
    engine->SetStereoType(ToInt(EnumStereoType::Anagryph));
    EXPECT_TRUE(Draw(true).mixed);
    const unsigned readBacks = Inspect(*engine).GetMixedReadBacks();
    engine->SetTransition(true);
    Inspect(*engine).SetTransitionLevel(0.5f);
    EXPECT_FALSE(Draw(true).mixed);
    Inspect(*engine).SetTransitionLevel(0.0f);
    engine->SetTransition(false);
    for (std::int32_t method :
         {ToInt(EnumStereoType::LeftOnly), ToInt(EnumStereoType::HorizontallyInterLeaved)}) {
        engine->SetStereoType(method);
        Draw(true);
        EXPECT_TRUE(Inspect(*engine).HoldsMixedEyes()) << MethodName(method);
        engine->SetStereoType(ToInt(EnumStereoType::Anagryph));
        EXPECT_TRUE(Draw(true).mixed);
    }
    EXPECT_EQ(Inspect(*engine).GetMixedReadBacks(), readBacks);
    Open(ToInt(EnumFormat::Separated));
    EXPECT_FALSE(Inspect(*engine).HoldsMixedEyes());
    EXPECT_TRUE(Draw(true).mixed);
    EXPECT_EQ(Inspect(*engine).GetMixedReadBacks(), readBacks + 2);
}

// A picture whose texture is over the limit keeps to reading both eyes, with the same pixels.
TEST_P(CompositorOnePass, LeavesPicturesOverTheLimitToTheCombiners) {
    if (!GetParam()) GTEST_SKIP() << "mixing is off";
    Open(ToInt(EnumFormat::HorizontallyCombined));
    engine->SetStereoType(ToInt(EnumStereoType::Anagryph));
    const std::size_t texels =
        std::size_t(Inspect(*engine).GetTextureWidth(0)) * Inspect(*engine).GetTextureHeight(0);
    Inspect(*engine).SetMixedTexelLimit(texels);
    EXPECT_TRUE(ExpectSameFrame().mixed);
    Inspect(*engine).SetMixedTexelLimit(texels - 1);
    const Drawn drawn = ExpectSameFrame();
    EXPECT_FALSE(drawn.mixed);
    EXPECT_TRUE(drawn.inOnePass);
    Inspect(*engine).SetMixedTexelLimit(std::size_t(4096) * 4096);
}

// The cases where the one pass would not give the passes' pixels are left to the passes.
TEST_P(CompositorOnePass, LeavesToThePassesWhatItCannotGiveExactly) {
    Open(ToInt(EnumFormat::Separated));
    struct Case {
        const char* name;
        std::int32_t method;
        Color leftTint, rightTint;
        bool fading, rightEyeMissing;
        unsigned passQuads;
        bool otherProportions = false;
    };
    const Case cases[] = {
        {"tints sharing green",
         ToInt(EnumStereoType::Anagryph),
         {1, 1, 0},
         {0, 1, 1},
         false,
         false,
         2},
        {"a fade, anaglyph", ToInt(EnumStereoType::Anagryph), {1, 0, 0}, {0, 0, 1}, true, false, 2},
        {"a fade, rows",
         ToInt(EnumStereoType::HorizontallyInterLeaved),
         {1, 0, 0},
         {0, 0, 1},
         true,
         false,
         2},
        {"a fade, Sharp3D", ToInt(EnumStereoType::Sharp3D), {1, 0, 0}, {0, 0, 1}, true, false, 4},
        {"right eye missing",
         ToInt(EnumStereoType::VerticallyInterLeaved),
         {1, 0, 0},
         {0, 0, 1},
         false,
         true,
         1},
        {"right eye missing, anaglyph",
         ToInt(EnumStereoType::Anagryph),
         {1, 0, 0},
         {0, 0, 1},
         false,
         true,
         1},
        {"pictures of other heights",
         ToInt(EnumStereoType::Anagryph),
         {1, 0, 0},
         {0, 0, 1},
         false,
         false,
         2,
         true},
        {"pictures of other heights, columns",
         ToInt(EnumStereoType::VerticallyInterLeaved),
         {1, 0, 0},
         {0, 0, 1},
         false,
         false,
         2,
         true},
    };
    const std::string wide = Save(dir, "wide.png", Gradient(96, 40, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wider left picture is fitted by width: the right one's quad is of another height.
        ASSERT_TRUE(
            engine->OpenSource(0, (c.otherProportions ? wide : separatedLeft).c_str(), false));
        ASSERT_TRUE(
            engine->OpenSource(1, c.rightEyeMissing ? "none" : separatedRight.c_str(), false));
        engine->SetEyeColor(0, c.leftTint.r, c.leftTint.g, c.leftTint.b);
        engine->SetEyeColor(1, c.rightTint.r, c.rightTint.g, c.rightTint.b);
        engine->SetStereoType(c.method);
        engine->SetTransition(c.fading);
        // A fade draws over what the frame before left, the same for both.
        Inspect(*engine).SetTransitionLevel(0.0f);
        Draw(false);
        Inspect(*engine).SetTransitionLevel(c.fading ? 0.5f : 0.0f);
        const Drawn passes = Draw(false);
        Inspect(*engine).SetTransitionLevel(0.0f);
        Draw(false);
        Inspect(*engine).SetTransitionLevel(c.fading ? 0.5f : 0.0f);
        const Drawn one = Draw(true);
        EXPECT_EQ(passes.eyeQuads, c.passQuads);
        EXPECT_EQ(one.eyeQuads, c.passQuads);
        EXPECT_FALSE(one.byProgram);
        EXPECT_FALSE(one.inOnePass);
        ExpectSamePixels(one, passes);
    }
}

// The overlay and the uploads use unit 0 alone and expect it to modulate, with fixed-function
// fragments.
TEST_P(CompositorOnePass, LeavesUnitZeroActiveAndTheOthersOff) {
    struct Case {
        std::int32_t method, format;
    };
    const Case cases[] = {
        {ToInt(EnumStereoType::Anagryph), ToInt(EnumFormat::Separated)},
        {ToInt(EnumStereoType::HorizontallyInterLeaved), ToInt(EnumFormat::Separated)},
        {ToInt(EnumStereoType::Sharp3D), ToInt(EnumFormat::Separated)},
        {ToInt(EnumStereoType::VerticallyInterLeaved), ToInt(EnumFormat::HorizontallyCombined)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(MethodName(c.method)) + ", format " + std::to_string(c.format));
        Open(c.format);
        engine->SetStereoType(c.method);
        ASSERT_EQ(Draw(true).eyeQuads, 1u);
        GLint value = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        EXPECT_EQ(value, 0);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE0);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE2}) {
            glActiveTexture(unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit - GL_TEXTURE0;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << unit - GL_TEXTURE0;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T)) << unit - GL_TEXTURE0;
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
            EXPECT_EQ(value, GL_MODULATE) << unit - GL_TEXTURE0;
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

// A context of GL 2.0 or later takes the shader; one that reports less (as Mesa does without
// some extensions) keeps to the combiners.
TEST_P(CompositorOnePass, MakesTheShaderWhereTheContextOffersIt) {
    const bool offered =
        GLVersionAtLeast(reinterpret_cast<const char*>(glGetString(GL_VERSION)), 2, 0);
    EXPECT_EQ(Inspect(*engine).HasEyeProgram(), offered)
        << reinterpret_cast<const char*>(glGetString(GL_VERSION));
}

// Compiling the program is part of a start's wait, so a new context makes it only when an
// interleave of a combined picture first draws through it.
TEST_P(CompositorOnePass, MakesTheShaderOnlyWhenAFrameNeedsIt) {
    engine->ReleaseGL();
    engine->InitGL();
    EXPECT_FALSE(Inspect(*engine).HasMadeEyeProgram());
    Open(ToInt(EnumFormat::HorizontallyCombined));
    for (std::int32_t method : {ToInt(EnumStereoType::LeftOnly), ToInt(EnumStereoType::Anagryph),
                                ToInt(EnumStereoType::Sharp3D)}) {
        engine->SetStereoType(method);
        Draw(true);
        EXPECT_FALSE(Inspect(*engine).HasMadeEyeProgram()) << MethodName(method);
    }
    Open(ToInt(EnumFormat::Separated));
    engine->SetStereoType(ToInt(EnumStereoType::HorizontallyInterLeaved));
    Draw(true);
    EXPECT_FALSE(Inspect(*engine).HasMadeEyeProgram());
    Open(ToInt(EnumFormat::HorizontallyCombined));
    const Drawn drawn = Draw(true);
    EXPECT_EQ(Inspect(*engine).HasMadeEyeProgram(), shader);
    EXPECT_EQ(drawn.byProgram, shader);
}

// A white left eye and a black right eye: every pixel of the window alternates with the parity
// of x + y, white where it is even (odd when swapped), in one pass and pass by pass, from two
// pictures and from the halves of one.
TEST_P(CompositorOnePass, CheckerboardAlternatesByPixel) {
    constexpr int kSize = 64;
    constexpr Rgb kWhite = {255, 255, 255}, kBlack = {0, 0, 0};
    const std::string white = Save(dir, "white.png", Solid(kSize, kSize, kWhite));
    const std::string black = Save(dir, "black.png", Solid(kSize, kSize, kBlack));
    Picture side(kSize * 2, kSize, kBlack);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) side.at(x, y) = kWhite;
    const std::string halves = Save(dir, "halves.png", side);
    struct Layout {
        std::int32_t format;
        std::string left, right;
    };
    const Layout layouts[] = {{ToInt(EnumFormat::Separated), white, black},
                              {ToInt(EnumFormat::HorizontallyCombined), halves, "none"}};
    ResizeWindow(*window, kSize, kSize);
    engine->Resize(kSize, kSize);
    engine->SetStereoType(ToInt(EnumStereoType::Checkerboard));
    for (const Layout& layout : layouts) {
        ASSERT_TRUE(engine->OpenSource(0, layout.left.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, layout.right.c_str(), false));
        engine->SetFormat(layout.format);
        for (bool swap : {false, true}) {
            engine->SetSwap(swap);
            for (bool onePass : {true, false}) {
                SCOPED_TRACE("format " + std::to_string(layout.format) + (swap ? ", swapped" : "") +
                             (onePass ? ", one pass" : ", passes"));
                const Drawn drawn = Draw(onePass);
                EXPECT_EQ(drawn.inOnePass, onePass);
                EXPECT_EQ(drawn.byProgram,
                          onePass && shader && layout.format != EnumFormat::Separated);
                int wrong = 0;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x) {
                        const bool leftEye = (x + y) % 2 == (swap ? 1 : 0);
                        const std::uint8_t want = leftEye ? 255 : 0;
                        const std::uint8_t* rgb = &drawn.rgb[(std::size_t(y) * kSize + x) * 3];
                        if (rgb[0] != want || rgb[1] != want || rgb[2] != want) {
                            if (wrong++ == 0)
                                ADD_FAILURE()
                                    << "first at (" << x << ", " << y << "): " << int(rgb[0]) << ","
                                    << int(rgb[1]) << "," << int(rgb[2]);
                        }
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CompositorOnePass, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ShaderAllowed" : "CombinersOnly";
                         });

}  // namespace
}  // namespace compositortest
