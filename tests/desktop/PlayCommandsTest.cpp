// The play commands on real movies: Play/Pause asks only whether the left movie plays, and
// Stop seeks to the start and pauses rather than stopping.
#include <gtest/gtest.h>

#include "engine/StereoEngine.h"
#include "files/SlideList.h"
#include "frontend/CommandTable.h"
#include "testkit/GLTestWindow.h"
#include "tests/movie/MovieFixtures.h"

namespace {

using namespace commands;

// Refuses the file and colour dialogs and counts the marks. MarksModified agrees to every kind, so
// a count of zero cannot come from this front end having declined.
class QuietFrontEnd : public FrontEnd {
  public:
    bool MarksModified(SettingKind) const override { return true; }
    void MarkModified() override { ++marks; }
    void RequestResize() override {}
    bool ChooseFile(FileDialog, std::string&) override { return false; }
    bool ChooseColour(Rgb8&) override { return false; }
    void SettingFileUsed(const std::string&) override {}
    bool WheelZooms(bool, bool, bool) const override { return true; }
    int marks = 0;
};

class PlayCommands : public ::testing::Test {
  protected:
    // The window comes before InitGL, which needs a current GL context. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureDisplay());
        window = std::make_unique<testsupport::GLTestWindow>(64, 64);
        ASSERT_TRUE(window->ok());
        movie = moviefixtures::Path(moviefixtures::kMp4);
        ASSERT_FALSE(movie.empty());
        engine.InitGL();
        slides.SetEngine(&engine);
    }
    // Runs before the members are destroyed, so the window still exists while the engine releases
    // its GL objects.
    void TearDown() override { engine.ReleaseGL(); }
    void Run(unsigned id) { ASSERT_TRUE(RunCommand(id, context)); }

    std::unique_ptr<testsupport::GLTestWindow> window;
    std::string movie;
    StereoEngine engine;
    SlideList slides;
    QuietFrontEnd frontEnd;
    // Declared last because it is built from the three members above it.
    CommandContext context{engine, slides, frontEnd};
};

TEST_F(PlayCommands, PlayPauseAsksTheLeftMovieOnly) {
    ASSERT_TRUE(engine.OpenSource(1, movie.c_str(), true));
    ASSERT_TRUE(engine.IsPlaying(1));
    // No left movie: it never reads as playing, so the command always plays.
    for (int i = 0; i < 2; ++i) {
        Run(kPlayPause);
        EXPECT_TRUE(engine.IsPlaying(1)) << i;
    }
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), true));
    ASSERT_TRUE(engine.IsPlaying(0));
    // The left movie plays now, so the same command pauses both.
    Run(kPlayPause);
    EXPECT_FALSE(engine.IsPlaying(0));
    EXPECT_FALSE(engine.IsPlaying(1));
    Run(kPlayPause);
    EXPECT_TRUE(engine.IsPlaying(0));
    EXPECT_EQ(frontEnd.marks, 0) << "playback marks nothing";
}

TEST_F(PlayCommands, StopLeavesTheMoviesPausedAtTheStart) {
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), true));
    // Moves off the start first, so that a position below 0.2 afterwards shows that Stop did seek.
    engine.SetPosition(2.0);
    Run(kStop);
    EXPECT_FALSE(engine.IsPlaying(0));
    EXPECT_LT(engine.GetPosition(), 0.2);
    // A later Play/Pause goes on from the start.
    Run(kPlayPause);
    EXPECT_TRUE(engine.IsPlaying(0));
    // Leaves room for playback since the command, yet stays well below the 2.0 that a resume
    // without the seek would give.
    EXPECT_LT(engine.GetPosition(), 1.0);
    EXPECT_EQ(frontEnd.marks, 0);
}

}  // namespace
