// The control's input in duvuhost, from outside as a person gives it: the wheel, a click that
// activates it, keys that the host hands over while it is active, and dropped files. The host
// waits for a file of the test's before each look at the control.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "testkit/TestSupport.h"
#include "tests/desktop/ProgramDriver.h"
#include "tests/desktop/XdndSource.h"
#include "tests/movie/MovieFixtures.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Rgb;

// The xdotool words that put the pointer at a point of the window.
std::string Pointer(const std::string& window, int x, int y) {
    return "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y);
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class HostInput : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!display.ok()) GTEST_SKIP() << "no X server";
        Program reg(display, user, DUVUREG_PATH, {DUVUCTRL_PATH});
        ASSERT_EQ(reg.WaitForExit(), 0);
    }

    std::string PictureFile(const std::string& name, Rgb colour) {
        const std::string path = user.dir.File(name);
        EXPECT_TRUE(testsupport::SavePicture(testsupport::Picture(64, 48, colour), path));
        return path;
    }

    static std::string Control(const std::string& id, const std::string& params) {
        return "<object id=" + id + " classid='progid:DUOVUE.DuovueCtrl.1' width=200 height=150>" +
               params + "</object>";
    }

    // Starts the host on a page with the objects and the steps, once its window is up.
    std::unique_ptr<Program> StartPage(const std::string& objects,
                                       const std::vector<std::string>& steps, std::string& window) {
        const std::string page = user.dir.File("page.html");
        testsupport::WriteBytes(page, "<html><body>" + objects + "</body></html>");
        std::vector<std::string> args = {page};
        for (const std::string& s : steps) {
            args.push_back("--do");
            args.push_back(s);
        }
        auto host = std::make_unique<Program>(display, user, DUVUHOST_PATH, args);
        window = host->WaitForWindow("^duvuhost");
        return host;
    }

    // The control's centre in the host's window once it is in place; false when it never was.
    bool Centre(Program& host, const std::string& id, int& x, int& y) {
        std::smatch m;
        for (int i = 0; i < 400 && !std::regex_search(placed_ = host.Output(), m,
                                   std::regex(id + " placed (\\d+) (\\d+) (\\d+) (\\d+)"));
             ++i)
            usleep(50000);
        if (m.empty()) return false;
        x = std::stoi(m[1]) + std::stoi(m[3]) / 2;
        y = std::stoi(m[2]) + std::stoi(m[4]) / 2;
        return true;
    }

    // Starts the host on a page with one control "c" and the steps; `at` is the control's
    // centre in the host's window once it is up.
    std::unique_ptr<Program> Start(const std::string& params, const std::vector<std::string>& steps,
                                   std::string& window, int& x, int& y) {
        auto host = StartPage(Control("c", params), steps, window);
        Centre(*host, "c", x, y);
        return host;
    }

    void Go(const std::string& name) { testsupport::WriteBytes(user.dir.File(name), ""); }
    // Until the host has printed `text` `count` times: the steps after a file have run.
    static bool WaitForOutput(Program& host, const std::string& text, int count) {
        for (int i = 0; i < 400; ++i) {
            const std::string out = host.Output();
            int seen = 0;
            for (std::size_t at = out.find(text); at != std::string::npos;
                 at = out.find(text, at + 1))
                ++seen;
            if (seen >= count) return true;
            usleep(50000);
        }
        return false;
    }
    std::vector<std::string> WaitFor(const std::string& name) {
        return {"wait for " + user.dir.File(name), "wait 300"};
    }

    // The control registered from a folder of its own with `satellite` as its localize.so.
    void RegisterWithSatellite(const std::string& satellite) {
        namespace fs = std::filesystem;
        const fs::path folder = user.dir.path() / "module";
        fs::create_directories(folder);
        const fs::path built = fs::path(DUVUCTRL_PATH).parent_path();
        fs::copy_file(DUVUCTRL_PATH, folder / "DuvuCtrl.so");
        fs::copy_file(satellite, folder / "localize.so");
        for (const char* name : {"duovue.png", "duovue-imaged", "duovue-imaged-vips"})
            if (fs::exists(built / name)) fs::copy_file(built / name, folder / name);
        Program reg(display, user, DUVUREG_PATH, {(folder / "DuvuCtrl.so").string()});
        ASSERT_EQ(reg.WaitForExit(), 0);
    }

    // Until the window with the focus is, or is not, `window`.
    bool WaitForActiveWindow(const std::string& window, bool is) {
        const std::string command =
            "DISPLAY=" + display.name() + " xdotool getactivewindow 2>/dev/null";
        for (int i = 0; i < 200; ++i) {
            std::string out;
            if (FILE* p = popen(command.c_str(), "r")) {
                char buffer[64];
                while (fgets(buffer, sizeof buffer, p)) out += buffer;
                pclose(p);
            }
            if (!out.empty() && out.back() == '\n') out.pop_back();
            if (!out.empty() && (out == window) == is) return true;
            usleep(50000);
        }
        return false;
    }

    // One control showing a red picture: the host reads `before`, the context menu is opened
    // on the control and `keys` pressed, then the host reads `after` and ends; `out` is all it
    // printed.
    void ChooseFromContextMenu(const std::vector<std::string>& before, const std::string& keys,
                               const std::vector<std::string>& after, std::string& out) {
        const std::string params =
            "<param name=LeftFileName value='" + PictureFile("red.png", {200, 30, 30}) + "'>";
        std::string window;
        int x = 0, y = 0;
        auto host = Start(params, Join({before, WaitFor("chosen"), after}), window, x, y);
        ASSERT_FALSE(window.empty());
        ASSERT_GT(x, 0) << host->Output();
        ASSERT_TRUE(WaitForOutput(*host, "c modified = ", 1));
        ASSERT_TRUE(host->Xdotool(Pointer(window, x, y) + " click 3"));
        ASSERT_TRUE(host->Xdotool(keys));
        Go("chosen");
        ASSERT_EQ(host->WaitForExit(), 0) << host->Output();
        out = host->Output();
    }

    PrivateDisplay display{true};
    UserFolders user;
    std::string placed_;
};

TEST_F(HostInput, CtrlWheelAloneZoomsAndKeysReachTheActiveControlThroughTheHost) {
    const std::string params =
        "<param name=LeftFileName value='" + PictureFile("red.png", {200, 30, 30}) + "'>";
    std::string window;
    int x = 0, y = 0;
    auto host = Start(params,
                      Join({WaitFor("wheel"),
                            {"c.Zoom", "modified c"},
                            WaitFor("ctrlwheel"),
                            {"c.Zoom", "modified c"},
                            WaitFor("play"),
                            {"modified c"},
                            WaitFor("type"),
                            {"c.StereoType", "modified c", "quit"}}),
                      window, x, y);
    ASSERT_FALSE(window.empty());
    ASSERT_GT(x, 0) << host->Output();
    const std::string at = Pointer(window, x, y);
    ASSERT_TRUE(host->Xdotool(at + " click 4"));
    Go("wheel");
    ASSERT_TRUE(WaitForOutput(*host, "c modified = ", 1));
    ASSERT_TRUE(host->Xdotool("keydown ctrl click 4 keyup ctrl"));
    Go("ctrlwheel");
    ASSERT_TRUE(WaitForOutput(*host, "c modified = ", 2));
    // A click makes it the active control; Ctrl+Space plays and pauses, which marks nothing.
    ASSERT_TRUE(host->Xdotool(at + " click 1"));
    ASSERT_TRUE(host->Xdotool("key ctrl+space"));
    Go("play");
    ASSERT_TRUE(WaitForOutput(*host, "c modified = ", 3));
    ASSERT_TRUE(host->Xdotool("key t"));
    Go("type");
    ASSERT_EQ(host->WaitForExit(), 0) << host->Output();
    const std::string out = host->Output();
    const std::regex expected(
        "c.Zoom = 1\nc modified = false\n[^]*c.Zoom = 1.1\nc modified = false\n[^]*c activated\n"
        "[^]*c modified = false\n[^]*c event NeedsResize\n[^]*c.StereoType = 1\nc modified = "
        "true\n");
    EXPECT_TRUE(std::regex_search(out, expected)) << out;
}

TEST_F(HostInput, ClickingASecondControlDeactivatesTheFirstWhoseMovieStopsAndKeysGoToTheSecond) {
    const std::string movie = moviefixtures::Path(moviefixtures::kAvi);
    ASSERT_FALSE(movie.empty());
    const std::string red = PictureFile("red.png", {200, 30, 30});
    std::string window;
    auto host = StartPage(
        Control("a", "") + Control("b", "<param name=LeftFileName value='" + red + "'>"),
        Join({{"a.Loop=true", "a.LeftFile=" + movie, "a.Play()", "wait 200", "a.IsPlaying"},
              WaitFor("typed"),
              {"a.IsPlaying", "a.GetPosition()", "a.StereoType", "b.StereoType", "quit"}}),
        window);
    ASSERT_FALSE(window.empty());
    int ax = 0, ay = 0, bx = 0, by = 0;
    ASSERT_TRUE(Centre(*host, "a", ax, ay)) << host->Output();
    ASSERT_TRUE(Centre(*host, "b", bx, by)) << host->Output();
    ASSERT_TRUE(WaitForOutput(*host, "a.IsPlaying = true", 1)) << host->Output();
    auto click = [&](int x, int y) { return host->Xdotool(Pointer(window, x, y) + " click 1"); };
    ASSERT_TRUE(click(ax, ay));
    ASSERT_TRUE(WaitForOutput(*host, "a activated", 1)) << host->Output();
    ASSERT_TRUE(click(bx, by));
    ASSERT_TRUE(WaitForOutput(*host, "b activated", 1)) << host->Output();
    ASSERT_TRUE(host->Xdotool("key t"));
    Go("typed");
    ASSERT_EQ(host->WaitForExit(), 0) << host->Output();
    const std::string out = host->Output();
    const std::regex expected(
        "a activated\n[^]*a deactivated\nb activated\n[^]*b event NeedsResize\n[^]*"
        "a.IsPlaying = false\na.GetPosition = 0\na.StereoType = 0\nb.StereoType = 1\n");
    EXPECT_TRUE(std::regex_search(out, expected)) << out;
    // The key reached the second control alone.
    EXPECT_EQ(out.find("a event NeedsResize", out.find("b activated")), std::string::npos) << out;
}

TEST_F(HostInput, AStereoMethodFromTheContextMenuFiresNeedsResizeAndMarksModified) {
    std::string out;
    // The stereo-type popup by its mnemonic, then its second item, "Right Only".
    ChooseFromContextMenu({"c.StereoType", "modified c"},
                          "sleep 0.5 key t sleep 0.3 key Down Return",
                          {"c.StereoType", "c.ClientWidth", "modified c", "quit"}, out);
    if (HasFatalFailure()) return;
    const std::regex expected(
        "c.StereoType = 0\nc modified = false\n[^]*c event NeedsResize\n[^]*"
        "c.StereoType = 1\nc.ClientWidth = 64\nc modified = true\n");
    EXPECT_TRUE(std::regex_search(out, expected)) << out;
}

// The control's context menu runs a loop of its own inside the click: a file waited for that
// comes while it is open must not run the steps from in there, where a quit took the control
// away under its menu (a crash, or a host that never ended). They run once it closes.
TEST_F(HostInput, StepsWaitedForWhileAContextMenuIsOpenRunOnceItCloses) {
    const std::string params =
        "<param name=LeftFileName value='" + PictureFile("red.png", {200, 30, 30}) + "'>";
    std::string window;
    int x = 0, y = 0;
    auto host = Start(params, Join({WaitFor("go"), {"c.Zoom", "quit"}}), window, x, y);
    ASSERT_FALSE(window.empty());
    ASSERT_GT(x, 0) << host->Output();
    ASSERT_TRUE(host->Xdotool(Pointer(window, x, y) + " click 3"));
    usleep(500000);  // the menu is up
    Go("go");
    usleep(1500000);  // many polls of the file while the menu stays open
    EXPECT_TRUE(host->Running()) << host->Output();
    EXPECT_EQ(host->Output().find("c.Zoom"), std::string::npos) << host->Output();
    ASSERT_TRUE(host->Xdotool("key Escape"));
    ASSERT_EQ(host->WaitForExit(), 0) << host->Output();
    EXPECT_NE(host->Output().find("c.Zoom = 1"), std::string::npos) << host->Output();
}

TEST_F(HostInput, ASatellitesContextMenuIsTheOneTheControlShows) {
    RegisterWithSatellite(CONTEXT_SATELLITE);
    std::string out;
    // Q is the satellite's item alone.
    ChooseFromContextMenu({"c.Swap", "modified c"}, "sleep 0.5 key q",
                          {"c.Swap", "modified c", "quit"}, out);
    if (HasFatalFailure()) return;
    EXPECT_NE(out.find("c.Swap = false\nc modified = false\n"), std::string::npos) << out;
    EXPECT_NE(out.find("c.Swap = true\nc modified = true\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("is not used"), std::string::npos) << out;
}

TEST_F(HostInput, OpenLeftFromTheContextMenuTakesTheFileChosenInItsDialog) {
    const std::string red = PictureFile("red.png", {200, 30, 30});
    const std::string wide = user.dir.File("wide.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(128, 48, {30, 200, 30}), wide));
    std::string window;
    int x = 0, y = 0;
    auto host =
        Start("<param name=LeftFileName value='" + red + "'>",
              Join({WaitFor("chosen"), {"c.LeftFile", "c.ClientWidth", "modified c", "quit"}}),
              window, x, y);
    ASSERT_FALSE(window.empty());
    ASSERT_GT(x, 0) << host->Output();
    // L is the mnemonic of "Open Left..." and of "Loop": the first press selects the first.
    ASSERT_TRUE(host->Xdotool(Pointer(window, x, y) + " click 3"));
    ASSERT_TRUE(host->Xdotool("sleep 0.5 key l sleep 0.2 key Return"));
    // The chooser, which has no title, takes the focus from the host's frame.
    ASSERT_TRUE(WaitForActiveWindow(window, false)) << host->Output();
    // It takes a typed path after Ctrl+L; the host's steps wait meanwhile.
    ASSERT_TRUE(host->Xdotool("key ctrl+l sleep 0.3 type " + wide));
    ASSERT_TRUE(host->Xdotool("sleep 0.3 key Return"));
    ASSERT_TRUE(WaitForActiveWindow(window, true)) << host->Output();
    Go("chosen");
    ASSERT_EQ(host->WaitForExit(), 0) << host->Output();
    const std::string out = host->Output();
    EXPECT_NE(out.find("c.LeftFile = " + wide + "\nc.ClientWidth = 128\nc modified = true\n"),
              std::string::npos)
        << out;
}

TEST_F(HostInput, ADroppedTxtLoadsAsASlideListAndWithShiftOpensAsTheRightSource) {
    const std::string red = PictureFile("red.png", {200, 30, 30});
    const std::string slide = user.dir.File("slide1.duv");
    const std::string list = user.dir.File("show.TXT");
    testsupport::WriteBytes(list, slide + "\n");
    const std::string params =
        "<param name=LeftFileName value='" + PictureFile("blue.png", {30, 30, 200}) +
        "'><param name=RightFileName value='" + PictureFile("green.png", {30, 200, 30}) + "'>";
    std::string window;
    int x = 0, y = 0;
    auto host = Start(params,
                      Join({{"c.LeftFile=" + red, "c.SaveSetting(" + slide + ")",
                             "c.LeftFile=" + user.dir.File("blue.png")},
                            WaitFor("dropped"),
                            {"c.LeftFile", "c.RightFile"},
                            WaitFor("shifted"),
                            {"c.RightFile", "quit"}}),
                      window, x, y);
    ASSERT_FALSE(window.empty());
    ASSERT_GT(x, 0) << host->Output();
    EXPECT_TRUE(desktoptest::DropFiles(display.name(), window, x, y, {list}));
    Go("dropped");
    ASSERT_TRUE(WaitForOutput(*host, "c.RightFile = ", 1));
    host->Xdotool("keydown shift");
    EXPECT_TRUE(desktoptest::DropFiles(display.name(), window, x, y, {list}));
    host->Xdotool("keyup shift");
    Go("shifted");
    ASSERT_EQ(host->WaitForExit(), 0) << host->Output();
    const std::string out = host->Output();
    EXPECT_NE(out.find("c.SaveSetting = true"), std::string::npos) << out;
    EXPECT_NE(out.find("c.LeftFile = " + red + "\nc.RightFile = "), std::string::npos) << out;
    // A slide list is no picture: the right eye keeps the one it showed.
    const std::string green = user.dir.File("green.png");
    EXPECT_EQ(out.find("c.RightFile = none\n"), std::string::npos) << out;
    EXPECT_NE(out.find("c.RightFile = " + green + "\nc.RightFile = " + green + "\n"),
              std::string::npos)
        << out;
}

TEST_F(HostInput, WithASatelliteBesideTheModuleTheAboutBoxComesFromIt) {
    RegisterWithSatellite(GERMAN_SATELLITE);
    std::string window;
    int x = 0, y = 0;
    auto host = Start("", {"c.AboutBox()", "c.Zoom", "quit"}, window, x, y);
    ASSERT_FALSE(window.empty());
    const std::string about = host->WaitForWindow("^Über Duovue Control$");
    ASSERT_FALSE(about.empty()) << host->Output();
    // The box is modal: the steps go on once its OK closes it.
    EXPECT_TRUE(host->Xdotool("windowactivate --sync " + about + " key Return"));
    ASSERT_EQ(host->WaitForExit(), 0) << host->Output();
    EXPECT_NE(host->Output().find("c.AboutBox done\nc.Zoom = 1\n"), std::string::npos)
        << host->Output();
}

}  // namespace
