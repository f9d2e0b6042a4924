// The control in the windows of GTK widgets of every kind, from a host written in Python with
// PyGObject and ctypes from the header alone: it draws, takes clicks and keys with the pointer
// over it, comes back clean when put in place again, and a widget it cannot live in is refused
// without a box that would stop the host.
#include <gtest/gtest.h>

#include "testkit/TestSupport.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;

bool ToolkitComplains(const std::string& out) {
    for (const char* what : {"-CRITICAL", "-WARNING", "-ERROR", "Traceback"})
        if (out.find(what) != std::string::npos) return true;
    return false;
}

std::string RunHost(const PrivateDisplay& display, const UserFolders& user,
                    const std::vector<std::string>& cases) {
    const std::string picture = user.dir.File("red.png");
    EXPECT_TRUE(testsupport::SavePicture(testsupport::Picture(64, 48, {200, 30, 30}), picture));
    std::vector<std::string> args = {GTK_PARENTS_SCRIPT, DUVUCTRL_PATH, picture};
    args.insert(args.end(), cases.begin(), cases.end());
    Program host(display, user, SYSTEM_PYTHON3, args, GTK_PARENTS_ENV);
    EXPECT_EQ(host.WaitForExit(), 0);
    return host.Output();
}

TEST(GtkParents, EveryWidgetsWindowTakesTheControlOrRefusesItWithoutABox) {
    PrivateDisplay display(true);
    if (!display.ok()) GTEST_SKIP() << "no X server";
    UserFolders user;
    const std::string out = RunHost(
        display, user,
        {"drawing-area", "event-box", "socket", "layout", "fixed", "bare-fixed", "scrolled"});
    const std::vector<std::string> works = {
        "activate 0x00000000 window yes", "centre 200 30 30",    "size 160 120",
        "click asks to be active",        "swap by key changed", "again 0 0x00000000 window yes",
        "again 1 0x00000000 window yes"};
    const struct {
        const char* widget;
        std::vector<std::string> lines;
    } cases[] = {
        {"drawing-area", works},
        {"event-box", works},
        // Containers that place their children: the control keeps its size there.
        {"layout", works},
        {"fixed", works},
        // A widget without a window of its own: the control's place in its parent's window.
        {"bare-fixed", works},
        // An event box in a scrolled window's viewport.
        {"scrolled", works},
        // An XEmbed socket holds only plugs.
        {"socket", {"activate 0x80070057 window no"}},
    };
    for (const auto& c : cases)
        for (const std::string& line : c.lines)
            EXPECT_NE(out.find(std::string(c.widget) + " " + line + "\n"), std::string::npos)
                << c.widget << " " << line << "\n"
                << out;
    EXPECT_EQ(out.find("activated without a window"), std::string::npos) << out;
    EXPECT_FALSE(ToolkitComplains(out)) << out;
    // Every control, its window and all it handed out are gone: the module may go too.
    EXPECT_NE(out.find("unload 0x00000000\n"), std::string::npos) << out;
}

TEST(GtkParents, WithoutAWindowManagerTheAboutBoxDoesNotWaitForever) {
    PrivateDisplay display(false);
    if (!display.ok()) GTEST_SKIP() << "no X server";
    UserFolders user;
    const std::string out = RunHost(display, user, {"about"});
    EXPECT_NE(out.find("about activate 0x00000000 window yes"), std::string::npos) << out;
    EXPECT_NE(out.find("about 0x00000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("unload 0x00000000\n"), std::string::npos) << out;
}

TEST(GtkParents, ARowInterleaveKeepsItsEyesOnTheScreensRowsWhenTheHostsWindowMoves) {
    // Moved by the window manager's frame, or, with none, the host's own window.
    for (const bool manager : {true, false}) {
        SCOPED_TRACE(manager ? "window manager" : "no window manager");
        PrivateDisplay display(manager);
        if (!display.ok()) GTEST_SKIP() << "no X server";
        UserFolders user;
        Program host(display, user, SYSTEM_PYTHON3,
                     {GTK_PARENTS_SCRIPT, DUVUCTRL_PATH, user.dir.path().string(), "interleave"},
                     GTK_PARENTS_ENV);
        EXPECT_EQ(host.WaitForExit(), 0);
        const std::string out = host.Output();
        for (const char* line :
             {"interleave activate 0x00000000", "interleave before left eye on even rows",
              "interleave window moved by 1 1", "interleave moved left eye on even rows",
              "unload 0x00000000"})
            EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << out;
        EXPECT_FALSE(ToolkitComplains(out)) << out;
    }
}

}  // namespace
