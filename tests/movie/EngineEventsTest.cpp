// The engine's events with real pipelines in a real GL context: a movie that fails while it
// plays, a movie's end, failed opens, and a queue that nobody reads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "tests/movie/MovieFixtures.h"

using namespace moviefixtures;

namespace {

class EngineEvents : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        engine.InitGL();
    }

    // Every event waiting now, oldest first.
    std::vector<EngineEvent> TakeAll() {
        std::vector<EngineEvent> events;
        EngineEvent event;
        while (engine.PollEvent(event)) events.push_back(event);
        return events;
    }

    // Draws frames, gathering the events, until `done` holds or about `ms` have passed.
    std::vector<EngineEvent> DrawUntil(
        const std::function<bool(const std::vector<EngineEvent>&)>& done, int ms = kPatienceMs) {
        std::vector<EngineEvent> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            engine.DrawFrame();
            window.SwapBuffers();
            for (EngineEvent& event : TakeAll()) seen.push_back(event);
            if (done(seen)) break;
        }
        return seen;
    }

    testsupport::GLTestWindow window{320, 240};
    StereoEngine engine;
};

bool AnyEvent(const std::vector<EngineEvent>& events) {
    return !events.empty();
}

}  // namespace

// The pipeline fails where the second recording begins: the movie stops on the frame it
// holds, says why once, and stays stopped; the open itself had succeeded.
TEST_F(EngineEvents, AMovieWhosePipelineFailsIsStoppedAndKeepsTheReason) {
    const std::string movie = Path(kCodecChange);
    ASSERT_FALSE(movie.empty());
    for (unsigned slot : {0u, 1u}) {
        SCOPED_TRACE(slot);
        engine.SetLoop(false);
        ASSERT_TRUE(engine.OpenSource(slot, movie.c_str(), false));
        ASSERT_TRUE(TakeAll().empty()) << "an open that worked tells nothing";
        ASSERT_TRUE(engine.IsPlaying(slot));
        engine.SetPosition(1.6);
        const std::vector<EngineEvent> events = DrawUntil(AnyEvent);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, EngineEventKind::MovieError);
        EXPECT_EQ(events[0].slot, slot);
        EXPECT_EQ(events[0].failure, SourceFailure::PlaybackFailed);
        EXPECT_FALSE(events[0].detail.empty()) << "GStreamer's own words, for the trace";
        EXPECT_FALSE(engine.IsPlaying(slot));
        EXPECT_EQ(engine.GetMovieFailure(slot), SourceFailure::PlaybackFailed);
        EXPECT_EQ(engine.GetOpenFailure(slot), SourceFailure::None);
        EXPECT_STREQ(SourceFailureReason(engine.GetMovieFailure(slot)),
                     "its stream failed while playing");

        // Play does not pretend to run it again, and nothing more is told.
        engine.Play();
        EXPECT_FALSE(engine.IsPlaying(slot));
        EXPECT_TRUE(DrawUntil(AnyEvent, 500).empty());
        EXPECT_TRUE(Inspect(engine).HasMovie(slot)) << "the movie stays open, stopped";

        // Opening the slot again forgets the failure.
        ASSERT_TRUE(engine.OpenSource(slot, "none", false));
        EXPECT_EQ(engine.GetMovieFailure(slot), SourceFailure::None);
    }
}

// The statistics panel of a movie that failed says why, in a line of its own after the
// others, until the slot opens again.
TEST_F(EngineEvents, AMovieThatFailedSaysWhyInTheStatisticsPanel) {
    const std::string movie = Path(kCodecChange);
    ASSERT_FALSE(movie.empty());
    engine.SetLoop(false);
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), false));
    engine.SetPosition(1.6);
    ASSERT_EQ(DrawUntil(AnyEvent).size(), 1u);
    // Seventeen lines of 12 pixels fit the window.
    constexpr int kLine = 12;
    engine.Resize(window.width(), window.height());
    engine.SetStatisticsFont("Courier", kLine);
    // The rows of the seventeenth line, with the panel shown or not.
    auto seventeenth = [&](bool statistics) {
        engine.SetStatistics(statistics);
        engine.Invalidate();
        engine.DrawFrame();
        std::vector<testsupport::Rgb> rows;
        for (int y = 16 * kLine; y < 17 * kLine; ++y)
            for (int x = 0; x < window.width(); ++x)
                rows.push_back(window.BackPixel(x, window.height() - 1 - y));
        return rows;
    };
    EXPECT_NE(seventeenth(true), seventeenth(false)) << "the failure line";
    ASSERT_TRUE(engine.OpenSource(0, "none", false));
    EXPECT_EQ(seventeenth(true), seventeenth(false)) << "an empty slot has no failure";
}

// A movie that does not loop tells of its end once; one that loops tells nothing.
TEST_F(EngineEvents, TheEndOfAMovieThatDoesNotLoopIsToldOnce) {
    const std::string movie = Path(kAvi);
    ASSERT_FALSE(movie.empty());
    engine.SetLoop(false);
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), false));
    engine.SetPosition(3.6);
    std::vector<EngineEvent> events = DrawUntil(AnyEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EngineEventKind::EndOfStream);
    EXPECT_EQ(events[0].slot, 0u);
    EXPECT_EQ(events[0].failure, SourceFailure::None);
    EXPECT_FALSE(IsEngineError(events[0]));
    EXPECT_FALSE(engine.IsPlaying(0));
    EXPECT_TRUE(DrawUntil(AnyEvent, 500).empty()) << "once";

    // Looping, the movie comes round to its start again without a word.
    engine.SetLoop(true);
    engine.SetPosition(3.6);
    engine.Play();
    int lastPosition = 0;
    bool cameRound = false;
    events = DrawUntil([&](const std::vector<EngineEvent>& seen) {
        const int position = int(engine.GetPosition() * 10);
        cameRound = cameRound || position < lastPosition;
        lastPosition = position;
        return cameRound || !seen.empty();
    });
    EXPECT_TRUE(cameRound);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(engine.IsPlaying(0));
}

// Each failed open tells its slot and the reason GetOpenFailure gives, and the name.
TEST_F(EngineEvents, AFailedOpenTellsTheReasonGetOpenFailureGives) {
    struct Case {
        const char* what;
        unsigned slot;
        std::string name;
        SourceFailure failure;
    };
    const Case cases[] = {
        {"missing movie", 0, Path(kMissing), SourceFailure::NotFound},
        {"text as movie", 1, Path(kTextAvi), SourceFailure::UnknownType},
        {"name past the path limit", 1, "/" + std::string(4200, 'n') + ".avi",
         SourceFailure::NameTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(engine.OpenSource(c.slot, c.name.c_str(), true));
        const std::vector<EngineEvent> events = TakeAll();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, EngineEventKind::SourceFailed);
        EXPECT_EQ(events[0].slot, c.slot);
        EXPECT_EQ(events[0].failure, c.failure);
        EXPECT_EQ(events[0].failure, engine.GetOpenFailure(c.slot));
        EXPECT_EQ(events[0].detail, c.name);
    }
}

// A front end that never reads cannot make the queue grow: it keeps the newest events and
// counts the ones it dropped.
TEST_F(EngineEvents, AQueueNeverReadStaysBoundedAndKeepsTheNewest) {
    const unsigned opens = kEngineEventCapacity * 3;
    std::vector<std::string> names;
    for (unsigned i = 0; i < opens; ++i) {
        names.push_back(Path(kMissing) + "." + std::to_string(i));
        engine.OpenSource(0, names.back().c_str(), true);
    }
    EXPECT_EQ(engine.GetDroppedEventCount(), opens - kEngineEventCapacity);
    const std::vector<EngineEvent> events = TakeAll();
    ASSERT_EQ(events.size(), kEngineEventCapacity);
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].detail, names[opens - kEngineEventCapacity + i]) << i;
    EXPECT_EQ(engine.GetDroppedEventCount(), opens - kEngineEventCapacity);
}
