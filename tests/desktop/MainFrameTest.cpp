// The main frame of the Duovue program, run for real under a window manager: window sizes tied
// to the source with every combination of bars, full screen, and the options file it reads at
// start and writes at exit. Sizes are read from the X server, as a user would measure them.
#include <filesystem>
#include <string>

#include "tests/desktop/FrameFixture.h"

namespace {

using namespace frametest;
using MainFrame = FrameTest;

struct ResizeCase {
    int width, height;  // of the pictures
    bool toolBar, statusBar;
};

// F9, F11 and F10 make the view exactly half, double and once the picture's size, each side
// truncated, whichever bars are shown; and each bar adds its own height to the frame, the
// same with or without the other.
TEST_F(MainFrame, TheViewTakesThePictureSizeTimesTheFactorWithAnyBars) {
    const ResizeCase cases[] = {
        // Odd sides truncate at half size; double size stays inside the screen, where the
        // window manager leaves the frame alone.
        {631, 351, true, true},
        {600, 300, false, true},
        {631, 351, true, false},
        {600, 300, false, false},
        // Narrower than the menu bar's titles: the bar is cut, the view keeps its size.
        {201, 151, true, true},
    };
    int chrome[2][2] = {};  // frame height above and below the view, by toolbar, status bar
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " toolbar " << c.toolBar
                                          << " status bar " << c.statusBar);
        WriteOptions(Bars(c.toolBar, c.statusBar));
        Program running(display, user, program, {PairSettingFile(c.width, c.height)});
        const std::string window = running.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        Sizes start = WaitForView(window, c.width, c.height);
        EXPECT_EQ(start.viewWidth, c.width) << start;
        EXPECT_EQ(start.viewHeight, c.height) << start;
        ClickIntoView(running, window);
        const struct {
            const char* key;
            int width, height;
        } steps[] = {
            {"F9", c.width / 2, c.height / 2},
            {"F11", c.width * 2, c.height * 2},
            {"F10", c.width, c.height},
        };
        for (const auto& step : steps) {
            running.Xdotool(std::string("key ") + step.key);
            Sizes s = WaitForView(window, step.width, step.height);
            EXPECT_EQ(s.viewWidth, step.width) << step.key << ": " << s;
            EXPECT_EQ(s.viewHeight, step.height) << step.key << ": " << s;
            EXPECT_EQ(s.frameWidth, s.viewWidth) << step.key << ": " << s;
        }
        const Sizes end = Measure(window);
        chrome[c.toolBar][c.statusBar] = end.frameHeight - end.viewHeight;
        EXPECT_EQ(end.frameHeight - end.viewHeight, start.frameHeight - start.viewHeight);
        running.Xdotool("key Escape");
        EXPECT_EQ(running.WaitForExit(), 0);
    }
    const int toolBar = chrome[1][1] - chrome[0][1], statusBar = chrome[1][1] - chrome[1][0];
    EXPECT_GT(toolBar, 0);
    EXPECT_GT(statusBar, 0);
    EXPECT_EQ(chrome[1][0] - chrome[0][0], toolBar);
    EXPECT_EQ(chrome[0][1] - chrome[0][0], statusBar);
    EXPECT_GT(chrome[0][0], 0) << "the menu bar stands above the view";
}

// Hiding a bar through its View menu item gives its room to the view at once; original size
// then makes the frame lower by the bar's height. The flags reach the options file at exit.
TEST_F(MainFrame, TheBarTogglesHideTheBarsAndAreSavedAtExit) {
    WriteOptions("");
    Program running(display, user, program, {PairSettingFile(641, 361)});
    const std::string window = running.WaitForWindow("Duovue");
    ASSERT_FALSE(window.empty());
    const Sizes start = WaitForView(window, 641, 361);
    ClickIntoView(running, window);
    // "&View": the toolbar item is its first, the status bar item its fourth.
    const struct {
        const char* keys;
        const char* bar;
    } toggles[] = {{"alt+v Return", "toolbar"}, {"alt+v Down Down Down Return", "status bar"}};
    Sizes before = start;
    for (const auto& toggle : toggles) {
        running.Xdotool(std::string("key --delay 150 ") + toggle.keys);
        Sizes grown =
            WaitForSizes(window, [&](const Sizes& s) { return s.viewHeight > before.viewHeight; });
        EXPECT_GT(grown.viewHeight, before.viewHeight) << toggle.bar;
        EXPECT_EQ(grown.frameHeight, before.frameHeight) << toggle.bar << ": " << grown;
        running.Xdotool("key F10");
        // The view takes its size before the window manager shrinks the frame around it.
        Sizes lower = WaitForSizes(window, [&](const Sizes& s) {
            return s.viewWidth == 641 && s.viewHeight == 361 && s.frameWidth == 641 &&
                   s.frameHeight < grown.frameHeight;
        });
        EXPECT_EQ(before.frameHeight - lower.frameHeight, grown.viewHeight - before.viewHeight)
            << toggle.bar << ": " << lower;
        before = lower;
    }
    running.Xdotool("key Escape");
    ASSERT_EQ(running.WaitForExit(), 0);
    const std::string saved = testsupport::ReadBytes(options);
    EXPECT_NE(saved.find("<fullScreen>0</fullScreen><toolBar>0</toolBar><statusBar>0</statusBar>"),
              std::string::npos)
        << saved;
}

// Alt+Enter fills the screen with the view alone: no caption, border, menu or bars. The
// window sizes and the automatic resize of a stereo-type change do nothing there, and a
// second Alt+Enter brings back the same window with the same bars.
TEST_F(MainFrame, FullScreenShowsTheViewAloneAndComesBackAsItWas) {
    const bool barCases[][2] = {{true, true}, {false, true}, {true, false}};
    for (const auto& bars : barCases) {
        SCOPED_TRACE(::testing::Message() << "toolbar " << bars[0] << " status bar " << bars[1]);
        WriteOptions(Bars(bars[0], bars[1]));
        Program running(display, user, program, {PairSettingFile(641, 361)});
        const std::string window = running.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        const Sizes windowed = WaitForView(window, 641, 361);
        // The first pictures come a moment after the window is mapped.
        ASSERT_TRUE(WaitFor([&] { return Near(ViewCentre(running, window), kRed); }));
        ClickIntoView(running, window);

        running.Xdotool("key alt+Return");
        Sizes full = WaitForSizes(window, IsFullScreen);
        EXPECT_TRUE(IsFullScreen(full)) << full;
        // The stereo type shows the right eye once the keys before it have been handled.
        running.Xdotool("key --delay 100 F9 F11 t");
        ASSERT_TRUE(WaitFor([&] { return Near(ViewCentre(running, window), kBlue); }));
        full = Measure(window);
        EXPECT_TRUE(IsFullScreen(full)) << "window sizes in full screen: " << full;

        running.Xdotool("key alt+Return");
        Sizes back = WaitForSizes(window, [&](const Sizes& s) { return s == windowed; });
        EXPECT_EQ(back, windowed);
        running.Xdotool("key Escape");
        EXPECT_EQ(running.WaitForExit(), 0);
    }
}

// Esc ends the program also in full screen, and the options file then says full screen: the
// next start is full screen from its first picture, and leaving it shows the bars the options
// asked for.
TEST_F(MainFrame, AProgramLeftInFullScreenStartsInFullScreen) {
    WriteOptions(Bars(false, true));
    const std::string pair = PairSettingFile(641, 361);
    int chrome = 0;
    {
        Program running(display, user, program, {pair});
        const std::string window = running.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        const Sizes windowed = WaitForView(window, 641, 361);
        chrome = windowed.frameHeight - windowed.viewHeight;
        ClickIntoView(running, window);
        running.Xdotool("key alt+Return");
        ASSERT_TRUE(IsFullScreen(WaitForSizes(window, IsFullScreen)));
        running.Xdotool("key Escape");
        ASSERT_EQ(running.WaitForExit(), 0) << "Esc ends the program in full screen";
    }
    const std::string saved = testsupport::ReadBytes(options);
    EXPECT_NE(saved.find("<fullScreen>1</fullScreen><toolBar>0</toolBar><statusBar>1</statusBar>"),
              std::string::npos)
        << saved;

    Program running(display, user, program, {pair});
    const std::string window = running.WaitForWindow("Duovue");
    ASSERT_FALSE(window.empty());
    // The frame is the screen's size from the first moment it is seen; the view follows.
    const Sizes first = Measure(window);
    EXPECT_EQ(first.frameWidth, kScreenWidth) << "the first visible frame: " << first;
    EXPECT_EQ(first.frameHeight, kScreenHeight) << "the first visible frame: " << first;
    EXPECT_TRUE(IsFullScreen(WaitForSizes(window, IsFullScreen)));
    ClickIntoView(running, window, false);
    running.Xdotool("key alt+Return");
    Sizes windowed = WaitForSizes(window, [](const Sizes& s) { return !IsFullScreen(s); });
    ASSERT_FALSE(IsFullScreen(windowed));
    // The frame's default size, with the status bar and without the toolbar.
    windowed = WaitForSizes(window,
                            [&](const Sizes& s) { return s.frameHeight - s.viewHeight == chrome; });
    EXPECT_EQ(windowed.frameHeight - windowed.viewHeight, chrome) << windowed;
    running.Xdotool("key Escape");
    EXPECT_EQ(running.WaitForExit(), 0);
}

// Values no one would set, as a hostile options file holds them: a font of the smallest int
// (once 400 MB), colours that are no numbers (once a still picture composed on every tick,
// 90% of a processor). They are held in range on reading, so the program starts as usual,
// composes a still picture a few times and no more, and writes the held values at exit.
TEST_F(MainFrame, ExtremeOptionValuesAreHeldInRangeAndAStillPictureStaysStill) {
    WriteOptions(
        "<leftColor r=\"nan\" g=\"-1e30\" b=\"inf\"/><rightColor r=\"nan\" g=\"nan\" "
        "b=\"nan\"/><statistics>-2147483648</statistics><playControl>show</playControl>"
        "<statisticsFont name=\"Courier\" size=\"-2147483648\"/><statisticsColor r=\"nan\" "
        "g=\"inf\" b=\"-inf\"/><baseColor r=\"nan\" g=\"1e38\" b=\"-1e38\"/>"
        "<forceSync>-7</forceSync><loop>99999</loop><keepAspectRatio>-1</keepAspectRatio>"
        "<playOnLoad>-2147483648</playOnLoad>");
    const std::string pair = PairSettingFile(320, 240);
    const std::string frames = user.dir.File("frames.txt");
    {
        Program running(display, user, program, {pair}, "DUOVUE_FRAME_LOG=" + frames);
        const std::string window = running.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        WaitForView(window, 320, 240);
        // Two seconds of a still picture: at a frame a tick that would be over a hundred.
        std::this_thread::sleep_for(2s);
        running.Xdotool("key Escape");
        EXPECT_EQ(running.WaitForExit(), 0);
    }
    std::smatch m;
    const std::string log = testsupport::ReadBytes(frames);
    ASSERT_TRUE(std::regex_search(log, m, std::regex("frames (\\d+)"))) << log;
    EXPECT_LT(std::stoi(m[1]), 30) << log;
    const std::string saved = testsupport::ReadBytes(options);
    EXPECT_NE(saved.find("<statisticsFont name=\"Courier\" size=\"1\"/>"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<leftColor r=\"0\" g=\"0\" b=\"1\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<baseColor r=\"0\" g=\"1\" b=\"0\"/>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
}

// An options file the program cannot use leaves it as it starts without one; and a folder it
// cannot write at exit loses nothing already there and does not hold up the exit.
TEST_F(MainFrame, BadOptionsFilesChangeNothingAndAFailedSaveKeepsTheOldFile) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", "<?xml version='1.0'?>\n<duvu_opts version=\"0.6\"><fullScreen>1</full"},
        {"another root", "<duvu><fullScreen>1</fullScreen><toolBar>0</toolBar></duvu>"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12)},
    };
    const std::string pair = PairSettingFile(641, 361);
    int chrome = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteBytes(options, c.bytes);
        Program running(display, user, program, {pair});
        const std::string window = running.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        const Sizes s = WaitForView(window, 641, 361);
        EXPECT_FALSE(IsFullScreen(s)) << s;
        EXPECT_EQ(s.viewWidth, 641) << s;
        if (chrome < 0) chrome = s.frameHeight - s.viewHeight;
        EXPECT_EQ(s.frameHeight - s.viewHeight, chrome) << "both bars, as without a file";
        // Ends without asking: a document changed by the opened file would otherwise ask.
        running.Xdotool("key Escape");
        running.WaitForExit();
    }

    // A save that cannot be made ends the program all the same and leaves what is there.
    namespace fs = std::filesystem;
    const std::string folder = user.dir.File("bin");
    const struct {
        const char* what;
        bool readOnlyFolder;  // else options.xml is a folder
    } unwritable[] = {{"read-only folder", true}, {"a folder in the way", false}};
    for (const auto& u : unwritable) {
        SCOPED_TRACE(u.what);
        // The superuser writes into read-only folders.
        if (u.readOnlyFolder && geteuid() == 0) continue;
        std::string before;
        if (u.readOnlyFolder) {
            WriteOptions(Bars(false, false));
            before = testsupport::ReadBytes(options);
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            fs::remove(options);
            fs::create_directories(options);
            testsupport::WriteBytes(options + "/kept", "kept");
        }
        {
            Program running(display, user, program, {pair});
            const std::string window = running.WaitForWindow("Duovue");
            ASSERT_FALSE(window.empty());
            WaitForView(window, 641, 361);
            ClickIntoView(running, window);
            running.Xdotool("key --delay 100 alt+Return Escape");
            EXPECT_EQ(running.WaitForExit(), 0);
        }
        fs::permissions(folder, fs::perms::owner_all);
        if (u.readOnlyFolder) {
            EXPECT_EQ(testsupport::ReadBytes(options), before);
        } else {
            EXPECT_EQ(testsupport::ReadBytes(options + "/kept"), "kept");
            fs::remove_all(options);
        }
    }
}

}  // namespace
