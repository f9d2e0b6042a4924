// The Duovue program itself, started as a user starts it, on a private X server, driven from
// outside and seen through screenshots of its window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;
using testsupport::Rgb;

constexpr Rgb kRed{200, 0, 0}, kBlue{0, 0, 200};
constexpr int kPictureWidth = 320, kPictureHeight = 200;

bool Near(Rgb a, Rgb b) {
    auto close = [](int x, int y) { return x - y < 8 && y - x < 8; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

class DuovueProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok());
        left = user.dir.File("left.png");
        right = user.dir.File("right.png");
        ASSERT_TRUE(testsupport::SavePicture(Picture(kPictureWidth, kPictureHeight, kRed), left));
        ASSERT_TRUE(testsupport::SavePicture(Picture(kPictureWidth, kPictureHeight, kBlue), right));
    }

    // A setting file with both pictures, in the given stereo type.
    std::string PairSettingFile(const std::string& name, std::int32_t stereoType = LeftOnly) {
        StereoEngine engine;
        // Before InitGL the names are only remembered, which is all the file needs.
        engine.OpenSource(0, left.c_str(), true);
        engine.OpenSource(1, right.c_str(), true);
        engine.SetStereoType(stereoType);
        const std::string path = user.dir.File(name);
        EXPECT_EQ(WriteSettingFile(engine, "", path.c_str()), 1);
        return path;
    }

    // The view's centre pixel: the view fills the frame below its menu bar.
    Rgb ViewCentre(Program& program, const std::string& window) {
        Picture shot = program.Screenshot(window);
        if (shot.width == 0) return {0, 0, 0};
        return shot.at(shot.width / 2, shot.height - kPictureHeight / 2);
    }

    // The centre once it shows `expected`, or what it shows after a few seconds: the first
    // frames come a moment after the window is mapped.
    Rgb WaitForViewCentre(Program& program, const std::string& window, Rgb expected) {
        Rgb seen{};
        for (int attempt = 0; attempt < 100; ++attempt) {
            seen = ViewCentre(program, window);
            if (Near(seen, expected)) break;
            usleep(50000);
        }
        return seen;
    }

    PrivateDisplay display{false};
    UserFolders user;
    std::string left, right;
};

TEST_F(DuovueProgram, WithoutAFileItShowsAnUntitledDocument) {
    Program program(display, user, DUOVUE_PATH, {});
    std::string window = program.WaitForWindow("Duovue");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(program.Name(window), "Untitled - Duovue");
}

struct OpenCase {
    const char* what;
    bool settingFile;
    const char* title;
};

// A picture or a setting file named on the command line is shown at the picture's size; only
// a setting file names the document.
TEST_F(DuovueProgram, AFileOnTheCommandLineIsShownAtItsSize) {
    const OpenCase cases[] = {
        {"picture", false, "Untitled - Duovue"},
        {"setting file", true, "pair.duv - Duovue"},
    };
    for (const OpenCase& c : cases) {
        const std::string file = c.settingFile ? PairSettingFile("pair.duv") : left;
        Program program(display, user, DUOVUE_PATH, {file});
        std::string window = program.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty()) << c.what;
        EXPECT_EQ(program.Name(window), c.title);
        int width = 0, height = 0;
        ASSERT_TRUE(program.Geometry(window, width, height));
        EXPECT_EQ(width, kPictureWidth) << c.what;
        EXPECT_GT(height, kPictureHeight) << c.what << ": the menu bar stands above the view";
        Rgb seen = WaitForViewCentre(program, window, kRed);
        EXPECT_TRUE(Near(seen, kRed)) << c.what << ": " << testsupport::ToString(seen);
    }
}

// A file that cannot be opened ends the program before its window is ever shown.
TEST_F(DuovueProgram, AFileThatCannotBeOpenedEndsTheProgramWithoutAWindow) {
    const std::string hostile = user.dir.File("hostile.png");
    testsupport::WriteBytes(hostile, std::string("\x89PNG\r\n\x1a\n garbage", 17));
    const std::string names[] = {user.dir.File("missing.png"), hostile, user.dir.path().string()};
    for (const std::string& name : names) {
        Program program(display, user, DUOVUE_PATH, {name});
        EXPECT_EQ(program.WaitForWindow("Duovue"), "") << name;
        int status = program.WaitForExit();
        EXPECT_NE(status, 0) << name;
        EXPECT_NE(status, -1) << name << ": it ended by itself";
    }
}

// Keys of the view's table reach the engine once the view has the focus.
TEST_F(DuovueProgram, KeysInTheViewChangeWhatItShows) {
    struct KeyCase {
        const char* keys;
        Rgb centre;
    };
    const KeyCase cases[] = {
        {"t", kBlue},      // right only
        {"t w", kRed},     // right only, eyes swapped
        {"ctrl+t", kRed},  // fade transition: nothing to see, nothing changes
    };
    const std::string file = PairSettingFile("keys.duv");
    for (const KeyCase& c : cases) {
        Program program(display, user, DUOVUE_PATH, {file});
        std::string window = program.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
        // X gives the keyboard to the window under a first click.
        int width = 0, height = 0;
        program.Geometry(window, width, height);
        program.Xdotool("mousemove --window " + window + " " + std::to_string(width / 2) + " " +
                        std::to_string(height - 20) + " click 1");
        program.Xdotool(std::string("key --delay 50 ") + c.keys);
        Rgb seen = WaitForViewCentre(program, window, c.centre);
        EXPECT_TRUE(Near(seen, c.centre)) << c.keys << ": " << testsupport::ToString(seen);
    }
}

}  // namespace
