// The play control with a real movie: drawn in its band, worked by the mouse.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Clock.h"
#include "testkit/EngineInspection.h"
#include "tests/overlay/OverlayScene.h"

namespace {

using overlaytest::Scene;
using testsupport::Picture;

// Checks the movie play control by comparing drawn frames, sending mouse input and reading the
// engine's state back. One test movie is made for the whole suite, and each test opens it in a
// Scene of its own. Opening leaves the movie paused at 0, so two frames drawn around a change of
// control mode differ by the control and not by movie progress. Tests skip when the movie has no
// path or does not open.
class MovieControl : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<testsupport::TempDir>();
        movie = overlaytest::MakeTestMovie(*folder);
    }
    static void TearDownTestSuite() { folder.reset(); }

    // Opens the movie paused at 0 and draws one frame; false when this build cannot.
    static bool Open(Scene& scene) {
        if (movie.empty() || !scene.engine.OpenSource(0, movie.c_str(), false)) return false;
        scene.engine.Pause();
        scene.engine.SetPosition(0.0);
        scene.Draw();
        return true;
    }

    // Rows where two frames differ, as first and last (from the top); -1 when none.
    static std::pair<int, int> DifferingRows(const Picture& a, const Picture& b, int left = 0,
                                             int right = -1) {
        // The column range is half-open, and a negative right edge means the full width. The
        // bounds come from a alone, so b must be at least as large.
        if (right < 0) right = a.width;
        int first = -1, last = -1;
        for (int y = 0; y < a.height; ++y)
            for (int x = left; x < right; ++x)
                if (!(a.at(x, y) == b.at(x, y))) {
                    // Rows run downwards, so the first mismatch fixes first while last keeps
                    // moving: differences in rows 210 and 236 give {210, 236}.
                    if (first < 0) first = y;
                    last = y;
                }
        return {first, last};
    }

    static inline std::unique_ptr<testsupport::TempDir> folder;
    static inline std::string movie;
};

// A macro, because ASSERT_TRUE and GTEST_SKIP return from the function they stand in; inside a
// helper they would leave the helper and the test would run on.
#define OPEN_OR_SKIP(scene)    \
    ASSERT_TRUE((scene).ok()); \
    if (!Open(scene)) GTEST_SKIP() << "this build cannot open movies yet"

TEST_F(MovieControl, BandCoversTheBottom32Rows) {
    Scene scene(320, 240);
    OPEN_OR_SKIP(scene);
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    const Picture hidden = scene.Draw();
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Show));
    const Picture shown = scene.Draw();
    // The artwork's cells may keep a thin transparent margin at their top and bottom.
    auto [first, last] = DifferingRows(hidden, shown);
    // The band is rows 208 to 239. The first changed row may be 208 to 212 and the last 235 to
    // 239, which leaves room for the transparent margins.
    EXPECT_GE(first, 240 - 32) << "nothing drawn above the band";
    EXPECT_LE(first, 240 - 28);
    EXPECT_GE(last, 239 - 4);
    EXPECT_LE(last, 239);
    EXPECT_EQ(Inspect(scene.engine).GetKnobPosition(), 54);
}

TEST_F(MovieControl, AutoAppearsOnlyWithThePointer) {
    platform::ScopedTestClock clock(100000);
    Scene scene(320, 240);
    OPEN_OR_SKIP(scene);
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    const Picture hidden = scene.Draw();
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Auto));
    clock.Advance(20);
    EXPECT_EQ(DifferingRows(hidden, scene.Draw()).first, -1) << "invisible at alpha 0";
    // Row 230 is inside the band and no button is held, so hovering alone must bring the control
    // up once the clock has moved on.
    scene.engine.MouseMove(150, 230, false);
    clock.Advance(200);
    const int first = DifferingRows(hidden, scene.Draw()).first;
    EXPECT_GE(first, 240 - 32);
    EXPECT_LE(first, 240 - 28);
}

TEST_F(MovieControl, EachSplitHalfHasItsOwnControl) {
    Scene scene(640, 240);
    ASSERT_TRUE(scene.ok());
    // The split is set before Open, which already draws a frame, so OPEN_OR_SKIP is written out
    // here around this call.
    scene.engine.SetStereoType(ToInt(EnumStereoType::HorizontallySplitted));
    if (!Open(scene)) GTEST_SKIP() << "this build cannot open movies yet";
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    const Picture hidden = scene.Draw();
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Show));
    const Picture shown = scene.Draw();
    for (int left : {0, 320}) {
        // Each half is 320 wide and starts its own control, so columns 0 to 31 and 320 to 351 are
        // compared separately.
        const int first = DifferingRows(hidden, shown, left, left + 32).first;
        EXPECT_GE(first, 240 - 32) << "play button of the eye at x " << left;
        EXPECT_LE(first, 240 - 28) << "play button of the eye at x " << left;
    }
}

TEST_F(MovieControl, WithoutArtworkTheControlIsPlainWhite) {
    // Declared before the scene, so the folder outlives the engine that was given its path.
    testsupport::TempDir empty;
    Scene scene(320, 240, empty.path().c_str());
    OPEN_OR_SKIP(scene);
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Show));
    const Picture frame = scene.Draw();
    EXPECT_EQ(frame.at(16, 224), (testsupport::Rgb{255, 255, 255}));
    EXPECT_EQ(frame.at(100, 224), (testsupport::Rgb{255, 255, 255}));
}

TEST_F(MovieControl, ClickOnPlayPausesAndPlays) {
    Scene scene(320, 240);
    OPEN_OR_SKIP(scene);
    scene.engine.Play();
    ASSERT_TRUE(scene.engine.IsPlaying(0));
    // A click is a move with the button down followed by a release at the same point; (16, 224) is
    // the middle of the first 32-pixel cell, and x 48 below is the middle of the second.
    scene.engine.MouseMove(16, 224, true);
    scene.engine.MouseUp(16, 224);
    EXPECT_FALSE(scene.engine.IsPlaying(0));
    scene.engine.MouseMove(16, 224, true);
    scene.engine.MouseUp(16, 224);
    EXPECT_TRUE(scene.engine.IsPlaying(0));
    scene.engine.MouseMove(48, 224, true);
    scene.engine.MouseUp(48, 224);
    EXPECT_FALSE(scene.engine.IsPlaying(0)) << "stop";
    EXPECT_NEAR(scene.engine.GetPosition(), 0.0, 0.05);
}

TEST_F(MovieControl, PressAndDragOnTheSliderSeeks) {
    Scene scene(320, 240);
    OPEN_OR_SKIP(scene);
    const double duration = scene.engine.GetSourceDuration(0);
    ASSERT_GT(duration, 2.0);
    const int w = 320;
    struct Step {
        int x;
        double fraction;
    };
    // With w = 320 the slider runs from x 70 to 218, 148 pixels, so x 144 is the half. No release
    // comes between the steps, which makes them one drag that must seek at each move.
    for (Step step : {Step{w - 102, 1.0}, Step{70 + (w - 172) / 2, 0.5}, Step{70, 0.0}}) {
        scene.engine.MouseMove(step.x, 224, true);
        EXPECT_NEAR(scene.engine.GetPosition(), duration * step.fraction, 0.1) << step.x;
    }
    scene.engine.MouseMove(70 + (w - 172) / 2, 224, true);
    scene.Draw();
    // The knob's position is 16 less than the pointer's x: 54 + 74 = 128 for a pointer at 144.
    EXPECT_NEAR(Inspect(scene.engine).GetKnobPosition(), 54 + (w - 172) / 2, 2)
        << "knob under the pointer";
}

}  // namespace
