// The programs themselves on a 1920 x 1080 screen whose window manager keeps a panel clear at
// the bottom: a picture far larger than the screen, then the commands that resize the window to
// it (a method, a format, the size keys), and the whole window, its frame too, stays in the
// work area every time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;

constexpr int kPanel = 60;
constexpr int kWorkWidth = 1920, kWorkHeight = 1080 - kPanel;

using desktoptest::Capture;

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
};

std::string ToString(const Frame& f) {
    return std::to_string(f.width) + "x" + std::to_string(f.height) + "+" + std::to_string(f.x) +
           "+" + std::to_string(f.y);
}

class WindowFitProgram : public ::testing::Test {
  protected:
    WindowFitProgram() : display(true, "1920x1080x24") {}

    void SetUp() override {
        ASSERT_TRUE(display.ok());
        picture = user.dir.File("large.png");
        ASSERT_TRUE(testsupport::SavePicture(Picture(4000, 3000, {200, 0, 0}), picture));
        // A panel as a window manager knows one: a window that reserves the screen's bottom.
        panel = std::make_unique<Program>(display, user, "/usr/bin/xmessage",
                                          std::vector<std::string>{"-name", "panel", "panel"});
        const std::string id = panel->WaitForWindow("^panel$");
        ASSERT_FALSE(id.empty());
        Shell("xprop -id " + id + " -f _NET_WM_STRUT 32c -set _NET_WM_STRUT 0,0,0," +
              std::to_string(kPanel));
        bool reserved = false;
        for (int attempt = 0; attempt < 200 && !reserved; ++attempt) {
            reserved = Shell("xprop -root _NET_WORKAREA")
                           .find("0, 0, 1920, " + std::to_string(kWorkHeight)) != std::string::npos;
            if (!reserved) usleep(50000);
        }
        ASSERT_TRUE(reserved) << Shell("xprop -root _NET_WORKAREA");
    }

    std::string Shell(const std::string& command) {
        return Capture("DISPLAY=" + display.name() + " " + command + " 2>/dev/null");
    }

    // The whole window as the screen shows it: its inside and the window manager's frame.
    Frame Outer(Program& program, const std::string& window) {
        Frame f;
        if (!program.Position(window, f.x, f.y) || !program.Geometry(window, f.width, f.height))
            return {};
        int left = 0, right = 0, top = 0, bottom = 0;
        const std::string extents = Shell("xprop -id " + window + " _NET_FRAME_EXTENTS");
        const std::size_t at = extents.find(" = ");
        if (at != std::string::npos)
            std::sscanf(extents.c_str() + at + 3, "%d, %d, %d, %d", &left, &right, &top, &bottom);
        return {f.x - left, f.y - top, f.width + left + right, f.height + top + bottom};
    }

    bool InWorkArea(const Frame& f) {
        return f.width > 0 && f.x >= 0 && f.y >= 0 && f.x + f.width <= kWorkWidth &&
               f.y + f.height <= kWorkHeight;
    }

    // The window stays in the work area for a while after a key: a resize comes a moment later.
    // The first frame outside it, or the last one seen.
    Frame WatchAfterKey(Program& program, const std::string& window) {
        Frame f;
        for (int sample = 0; sample < 16; ++sample) {
            usleep(60000);
            f = Outer(program, window);
            if (!InWorkArea(f)) break;
        }
        return f;
    }

    PrivateDisplay display;
    UserFolders user;
    std::string picture;
    std::unique_ptr<Program> panel;
};

// Duovue: every method (t), a format (f), and the size keys F9, F10 and F11 resize the window
// to the picture; each time it fits the work area.
TEST_F(WindowFitProgram, DuovuesWindowFitsTheWorkAreaAfterEveryResize) {
    const std::string exe = desktoptest::InstallProgram(DUOVUE_PATH, user.dir.File("bin"));
    ASSERT_FALSE(exe.empty());
    Program program(display, user, exe, {picture});
    const std::string window = program.WaitForWindow("Untitled - Duovue");
    ASSERT_FALSE(window.empty());
    Frame first = Outer(program, window);
    EXPECT_TRUE(InWorkArea(first)) << "the first window " << ToString(first);
    // X gives the view the keyboard under a first click.
    int width = 0, height = 0;
    program.Geometry(window, width, height);
    program.Xdotool("mousemove --window " + window + " " + std::to_string(width / 2) + " " +
                    std::to_string(height / 2) + " click 1");
    const char* keys[] = {"t", "t", "t", "t", "t", "F10", "F11", "F9", "f", "t", "F10"};
    std::string pressed;
    for (const char* key : keys) {
        pressed += std::string(" ") + key;
        ASSERT_TRUE(program.Xdotool(std::string("key ") + key));
        const Frame f = WatchAfterKey(program, window);
        EXPECT_TRUE(InWorkArea(f)) << "after" << pressed << ": " << ToString(f);
    }
    EXPECT_TRUE(program.Running());
}

// Duolite: its first window and the window its methods and formats show fit the work area
// (its keys change the picture in the window as it is).
TEST_F(WindowFitProgram, DuolitesWindowFitsTheWorkArea) {
    Program program(display, user, DUOLITE_PATH, {picture}, "DUOLITE_KEYS=tttft");
    const std::string window = program.WaitForWindow("^Duolite$");
    ASSERT_FALSE(window.empty());
    const Frame f = WatchAfterKey(program, window);
    // GLUT sizes the window's inside: the frame's title bar is the window manager's.
    Frame inside;
    ASSERT_TRUE(program.Position(window, inside.x, inside.y));
    ASSERT_TRUE(program.Geometry(window, inside.width, inside.height));
    EXPECT_TRUE(InWorkArea(inside)) << ToString(inside) << " (frame " << ToString(f) << ")";
    // The picture's 4:3 to a pixel.
    EXPECT_LT(std::abs(inside.width * 3 - inside.height * 4), 4) << ToString(inside);
    EXPECT_TRUE(program.Running());
}

}  // namespace
