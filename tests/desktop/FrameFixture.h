// The fixture of the main frame's program tests: the Duovue program copied into a folder of its
// own (so that the options file beside it is the test's alone), run under a window manager on
// a private X server, and measured from outside as a user would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <thread>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "tests/desktop/ProgramDriver.h"

namespace frametest {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;
using testsupport::Rgb;
using namespace std::chrono_literals;

inline constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
inline constexpr Rgb kRed{200, 0, 0}, kBlue{0, 0, 200}, kGreen{0, 200, 0};

inline bool Near(Rgb a, Rgb b) {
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
    int viewTop = 0;  // inside the frame
    bool operator==(const Sizes&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Sizes& s) {
    return out << "frame " << s.frameWidth << "x" << s.frameHeight << ", view " << s.viewWidth
               << "x" << s.viewHeight;
}

class FrameTest : public ::testing::Test {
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

    // A setting file with a red left and a blue right picture of this size, left only; the
    // left one's right half is `leftRightHalf`.
    std::string PairSettingFile(int width, int height, Rgb leftRightHalf = kRed) {
        Picture leftPicture(width, height, kRed);
        leftPicture.Fill(width / 2, 0, width - width / 2, height, leftRightHalf);
        EXPECT_TRUE(testsupport::SavePicture(leftPicture, left));
        EXPECT_TRUE(testsupport::SavePicture(Picture(width, height, kBlue), right));
        StereoEngine engine;
        engine.OpenSource(0, left.c_str(), true);
        engine.OpenSource(1, right.c_str(), true);
        engine.SetStereoType(ToInt(EnumStereoType::LeftOnly));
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
        const std::regex child("\\n\\s+0x[0-9a-f]+ [^\\n]*?(\\d+)x(\\d+)[+-]-?\\d+\\+(-?\\d+)");
        for (auto it = std::sregex_iterator(tree.begin(), tree.end(), child);
             it != std::sregex_iterator(); ++it) {
            const int w = std::stoi((*it)[1]), h = std::stoi((*it)[2]);
            if (w * h > sizes.viewWidth * sizes.viewHeight) {
                sizes.viewWidth = w;
                sizes.viewHeight = h;
                sizes.viewTop = std::stoi((*it)[3]);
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

}  // namespace frametest
