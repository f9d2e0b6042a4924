// Duolite's command line, console texts and keys, driven without GLUT's loop.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/ConsoleKeys.h"
#include "console/ConsoleOptions.h"
#include "console/ConsolePace.h"
#include "console/ConsoleTexts.h"
#include "engine/StereoEngine.h"
#include "engine/TickNeed.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"

namespace {

// Calls the console program's parts directly and checks what they return, print or change, so no
// GLUT loop has to run. Arguments go in as a hand-made argv and come back as options, and texts
// are printed into memory and compared whole. Keys act through a ConsoleState that joins a real
// engine to a window which merely writes down its calls, so effects on either can be checked.
// Window fitting and the loop's pace are plain functions of their arguments, tested by tables.
// Only the movie test needs a GL window.
struct ArgsCase {
    std::vector<std::string> args;
    std::string left, right;
    bool fullScreen, quadBuffer;
};

TEST(ConsoleArguments, OptionsAnywhereNoneKeepsItsSlotAndExtraNamesAreDropped) {
    // Names are kept whole; the engine, not the command line, refuses one past the limit.
    const std::string longName(300, 'x'), longerName(5000, 'y');
    // The word none uses up no slot: the next real name moves into it, so "none b.png" puts b.png
    // on the left. Options are matched exactly, which makes -F a file name, and ./--help is the
    // way to name a file that is spelled like an option.
    const ArgsCase cases[] = {
        {{}, "none", "none", false, false},
        {{"-q", "-f"}, "none", "none", true, true},
        {{"a.png"}, "a.png", "none", false, false},
        {{"a.png", "b.png", "c.png"}, "a.png", "b.png", false, false},
        {{"a.avi", "-f", "b.avi"}, "a.avi", "b.avi", true, false},
        {{"a.avi", "b.avi", "-f"}, "a.avi", "b.avi", true, false},
        {{"-F", "-Q"}, "-F", "-Q", false, false},
        {{"none", "b.png"}, "b.png", "none", false, false},
        {{"a.png", "none", "c.png"}, "a.png", "c.png", false, false},
        {{longName}, longName, "none", false, false},
        {{longerName, "b.png"}, longerName, "b.png", false, false},
        {{"--help", "./--help"}, "./--help", "none", false, false},
    };
    for (const ArgsCase& c : cases) {
        // The first entry is the program's name, which the parser has to pass over. The others
        // point into c.args, which stays alive during the call.
        std::vector<const char*> argv = {"Duolite"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        ConsoleOptions o = ParseArguments(static_cast<int>(argv.size()), argv.data());
        std::string line;
        // Names are cut to 20 characters for the failure message, as one of them has 5000.
        for (auto& a : c.args) line += a.substr(0, 20) + " ";
        EXPECT_EQ(o.leftName, c.left) << line;
        EXPECT_EQ(o.rightName, c.right) << line;
        EXPECT_EQ(o.fullScreen, c.fullScreen) << line;
        EXPECT_EQ(o.quadBuffer, c.quadBuffer) << line;
    }
}

// Takes a plain function pointer, so only lambdas without captures fit; this is why the names to
// print are written inside them.
std::string Capture(void (*print)(std::FILE*)) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    print(out);
    // open_memstream settles buffer and size only on a flush or close, so the text may be read
    // only after this. The buffer then belongs to the caller, who must free it.
    std::fclose(out);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

TEST(ConsoleTexts, UsageErrorsSourcesAndKeyHelpByteForByte) {
    EXPECT_EQ(std::string(kUsageText),
              "\nUSAGE: Duolite.exe [-q] [-f] <left source> [<right source>]\n\n"
              "options: -q : Enable QuadBuffer stereo.\n"
              "options: -f : Launch in the full screen mode.\n"
              "options: --help : Show this usage and the keys.\n"
              "options: --version : Show the version.\n"
              "example: Duolite.exe -f left.avi right.avi\n"
              "         Duolite.exe left.bmp\n");
    EXPECT_EQ(Capture([](std::FILE* f) { PrintLeftError(f, "l.avi"); }),
              "ERROR: Can't open the left source file l.avi.\n");
    EXPECT_EQ(Capture([](std::FILE* f) { PrintRightError(f, "r.avi"); }),
              "ERROR: Can't open the right source file r.avi.\n");
    EXPECT_EQ(Capture([](std::FILE* f) { PrintSourcesAndKeys(f, "left.bmp", "none"); }),
              "\n"
              "Left source:  left.bmp\n"
              "Right source: none\n"
              "\n"
              "USAGE: [Esc] Exit the program.\n"
              "       [c]   Toggle Play/Pause.\n"
              "       [x]   Stop.\n"
              "       [z]   Rewind.\n"
              "       [f]   Change the Source Format.\n"
              "       [t]   Change the Stereo Rendering Type.\n"
              "       [w]   Swap Left/Right side.\n"
              "       [l]   Toggle the Loop mode.\n"
              "       [s]   Show/Hide the Statistics Information.\n"
              "       [p]   Hide/Auto/Show the Play Control.\n"
              "       [F1]  Toggle the Full Screen mode.\n");
}

// Records what the keys ask of the window.
class RecordingWindow : public ConsoleWindow {
  public:
    void EnterFullScreen() override { calls.push_back("fullscreen"); }
    void Reshape(int w, int h) override {
        calls.push_back("reshape " + std::to_string(w) + "x" + std::to_string(h));
    }
    void MoveTo(int x, int y) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void Exit() override { calls.push_back("exit"); }
    // One entry per call, in order and with its arguments, so a single comparison checks what was
    // asked, with which values and in which sequence.
    std::vector<std::string> calls;
};

TEST(ConsoleKeys, EachKeyActsOnTheEngineAndOnlyLowerCaseLettersAct) {
    StereoEngine engine;
    RecordingWindow window;
    ConsoleState state{&engine, &window, false};

    // The steps build on the engine's starting values, format Separated and method LeftOnly: one
    // press moves each to the next value. No GL is set up, so these keys must work without a
    // context.
    EXPECT_TRUE(HandleKey(state, 'f'));
    EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::HorizontallyCombined));
    EXPECT_TRUE(HandleKey(state, 't'));
    EXPECT_EQ(engine.GetStereoType(), ToInt(EnumStereoType::RightOnly));
    EXPECT_TRUE(HandleKey(state, 'w'));
    EXPECT_TRUE(engine.GetSwap());
    EXPECT_TRUE(HandleKey(state, 'l'));
    EXPECT_FALSE(engine.GetLoop());
    EXPECT_TRUE(HandleKey(state, 's'));
    EXPECT_TRUE(engine.GetStatistics());
    // The control starts at Auto, so three presses go once round and end where they began.
    const std::int32_t controls[] = {ToInt(EnumPlayControl::Show), ToInt(EnumPlayControl::Hide),
                                     ToInt(EnumPlayControl::Auto)};
    for (std::int32_t expected : controls) {
        EXPECT_TRUE(HandleKey(state, 'p'));
        EXPECT_EQ(engine.GetPlayControl(), expected);
    }
    // Without movies play, stop and rewind change nothing, and nothing fails.
    EXPECT_TRUE(HandleKey(state, 'c'));
    EXPECT_TRUE(HandleKey(state, 'x'));
    EXPECT_TRUE(HandleKey(state, 'z'));
    EXPECT_FALSE(engine.IsPlaying(0));

    // Upper case and other keys do nothing; the code is taken modulo 256.
    for (int key : std::vector<int>{'C', 'F', 'T', 'W', 'q', ' ', 13})
        EXPECT_FALSE(HandleKey(state, key)) << key;
    EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::HorizontallyCombined));
    // 256 + 'w' is 375, which leaves 119, the code of w. The swap made by the first w is undone,
    // which shows that the key really acted.
    EXPECT_TRUE(HandleKey(state, 256 + 'w'));
    EXPECT_FALSE(engine.GetSwap());

    // None of the keys so far may have reached the window; Escape, code 27, is the first that
    // does.
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(HandleKey(state, 27));
    EXPECT_EQ(window.calls, std::vector<std::string>{"exit"});
}

// c plays and pauses, z rewinds, x stops: on a real movie.
TEST(ConsoleKeys, PlayPauseRewindAndStopAMovie) {
    testsupport::GLTestWindow glWindow(64, 48);
    ASSERT_TRUE(glWindow.ok());
    testsupport::TempDir dir;
    const std::string movie = dir.File("clip.mkv");
    // 75 frames at 25 a second make three seconds, so the jumps to 2.0 below land well inside the
    // movie.
    const std::string make =
        "gst-launch-1.0 -q videotestsrc num-buffers=75 ! "
        "video/x-raw,width=64,height=48,framerate=25/1 ! videoconvert ! "
        "vp8enc ! matroskamux ! filesink location='" +
        movie + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot make the movie here";
    StereoEngine engine;
    engine.InitGL();
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), false));
    RecordingWindow window;
    ConsoleState state{&engine, &window, false};
    ASSERT_TRUE(engine.IsPlaying(0)) << "opened movies play";

    EXPECT_TRUE(HandleKey(state, 'c'));
    EXPECT_FALSE(engine.IsPlaying(0)) << "c pauses a playing movie";
    EXPECT_TRUE(HandleKey(state, 'c'));
    EXPECT_TRUE(engine.IsPlaying(0)) << "and plays a paused one";

    engine.SetPosition(2.0);
    // The bounds are loose on purpose: a seek need not land on the exact time, and a playing movie
    // moves on between the key and the question.
    EXPECT_GT(engine.GetPosition(), 1.5);
    EXPECT_TRUE(HandleKey(state, 'z'));
    EXPECT_LT(engine.GetPosition(), 0.5) << "z goes back to the start";

    engine.SetPosition(2.0);
    EXPECT_TRUE(HandleKey(state, 'x'));
    EXPECT_FALSE(engine.IsPlaying(0)) << "x stops";
    EXPECT_LT(engine.GetPosition(), 0.5) << "at the start";
    EXPECT_TRUE(window.calls.empty());
    // Released while glWindow still exists and its context can take the calls.
    engine.ReleaseGL();
}

TEST(ConsoleWindowSize, FitsWithinTheScreenKeepingProportions) {
    struct Case {
        // The smaller of the two ratios scales both sides. For 6000 x 4000 they are 1920 / 6000 =
        // 0.32 and 1200 / 4000 = 0.3, so 0.3 gives 1800 x 1200. For 9000 x 1 the height would come
        // to 0.2 and is held at 1. A limit of 0 x 0 means no limit.
        WindowSize size, limit, expected;
    } cases[] = {
        {{800, 600}, {1920, 1200}, {800, 600}},      // fits: unchanged
        {{1920, 1200}, {1920, 1200}, {1920, 1200}},  // exactly the screen
        {{3840, 960}, {1920, 1200}, {1920, 480}},    // too wide
        {{1000, 4000}, {1920, 1200}, {300, 1200}},   // too tall
        {{6000, 4000}, {1920, 1200}, {1800, 1200}},  // both, height decides
        {{9000, 1}, {1920, 1200}, {1920, 1}},        // never below one pixel
        {{5000, 5000}, {0, 0}, {5000, 5000}},        // no screen known
    };
    for (const Case& c : cases) {
        const WindowSize got = FitWithin(c.size, c.limit);
        EXPECT_EQ(got.width, c.expected.width) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(got.height, c.expected.height) << c.size.width << "x" << c.size.height;
    }
}

TEST(ConsoleKeys, F1TogglesFullScreenAndRestoresTheClientSizeAt100x100) {
    StereoEngine engine;
    RecordingWindow window;
    ConsoleState state{&engine, &window, false};
    EXPECT_FALSE(HandleSpecialKey(state, GLUT_KEY_F2));
    // GLUT numbers special keys separately from characters, and the ranges overlap: 102 is the
    // letter f here but the right arrow there. Each handler must see only its own kind.
    EXPECT_FALSE(HandleSpecialKey(state, 'f')) << "a letter's code is not a special key";
    EXPECT_TRUE(HandleSpecialKey(state, GLUT_KEY_F1));
    EXPECT_TRUE(state.fullScreen);
    EXPECT_TRUE(HandleSpecialKey(state, GLUT_KEY_F1));
    EXPECT_FALSE(state.fullScreen);
    // With nothing open the engine's client size is 0 x 0, which no window can have: the
    // window goes back to its first size.
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"fullscreen", "reshape 640x480", "move 100,100"}));
    EXPECT_FALSE(HandleKey(state, GLUT_KEY_F1)) << "F1's code as a character does nothing";
}

}  // namespace

// The loop's pace after a tick: free while a movie plays or the first frames are due, on a
// timer while something else moves, resting on a watch while nothing can change.
TEST(ConsolePace, FollowsTheMovieTheEngineAndTheScript) {
    struct Case {
        bool playing;
        int nextTickIn;
        bool scripted;
        console::PaceKind kind;
        int ms;
    };
    // A playing movie or a script wins over whatever the engine asks for, even when it asks for
    // nothing. Otherwise the engine's wait is passed on unchanged, as with 250, and kNow is a
    // timer of 0 ms, not a free run. With nothing due, the loop rests and looks again after
    // kWatchMs.
    const Case cases[] = {
        {true, ticks::kIntervalMs, false, console::PaceKind::Free, 0},
        {true, ticks::kNone, false, console::PaceKind::Free, 0},
        {false, ticks::kNone, true, console::PaceKind::Free, 0},
        {false, ticks::kNone, false, console::PaceKind::Resting, console::kWatchMs},
        {false, ticks::kNow, false, console::PaceKind::Timed, 0},
        {false, ticks::kIntervalMs, false, console::PaceKind::Timed, ticks::kIntervalMs},
        {false, 250, false, console::PaceKind::Timed, 250},
    };
    for (const Case& c : cases) {
        const console::Pace pace = console::ChoosePace(c.playing, c.nextTickIn, c.scripted);
        EXPECT_EQ(pace.kind, c.kind) << c.playing << " " << c.nextTickIn << " " << c.scripted;
        EXPECT_EQ(pace.ms, c.ms) << c.playing << " " << c.nextTickIn << " " << c.scripted;
    }
}
