// The interleaves keep to the screen's rows and columns: a white left eye and a black right
// eye drawn with the window at several places on the screen, each pixel worked out from where
// it falls on the screen (rows counted from the screen's top, as X counts them).
#include <gtest/gtest.h>

#include <string>

#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

constexpr int kSize = 16;
constexpr Rgb kWhite = {255, 255, 255}, kBlack = {0, 0, 0};

// What a method counts at a screen pixel; the left eye is where the count is even.
struct PatternRow {
    EnumStereoType method;
    bool rows, columns;
    bool channels;  // Sharp3D: red and blue from the pattern's eye, green from the other
};
constexpr PatternRow kPatterns[] = {
    {EnumStereoType::HorizontallyInterLeaved, true, false, false},
    {EnumStereoType::VerticallyInterLeaved, false, true, false},
    {EnumStereoType::Sharp3D, false, true, true},
    {EnumStereoType::Checkerboard, true, true, false},
};

struct Origin {
    int x, y;
};
// Each parity of each coordinate, negative ones too (a window partly off the screen's left or
// top edge).
constexpr Origin kOrigins[] = {{0, 0}, {0, 1}, {1, 0}, {7, 12}, {-1, -2}, {-3, 5}};

Rgb Expected(const PatternRow& p, bool leftEyeHere) {
    if (p.channels) return leftEyeHere ? Rgb{255, 0, 255} : Rgb{0, 255, 0};
    return leftEyeHere ? kWhite : kBlack;
}

class ScreenAligned : public ::testing::Test {
  protected:
    void SetUp() override {
        window = WindowOfSize(kSize, kSize);
        if (window == nullptr) GTEST_SKIP() << "no GL window";
        engine = MakeEngine(*window);
        white = Save(dir, "white.png", Solid(kSize, kSize, kWhite));
        black = Save(dir, "black.png", Solid(kSize, kSize, kBlack));
        Picture side(kSize * 2, kSize, kBlack);
        side.Fill(0, 0, kSize, kSize, kWhite);
        halves = Save(dir, "halves.png", side);
    }
    void TearDown() override {
        if (engine) {
            Inspect(*engine).SetOnePassAllowed(true);
            engine->ReleaseGL();
        }
    }

    testsupport::GLTestWindow* window = nullptr;
    std::unique_ptr<StereoEngine> engine;
    testsupport::TempDir dir;
    std::string white, black, halves;
};

TEST_F(ScreenAligned, TheLeftEyeStaysOnTheScreensEvenRowsAndColumnsWhereverTheWindowIs) {
    struct Layout {
        std::int32_t format;
        const std::string *left, *right;
    };
    const std::string none = "none";
    const Layout layouts[] = {{ToInt(EnumFormat::Separated), &white, &black},
                              {ToInt(EnumFormat::HorizontallyCombined), &halves, &none}};
    EXPECT_TRUE(engine->GetScreenAligned());  // on by default
    for (const Layout& layout : layouts) {
        ASSERT_TRUE(engine->OpenSource(0, layout.left->c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, layout.right->c_str(), false));
        engine->SetFormat(layout.format);
        for (const PatternRow& p : kPatterns) {
            engine->SetStereoType(ToInt(p.method));
            for (bool aligned : {true, false}) {
                engine->SetScreenAligned(aligned);
                for (const Origin& origin : kOrigins) {
                    engine->SetScreenOrigin(origin.x, origin.y);
                    for (bool swap : {false, true}) {
                        engine->SetSwap(swap);
                        for (bool onePass : {true, false}) {
                            SCOPED_TRACE(std::string(MethodName(ToInt(p.method))) + ", format " +
                                         std::to_string(layout.format) +
                                         (aligned ? ", aligned" : ", window's own") + ", at " +
                                         std::to_string(origin.x) + "," + std::to_string(origin.y) +
                                         (swap ? ", swapped" : "") +
                                         (onePass ? ", one pass" : ", passes"));
                            Inspect(*engine).SetOnePassAllowed(onePass);
                            engine->Invalidate();
                            engine->DrawFrame();
                            EXPECT_EQ(Inspect(*engine).WereEyesDrawnInOnePass(), onePass);
                            const Frame frame(kSize, kSize);
                            int wrong = 0;
                            for (int y = 0; y < kSize; ++y)
                                for (int x = 0; x < kSize; ++x) {
                                    // The frame's rows are from the bottom.
                                    const int column = aligned ? origin.x + x : x;
                                    const int row = aligned ? origin.y + kSize - 1 - y : y;
                                    const int count = (p.rows ? row : 0) + (p.columns ? column : 0);
                                    const bool leftEye = ((count % 2 + 2) % 2 == 0) != swap;
                                    const auto near = Near(frame.at(x, y), Expected(p, leftEye), 0);
                                    if (!near && wrong++ == 0)
                                        ADD_FAILURE() << "first at (" << x << ", " << y
                                                      << "): " << near.message();
                                }
                            EXPECT_EQ(wrong, 0);
                        }
                    }
                }
            }
        }
    }
}

// A move to a place of the same parity leaves the pattern as it is; one of the other parity
// builds it again, and the next frame is composed even where only changes are.
TEST_F(ScreenAligned, OnlyAMoveToTheOtherParityRebuildsThePattern) {
    engine->SetStereoType(ToInt(EnumStereoType::HorizontallyInterLeaved));
    engine->SetScreenOrigin(10, 10);  // the window's 16 rows end on screen row 25
    engine->DrawFrame();
    EXPECT_FALSE(Inspect(*engine).IsPatternDirty());
    engine->SetScreenOrigin(12, 30);
    EXPECT_FALSE(Inspect(*engine).IsPatternDirty());
    // The window's bottom row moves from screen row 45 to 46, and its first column to 13.
    engine->SetScreenOrigin(13, 31);
    EXPECT_TRUE(Inspect(*engine).IsPatternDirty());
    engine->DrawFrame();
    engine->SetScreenAligned(false);
    EXPECT_TRUE(Inspect(*engine).IsPatternDirty());
    engine->DrawFrame();
    engine->SetScreenOrigin(14, 32);  // not aligned: no change
    EXPECT_FALSE(Inspect(*engine).IsPatternDirty());
}

}  // namespace
}  // namespace compositortest
