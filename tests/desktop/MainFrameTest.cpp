// The main frame of the Duovue program, run for real under a window manager: window sizes tied
// to the source with every combination of bars, full screen, and the options file it reads at
// start and writes at exit. Sizes are read from the X server, as a user would measure them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;
using testsupport::Rgb;
using namespace std::chrono_literals;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr Rgb kRed{200, 0, 0}, kBlue{0, 0, 200};

bool Near(Rgb a, Rgb b) {
    auto close = [](int x, int y) { return x - y < 8 && y - x < 8; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

template <typename F>
bool WaitFor(F condition, std::chrono::milliseconds limit = 20000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// The frame's outer size and the view's, the GL view being the frame's one big child window.
struct Sizes {
    int frameWidth = 0, frameHeight = 0, viewWidth = 0, viewHeight = 0;
    bool operator==(const Sizes&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sizes& s) {
    return out << "frame " << s.frameWidth << "x" << s.frameHeight << ", view " << s.viewWidth
               << "x" << s.viewHeight;
}

class MainFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok());
        // A copy of its own, so that the options file beside it belongs to this test alone.
        program = desktoptest::InstallProgram(DUOVUE_PATH, user.dir.File("bin"));
        ASSERT_FALSE(program.empty());
        options = user.dir.File("bin/options.xml");
        left = user.dir.File("left.png");
        right = user.dir.File("right.png");
    }

    // The options file with these elements, and no question about saving at exit.
    void WriteOptions(const std::string& elements) {
        testsupport::WriteBytes(options,
                                "<?xml version='1.0'?>\n<duvu_opts version=\"0.6\">"
                                "<saveModified>0</saveModified>" +
                                    elements + "</duvu_opts>\n");
    }

    static std::string Bars(bool toolBar, bool statusBar) {
        return "<toolBar>" + std::to_string(int(toolBar)) + "</toolBar><statusBar>" +
               std::to_string(int(statusBar)) + "</statusBar>";
    }

    // A setting file with a red left and a blue right picture of this size, left only.
    std::string PairSettingFile(int width, int height) {
        EXPECT_TRUE(testsupport::SavePicture(Picture(width, height, kRed), left));
        EXPECT_TRUE(testsupport::SavePicture(Picture(width, height, kBlue), right));
        StereoEngine engine;
        engine.OpenSource(0, left.c_str(), true);
        engine.OpenSource(1, right.c_str(), true);
        engine.SetStereoType(LeftOnly);
        const std::string path = user.dir.File("pair.duv");
        EXPECT_EQ(WriteSettingFile(engine, "", path.c_str()), 1);
        return path;
    }

    std::string Capture(const std::string& command) {
        std::string out;
        if (FILE* pipe = popen(
                ("DISPLAY=" + display.name() + " " + command + " 2>/dev/null").c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    }

    Sizes Measure(const std::string& window) {
        Sizes sizes;
        const std::string info = Capture("xwininfo -id " + window);
        std::smatch m;
        if (std::regex_search(info, m, std::regex("Width: (\\d+)")))
            sizes.frameWidth = std::stoi(m[1]);
        if (std::regex_search(info, m, std::regex("Height: (\\d+)")))
            sizes.frameHeight = std::stoi(m[1]);
        const std::string tree = Capture("xwininfo -tree -id " + window);
        const std::regex child("\\n\\s+0x[0-9a-f]+ [^\\n]*?(\\d+)x(\\d+)[+-]\\d+[+-]\\d+");
        for (auto it = std::sregex_iterator(tree.begin(), tree.end(), child);
             it != std::sregex_iterator(); ++it) {
            const int w = std::stoi((*it)[1]), h = std::stoi((*it)[2]);
            if (w * h > sizes.viewWidth * sizes.viewHeight) {
                sizes.viewWidth = w;
                sizes.viewHeight = h;
            }
        }
        return sizes;
    }

    // The sizes once `condition` holds for them, or the last seen after a while.
    template <typename F>
    Sizes WaitForSizes(const std::string& window, F condition) {
        Sizes seen;
        WaitFor([&] {
            seen = Measure(window);
            return condition(seen);
        });
        return seen;
    }

    // The view at this size inside a frame of its width: the window manager sizes the frame
    // a moment after the program has sized the view.
    Sizes WaitForView(const std::string& window, int width, int height) {
        return WaitForSizes(window, [&](const Sizes& s) {
            return s.viewWidth == width && s.viewHeight == height && s.frameWidth == width;
        });
    }

    static bool IsFullScreen(const Sizes& s) {
        return s == Sizes{kScreenWidth, kScreenHeight, kScreenWidth, kScreenHeight};
    }

    Rgb ViewCentre(Program& running, const std::string& window) {
        Picture shot = running.Screenshot(window);
        if (shot.width == 0) return {0, 0, 0};
        return shot.at(shot.width / 2, shot.height / 2);
    }

    // X gives the keyboard to the window under a first click. A windowed frame is ready for
    // keys once half size has been seen to work; original size then brings it back.
    void ClickIntoView(Program& running, const std::string& window, bool windowed = true) {
        const Sizes s = Measure(window);
        running.Xdotool("mousemove --window " + window + " " + std::to_string(s.frameWidth / 2) +
                        " " + std::to_string(s.frameHeight / 2) + " click 1");
        if (!windowed) return;
        for (const char* key : {"F9", "F10"}) {
            const bool half = key[1] == '9';
            const int width = half ? s.viewWidth / 2 : s.viewWidth;
            const int height = half ? s.viewHeight / 2 : s.viewHeight;
            // Both keys do the same however often they come.
            for (int attempt = 0; attempt < 10; ++attempt) {
                running.Xdotool(std::string("key ") + key);
                if (WaitFor(
                        [&] {
                            const Sizes now = Measure(window);
                            return now.viewWidth == width && now.viewHeight == height &&
                                   now.frameWidth == width;
                        },
                        2000ms))
                    break;
            }
        }
    }

    PrivateDisplay display{true};
    UserFolders user;
    std::string program, options, left, right;
};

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
        Sizes lower = WaitForView(window, 641, 361);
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
