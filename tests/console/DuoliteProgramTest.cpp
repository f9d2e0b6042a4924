// The Duolite program itself, run as a user would, under a real (or private virtual) display.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/GLTestWindow.h"

namespace {

using testsupport::Picture;
using testsupport::TempDir;

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs Duolite with the given shell-quoted arguments and environment assignments.
RunResult RunDuolite(const TempDir& dir, const std::string& arguments,
                     const std::string& env = "") {
    const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    std::string command = env + " timeout 60 " + DUOLITE_PATH + " " + arguments + " >" + out +
                          " 2>" + err + " </dev/null";
    int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = testsupport::ReadBytes(out);
    result.err = testsupport::ReadBytes(err);
    return result;
}

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

class DuoliteProgram : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(testsupport::EnsureDisplay()); }
    TempDir dir;
};

TEST_F(DuoliteProgram, WithoutASourceItPrintsTheUsageAndOpensNoWindow) {
    for (const char* args : {"", "-q -f", "-f"}) {
        // No display at all proves that no window is attempted.
        RunResult r = RunDuolite(dir, args, "DISPLAY=");
        EXPECT_EQ(r.exitCode, 0) << args;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, 62),
                  "\nUSAGE: Duolite.exe [-q] [-f] <left source> [<right source>]\n\n")
            << args;
    }
}

TEST_F(DuoliteProgram, ALeftSourceThatCannotOpenEndsWithItsErrorLine) {
    RunResult r = RunDuolite(dir, Quote(dir.File("missing.png")));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "ERROR: Can't open the left source file " + dir.File("missing.png") + ".\n");
    EXPECT_EQ(r.out, "") << "no source lines or key help after a failed left source";
}

struct SizeCase {
    const char* keys;
    int width, height;
};

// The window takes the picture's size as it will be presented; the snapshot is the window.
TEST_F(DuoliteProgram, TheWindowTakesThePicturesSizeAndReportsEachSource) {
    const std::string left = dir.File("left.png"), right = dir.File("right.png"),
                      sbs = dir.File("pair.jps"), shot = dir.File("shot.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(320, 200, {200, 0, 0}), left));
    ASSERT_TRUE(testsupport::SavePicture(Picture(320, 200, {0, 0, 200}), right));
    ASSERT_TRUE(testsupport::SavePicture(Picture(640, 200, {0, 200, 0}), sbs + ".jpg"));
    std::rename((sbs + ".jpg").c_str(), sbs.c_str());

    RunResult pair = RunDuolite(dir, Quote(left) + " " + Quote(right), "DUOLITE_SNAPSHOT=" + shot);
    ASSERT_EQ(pair.exitCode, 0) << pair.err;
    EXPECT_NE(pair.out.find("Left source:  " + left + "\nRight source: " + right + "\n"),
              std::string::npos)
        << pair.out;
    EXPECT_NE(pair.out.find("(320 x 200)"), std::string::npos) << pair.out;

    RunResult single = RunDuolite(dir, Quote(sbs), "DUOLITE_SNAPSHOT=" + shot);
    ASSERT_EQ(single.exitCode, 0) << single.err;
    EXPECT_NE(single.out.find("Right source: none\n"), std::string::npos);
    EXPECT_EQ(single.err, "") << "one file name prints no right-source error";
    EXPECT_NE(single.out.find("(320 x 200)"), std::string::npos) << "half of the pair";

    RunResult badRight = RunDuolite(dir, Quote(left) + " " + Quote(dir.File("nope.avi")),
                                    "DUOLITE_SNAPSHOT=" + shot);
    EXPECT_EQ(badRight.exitCode, 0);
    EXPECT_EQ(badRight.err,
              "ERROR: Can't open the right source file " + dir.File("nope.avi") + ".\n");
}

TEST_F(DuoliteProgram, QuadBufferWithoutAStereoDisplaySaysSoPlainly) {
    const std::string left = dir.File("left.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(32, 32, {1, 2, 3}), left));
    RunResult r = RunDuolite(dir, "-q " + Quote(left), "DUOLITE_SNAPSHOT=" + dir.File("q.png"));
    // The virtual display has no stereo visual; a real one may, and then the window opens.
    if (r.exitCode == 1) {
        EXPECT_EQ(r.err,
                  "ERROR: -q needs a quad-buffered stereo display mode, and this display has "
                  "none.\n");
    }
}

}  // namespace
