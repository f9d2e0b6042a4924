// The least-squares anaglyph against pixels worked out by hand from the published matrices:
// each output channel is the left matrix's row times the left pixel plus the right matrix's
// row times the right pixel, on the 0..1 values, clamped and taken back to bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/AnaglyphMatrices.h"
#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

struct MatrixCase {
    const char* what;
    Color leftTint, rightTint;
    std::int32_t method;
    bool swap;
    Rgb left, right;  // the pictures of the left and the right source
    Rgb expected;
    bool byMatrices;
    // Each eye's part alone lies in [0, 1], so that two passes, each clamped, add up to it.
    bool partsInRange;
};

constexpr Color kRed = {1, 0, 0}, kCyan = {0, 1, 1}, kBlue = {0, 0, 1}, kGreen = {0, 1, 0},
                kMagenta = {1, 0, 1}, kAmber = {1, 1, 0};
constexpr Rgb kRedPixel = {255, 0, 0}, kBluePixel = {0, 0, 255}, kBlack = {0, 0, 0};

const MatrixCase kCases[] = {
    // 0.437 - 0.011, -0.062 + 0.377, -0.048 - 0.026: (0.426, 0.315, -0.074).
    {"red-cyan, two red eyes",
     kRed,
     kCyan,
     1,
     false,
     kRedPixel,
     kRedPixel,
     {109, 80, 0},
     true,
     false},
    // The right matrix's blue column: (-0.007, 0.009, 1.234), clamped.
    {"red-cyan, blue right eye",
     kRed,
     kCyan,
     1,
     false,
     kBlack,
     kBluePixel,
     {0, 2, 255},
     true,
     true},
    // Swapped, the left eye shows the blue picture: the left matrix's blue column
    // (0.164, -0.024, -0.017).
    {"red-cyan, swapped", kRed, kCyan, 1, true, kBlack, kBluePixel, {42, 0, 0}, true, true},
    // Blue lenses pass part of what cyan ones do: the red-cyan matrices.
    {"red-blue, two red eyes",
     kRed,
     kBlue,
     1,
     false,
     kRedPixel,
     kRedPixel,
     {109, 80, 0},
     true,
     false},
    // Left green column and right blue column: (-0.158 + 0.024, 0.668 - 0.065, -0.027 + 0.937).
    {"green-magenta",
     kGreen,
     kMagenta,
     1,
     false,
     {0, 255, 0},
     kBluePixel,
     {0, 154, 232},
     true,
     false},
    // Left red + green columns and right blue column: (1.062 - 0.205 - 0.017,
    // -0.026 + 0.908 - 0.017, -0.038 - 0.173 + 0.911) = (0.840, 0.865, 0.700).
    {"amber-blue",
     kAmber,
     kBlue,
     1,
     false,
     {255, 255, 0},
     kBluePixel,
     {214, 221, 179},
     true,
     false},
    // The masks: the left eye's red, the right eye's green and blue.
    {"masks, red-cyan", kRed, kCyan, 0, false, kRedPixel, kBluePixel, {255, 0, 255}, false, true},
    {"masks, two red eyes", kRed, kCyan, 0, false, kRedPixel, kRedPixel, {255, 0, 0}, false, true},
    // Cyan-red glasses have no matrices: the masks stay.
    {"cyan-red keeps the masks",
     kCyan,
     kRed,
     1,
     false,
     kRedPixel,
     kRedPixel,
     {255, 0, 0},
     false,
     true},
    // A value of no method is kept and drawn as the masks.
    {"method 7 draws the masks",
     kRed,
     kCyan,
     7,
     false,
     kRedPixel,
     kRedPixel,
     {255, 0, 0},
     false,
     true},
    {"method -1 draws the masks",
     kRed,
     kCyan,
     -1,
     false,
     kRedPixel,
     kRedPixel,
     {255, 0, 0},
     false,
     true},
};

struct Way {
    const char* what;
    bool onePass, mix;
};
constexpr Way kWays[] = {
    {"one pass through the shader", true, false},
    {"mixed at the texels", true, true},
    {"pass by pass", false, false},
};

class AnaglyphMatrices : public ::testing::Test {
  protected:
    static constexpr int kSize = 16;
    void SetUp() override {
        window = WindowOfSize(kSize, kSize);
        if (window == nullptr) GTEST_SKIP() << "no GL window";
        engine = MakeEngine(*window);
        engine->SetStereoType(ToInt(EnumStereoType::Anagryph));
        engine->SetFormat(ToInt(EnumFormat::Separated));
    }
    void TearDown() override {
        if (engine) engine->ReleaseGL();
    }

    testsupport::GLTestWindow* window = nullptr;
    std::unique_ptr<StereoEngine> engine;
    testsupport::TempDir dir;
};

TEST_F(AnaglyphMatrices, EveryPairGivesItsHandComputedPixels) {
    // A context without shaders (GL before 2.0) has the matrices only where the processor
    // mixes the texels, and keeps the masks elsewhere.
    const bool shaders = Inspect(*engine).HasEyeProgram();
    for (const MatrixCase& c : kCases) {
        const std::string left = Save(dir, "left.png", Solid(kSize, kSize, c.left));
        const std::string right = Save(dir, "right.png", Solid(kSize, kSize, c.right));
        ASSERT_TRUE(engine->OpenSource(0, left.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, right.c_str(), false));
        engine->SetEyeColor(0, c.leftTint.r, c.leftTint.g, c.leftTint.b);
        engine->SetEyeColor(1, c.rightTint.r, c.rightTint.g, c.rightTint.b);
        engine->SetAnaglyphMethod(c.method);
        engine->SetSwap(c.swap);
        EXPECT_EQ(engine->GetAnaglyphMethod(), c.method);
        for (const Way& way : kWays) {
            if (!way.onePass && !c.partsInRange) continue;
            SCOPED_TRACE(std::string(c.what) + ", " + way.what);
            Inspect(*engine).SetOnePassAllowed(way.onePass);
            Inspect(*engine).SetMixAllowed(way.mix);
            engine->Invalidate();
            engine->DrawFrame();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_EQ(Inspect(*engine).WereEyesMixed(), way.mix);
            if (c.byMatrices && !shaders && !way.mix) {
                EXPECT_FALSE(Inspect(*engine).WereEyesDrawnByMatrices());
                continue;
            }
            EXPECT_EQ(Inspect(*engine).WereEyesDrawnByMatrices(), c.byMatrices);
            const Frame frame(kSize, kSize);
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const auto near = Near(frame.at(x, y), c.expected, 1);
                    if (!near && wrong++ == 0)
                        ADD_FAILURE() << "first at (" << x << ", " << y << "): " << near.message();
                }
            EXPECT_EQ(wrong, 0);
        }
    }
    Inspect(*engine).SetOnePassAllowed(true);
}

// The glasses are told by the channels each eye's colour lets through.
TEST(AnaglyphPairs, TheEyeColoursPickTheMatrices) {
    const struct {
        Color left, right;
        const char* glasses;  // null: none
    } cases[] = {
        {kRed, kCyan, "red-cyan"},
        {kRed, kBlue, "red-cyan"},
        {{0.9f, 0.1f, 0.0f}, {0.0f, 0.8f, 1.0f}, "red-cyan"},
        {kGreen, kMagenta, "green-magenta"},
        {kAmber, kBlue, "amber-blue"},
        {kCyan, kRed, nullptr},
        {kRed, kRed, nullptr},
        {kRed, {0, 0, 0}, nullptr},
        {kBlue, kAmber, nullptr},
    };
    for (const auto& c : cases) {
        const Color tints[2] = {c.left, c.right};
        const DuboisPair* pair = FindDuboisPair(tints);
        if (c.glasses == nullptr) {
            EXPECT_EQ(pair, nullptr);
        } else {
            ASSERT_NE(pair, nullptr) << c.glasses;
            EXPECT_STREQ(pair->glasses, c.glasses);
            EXPECT_EQ(ChosenDuboisPair(1, tints), pair);
            EXPECT_EQ(ChosenDuboisPair(0, tints), nullptr);
        }
    }
}

}  // namespace
}  // namespace compositortest
