// The play control's fade and the frame-rate measurement, driven by the test clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/OverlayTiming.h"
#include "platform/Clock.h"
#include "testkit/EngineInspection.h"
#include "tests/overlay/OverlayScene.h"

namespace {

TEST(PlayControlFade, StepsAndLimits) {
    struct Case {
        float alpha;
        bool over;
        double elapsed;
        float expected;
    };
    const Case cases[] = {
        {0.0f, true, 0.1, 0.5f},  {0.5f, true, 0.1, 1.0f},  {0.9f, true, 0.1, 1.0f},
        {1.0f, false, 0.5, 0.5f}, {0.2f, false, 0.5, 0.0f}, {0.0f, false, 0.0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(overlay::FadePlayControl(c.alpha, c.over, c.elapsed), c.expected)
            << c.alpha << (c.over ? " over " : " away ") << c.elapsed;
    EXPECT_FLOAT_EQ(overlay::DrawnControlAlpha(ToInt(EnumPlayControl::Show), 0.0f), 1.0f)
        << "Show is opaque";
    EXPECT_FLOAT_EQ(overlay::DrawnControlAlpha(ToInt(EnumPlayControl::Auto), 0.25f), 0.25f);
}

TEST(PlayControlFade, EngineFadesInWithinAFifthAndOutWithinASecond) {
    overlaytest::Scene scene(64, 64);
    ASSERT_TRUE(scene.ok());
    platform::ScopedTestClock clock(100000);
    StereoEngine& engine = scene.engine;
    engine.DrawFrame();  // first frame: nothing to fade from
    EXPECT_FLOAT_EQ(Inspect(engine).GetPlayControlAlpha(), 0.0f);

    engine.MouseMove(40, 50, false);  // into the bottom 32 rows
    struct Step {
        unsigned advance;
        float alpha;
    };
    // At 5 per second 100 ms adds 0.5, so the third step shows that alpha stays at 1.
    const Step in[] = {{100, 0.5f}, {100, 1.0f}, {100, 1.0f}};
    for (const Step& step : in) {
        clock.Advance(step.advance);
        engine.DrawFrame();
        EXPECT_FLOAT_EQ(Inspect(engine).GetPlayControlAlpha(), step.alpha) << clock.Now();
    }
    engine.MouseMove(40, 10, false);  // away
    // At 1 per second the control is gone after 1000 ms, and the last step shows that alpha stays
    // at 0.
    const Step out[] = {{500, 0.5f}, {250, 0.25f}, {250, 0.0f}, {250, 0.0f}};
    for (const Step& step : out) {
        clock.Advance(step.advance);
        engine.DrawFrame();
        EXPECT_NEAR(Inspect(engine).GetPlayControlAlpha(), step.alpha, 1e-6) << clock.Now();
    }
}

TEST(FrameRate, WindowClosesAfterTheIntervalAndCountsItsFrames) {
    std::uint32_t start = 1000;
    int frames = 0;
    float fps = 60.0f;
    overlay::FrameRateWindow window{start, frames, fps};
    for (std::uint32_t now = 1010; now <= 1500; now += 10) {
        window.Count();
        window.Close(now, 0.5f);
    }
    EXPECT_EQ(frames, 50) << "500 ms is not yet longer than the interval";
    EXPECT_FLOAT_EQ(fps, 60.0f);
    window.Count();
    window.Close(1510, 0.5f);
    EXPECT_FLOAT_EQ(fps, 51.0f / 510.0f * 1000.0f);
    EXPECT_EQ(start, 1510u);
    EXPECT_EQ(frames, 0);

    // Across the wrap of the 32-bit clock.
    start = 0xFFFFFF00u;
    frames = 0;
    window.Count();
    window.Close(0x00000200u, 0.5f);
    EXPECT_FLOAT_EQ(fps, 1.0f / 768.0f * 1000.0f);

    // A window in which nothing was composed closes at 0.
    window.Close(0x00000500u, 0.5f);
    EXPECT_FLOAT_EQ(fps, 0.0f);
    // The panel's hundredths, which is what a frame's look depends on.
    EXPECT_EQ(overlay::ShownFrameRate(24.994f), 2499);
    EXPECT_EQ(overlay::ShownFrameRate(24.996f), 2500);
    EXPECT_EQ(overlay::ShownFrameRate(0.0f), 0);
}

TEST(FrameRate, EngineMeasuresFramesOfTheTestClock) {
    overlaytest::Scene scene(64, 64);
    ASSERT_TRUE(scene.ok());
    platform::ScopedTestClock clock(100000);
    scene.engine.SetStatistics(true);
    EXPECT_FLOAT_EQ(Inspect(scene.engine).GetFramesPerSecond(), 0.0f);
    scene.engine.DrawFrame();  // closes the window that began at clock 0
    // Frames 20 ms apart measure as 1000 / 20 = 50 per second; 26 of them span 520 ms, enough to
    // pass half a second.
    for (int i = 0; i < 26; ++i) {
        clock.Advance(20);
        scene.engine.DrawFrame();
    }
    EXPECT_FLOAT_EQ(Inspect(scene.engine).GetFramesPerSecond(), 50.0f);
}

// The panel's rate counts the frames composed. The frames composed only to show a new rate
// are not counted in it, or a still picture would keep composing to show the rate its own
// composing changed: its panel comes to rest at 0, however unevenly the ticks come.
TEST(FrameRate, AStillPicturesPanelComesToRest) {
    overlaytest::Scene scene(64, 64);
    ASSERT_TRUE(scene.ok());
    testsupport::TempDir dir;
    const std::string picture = dir.File("still.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(32, 24, {0, 200, 0}), picture));
    ASSERT_TRUE(scene.engine.OpenSource(0, picture.c_str(), false));
    platform::ScopedTestClock clock(100000);
    scene.engine.SetComposeOnlyChanges(true);
    scene.engine.SetStatistics(true);
    const unsigned steps[] = {40, 50, 70, 30, 60};
    int composed = 0, composedLate = 0;
    unsigned elapsed = 0;
    for (int tick = 0; elapsed < 4000; ++tick) {
        clock.Advance(steps[tick % 5]);
        elapsed += steps[tick % 5];
        if (!scene.engine.DrawFrame()) continue;
        ++composed;
        if (elapsed > 2000) ++composedLate;
    }
    EXPECT_EQ(composedLate, 0) << composed << " frames composed in all";
    EXPECT_FLOAT_EQ(Inspect(scene.engine).GetFramesPerSecond(), 0.0f);
}

}  // namespace
