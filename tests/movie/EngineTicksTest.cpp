// Whether the engine says its picture can change of itself (NextTickIn), for still pictures
// and real movies in a real GL context: what lets the front ends stop their timers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/StereoEngine.h"
#include "engine/TickNeed.h"
#include "platform/Clock.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"
#include "tests/movie/MovieFixtures.h"

using namespace moviefixtures;

namespace {

// Ticks as a front end would until the engine rests, at most `limit` ticks of `stepMs` on the
// test clock; true when it came to rest.
bool TickUntilRest(StereoEngine& engine, platform::ScopedTestClock& clock, int limit = 1000,
                   unsigned stepMs = ticks::kIntervalMs) {
    for (int i = 0; i < limit; ++i) {
        engine.DrawFrame();
        if (engine.NextTickIn() == ticks::kNone) return true;
        clock.Advance(stepMs);
    }
    return false;
}

// Ticks on real time (movies run on it) until the predicate holds.
bool TickUntil(StereoEngine& engine, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        engine.DrawFrame();
        if (done()) return true;
    }
    return false;
}

class EngineTicks : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        engine.InitGL();
        engine.SetComposeOnlyChanges(true);
        engine.Resize(window.width(), window.height());
        picture = (folder.path() / "still.png").string();
        ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(64, 48, {200, 40, 40}), picture));
    }
    testsupport::GLTestWindow window{160, 120};
    testsupport::TempDir folder;
    StereoEngine engine;
    std::string picture;
};

}  // namespace

// A shown still picture rests; whatever changes it wants a tick at once, and after that tick
// it rests again. Without compose-only-changes the engine cannot tell, and never rests.
TEST_F(EngineTicks, AStillPictureRestsAndEveryChangeWantsOneTick) {
    platform::ScopedTestClock clock;
    engine.SetTransition(false);
    EXPECT_EQ(engine.NextTickIn(), ticks::kNow) << "the first frame is still to come";
    ASSERT_TRUE(TickUntilRest(engine, clock, 2));
    ASSERT_TRUE(engine.OpenSource(0, picture.c_str(), false));
    EXPECT_EQ(engine.NextTickIn(), ticks::kNow) << "a picture just opened";
    ASSERT_TRUE(TickUntilRest(engine, clock, 2));

    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"a method", [&] { engine.SetStereoType(2); }},
        {"a format", [&] { engine.SetFormat(1); }},
        {"a zoom", [&] { engine.SetZoom(2.0f); }},
        {"a swap", [&] { engine.SetSwap(true); }},
        {"a size", [&] { engine.Resize(120, 100); }},
        {"an expose", [&] { engine.Invalidate(); }},
        {"the right eye's picture", [&] { engine.OpenSource(1, picture.c_str(), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        EXPECT_EQ(engine.NextTickIn(), ticks::kNow);
        EXPECT_TRUE(engine.DrawFrame());
        EXPECT_EQ(engine.NextTickIn(), ticks::kNone);
    }

    engine.SetComposeOnlyChanges(false);
    EXPECT_EQ(engine.NextTickIn(), ticks::kNow);
}

// The fade to a new picture wants ticks at the engine's pace until it has run down, however
// long the engine rested before it began; so does the statistics panel until its frame rate
// settles.
TEST_F(EngineTicks, AFadeAndTheFrameRateWantTicksUntilTheyAreDone) {
    platform::ScopedTestClock clock;
    engine.SetTransition(true);
    ASSERT_TRUE(engine.OpenSource(0, picture.c_str(), false));
    engine.DrawFrame();
    EXPECT_EQ(engine.NextTickIn(), ticks::kIntervalMs) << "the fade runs";
    int fadeTicks = 0;
    while (engine.NextTickIn() != ticks::kNone && fadeTicks < 2000) {
        clock.Advance(ticks::kIntervalMs);
        engine.DrawFrame();
        ++fadeTicks;
    }
    EXPECT_FLOAT_EQ(Inspect(engine).GetTransitionLevel(), 0.0f);
    EXPECT_GT(fadeTicks, 10);

    // A minute at rest, then a new picture: its fade starts from the open.
    clock.Advance(60000);
    ASSERT_TRUE(engine.OpenSource(0, picture.c_str(), false));
    clock.Advance(ticks::kIntervalMs);
    engine.DrawFrame();
    EXPECT_GT(Inspect(engine).GetTransitionLevel(), 0.9f) << "the rest is not taken as faded";
    EXPECT_TRUE(TickUntilRest(engine, clock));

    engine.SetStatistics(true);
    EXPECT_EQ(engine.NextTickIn(), ticks::kNow);
    engine.DrawFrame();
    EXPECT_GE(engine.NextTickIn(), 0) << "the panel's rate comes down to what is composed";
    EXPECT_TRUE(TickUntilRest(engine, clock, 500, 50));
    EXPECT_EQ(Inspect(engine).GetFramesPerSecond(), 0.0f);
}

// A playing movie wants ticks; a paused one rests once its last frame is shown, and a paused
// seek wants ticks until its frame has come and been shown.
TEST_F(EngineTicks, APlayingMovieWantsTicksAndAPausedOneRestsAfterItsFrame) {
    const std::string movie = Path(kAvi);
    ASSERT_FALSE(movie.empty());
    engine.SetPlayControl(0);  // hidden: the pointer plays no part here
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), true));
    ASSERT_TRUE(engine.IsPlaying(0));
    engine.DrawFrame();
    EXPECT_GE(engine.NextTickIn(), 0);
    EXPECT_LE(engine.NextTickIn(), ticks::kIntervalMs);

    engine.Pause();
    EXPECT_TRUE(TickUntil(engine, [&] { return engine.NextTickIn() == ticks::kNone; }))
        << "a paused movie rests";

    engine.SetPosition((40 + 0.5) / kFramesPerSecond);
    EXPECT_NE(engine.NextTickIn(), ticks::kNone) << "the seek's frame is awaited";
    EXPECT_TRUE(TickUntil(engine, [&] { return engine.NextTickIn() == ticks::kNone; }));
    EXPECT_NEAR(engine.GetPosition(), 40.5 / kFramesPerSecond, 0.05);
}

// The play control fades in while the pointer is over it and out after it left, and wants
// ticks only while it fades.
TEST_F(EngineTicks, ThePlayControlWantsTicksOnlyWhileItFades) {
    const std::string movie = Path(kAvi);
    ASSERT_FALSE(movie.empty());
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), true));
    engine.Pause();
    ASSERT_TRUE(TickUntil(engine, [&] { return engine.NextTickIn() == ticks::kNone; }));
    platform::ScopedTestClock clock;
    engine.DrawFrame();
    struct Step {
        const char* where;
        int x, y;
        float alpha;
    };
    const Step steps[] = {{"over the control", 40, window.height() - 10, 1.0f},
                          {"away from it", 40, 10, 0.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.where);
        engine.MouseMove(step.x, step.y, false);
        EXPECT_NE(engine.NextTickIn(), ticks::kNone);
        EXPECT_TRUE(TickUntilRest(engine, clock, 500));
        EXPECT_FLOAT_EQ(Inspect(engine).GetPlayControlAlpha(), step.alpha);
    }
}

// The decision itself, as a table.
TEST(TickNeed, NextTickInFollowsWhatMoves) {
    struct Case {
        const char* state;
        ticks::TickInputs in;
        int expected;
    };
    auto with = [](auto set) {
        ticks::TickInputs in;
        set(in);
        return in;
    };
    const Case cases[] = {
        {"nothing", {}, ticks::kNone},
        {"a change", with([](auto& i) { i.pictureChanged = true; }), ticks::kNow},
        {"a frame waits", with([](auto& i) { i.framePending = true; }), ticks::kNow},
        {"a movie plays", with([](auto& i) { i.moviePlaying = true; }), ticks::kIntervalMs},
        {"a fade", with([](auto& i) { i.fading = true; }), ticks::kIntervalMs},
        {"the control fades", with([](auto& i) { i.controlFading = true; }), ticks::kIntervalMs},
        {"a seek's frame", with([](auto& i) { i.awaitingFrameMs = 5; }), ticks::kIntervalMs},
        {"the rate window", with([](auto& i) { i.rateWindowMs = 250; }), 250},
        {"the rate window and a fade", with([](auto& i) {
             i.rateWindowMs = 250;
             i.fading = true;
         }),
         ticks::kIntervalMs},
        {"a change while playing", with([](auto& i) {
             i.pictureChanged = true;
             i.moviePlaying = true;
         }),
         ticks::kNow},
    };
    for (const Case& c : cases) EXPECT_EQ(ticks::NextTickIn(c.in), c.expected) << c.state;
}
