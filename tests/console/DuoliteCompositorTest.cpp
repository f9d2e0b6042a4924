// Duolite's two compositors as a user sees them: the same picture, still or movie, shown once
// with DUOVUE_COMPOSITOR=gl and once with =cpu, comes out of the window within a level per
// channel (a movie reaching the processor as the decoder's planes, in either matrix, and the
// GL as RGBA), with the statistics panel or the play control drawn over it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "testkit/GLTestWindow.h"
#include "testkit/ShownPictures.h"

namespace {

using testsupport::Crop;
using testsupport::Differences;
using testsupport::Gradient;
using testsupport::Picture;
using testsupport::ReadPng;
using testsupport::Rgb;
using testsupport::TempDir;

struct Shown {
    int exitCode = -1;
    std::string err;
    Picture shot;
};

Shown RunDuolite(const TempDir& dir, const std::string& arguments, const std::string& compositor,
                 const std::string& keys) {
    const std::string shot = dir.File("shot-" + compositor + ".png"), err = dir.File("err.txt");
    std::remove(shot.c_str());
    const std::string command =
        "ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 DUOVUE_TRACE=1 "
        "DUOVUE_COMPOSITOR=" +
        compositor + " DUOLITE_KEYS='" + keys + "' DUOLITE_SNAPSHOT=" + shot + " timeout 60 " +
        DUOLITE_PATH + " " + arguments + " >/dev/null 2>" + err + " </dev/null";
    const int status = std::system(command.c_str());
    Shown run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = testsupport::ReadBytes(err);
    run.shot = ReadPng(shot);
    return run;
}

constexpr char kProcessorFrames[] = "compositor: frames on the processor";
constexpr char kPlanarFrames[] = "Video frames go to the sink as the decoder's I420 planes";
constexpr char kRgbaFrames[] = "Video frames go to the sink as RGBA";

struct Method {
    const char* name;
    const char* keys;  // 't' steps from left only to the method
};
constexpr Method kMethods[] = {
    {"left only", ""},
    {"anaglyph", "tt"},
    {"row interleave", "ttttt"},
};

class DuoliteCompositors : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(testsupport::EnsureDisplay()); }

    // Both compositors on the same sources and keys: the pictures, and that the processor did
    // compose; with `planar`, that the processor took the movie's planes and the GL its RGBA
    // frames. Rows from `skip.first` up to `skip.second` are left out of the comparison.
    void Compare(const std::string& arguments, const Method& method,
                 const std::string& moreKeys = "", bool planar = false,
                 std::pair<int, int> skip = {0, 0}) {
        SCOPED_TRACE(method.name);
        const Shown gl = RunDuolite(dir, arguments, "gl", method.keys + moreKeys);
        const Shown cpu = RunDuolite(dir, arguments, "cpu", method.keys + moreKeys);
        ASSERT_EQ(gl.exitCode, 0) << gl.err;
        ASSERT_EQ(cpu.exitCode, 0) << cpu.err;
        EXPECT_NE(gl.err.find("compositor: gl, as DUOVUE_COMPOSITOR asks for it"),
                  std::string::npos)
            << gl.err;
        EXPECT_EQ(gl.err.find(kProcessorFrames), std::string::npos) << gl.err;
        EXPECT_NE(cpu.err.find("compositor: cpu, as DUOVUE_COMPOSITOR asks for it"),
                  std::string::npos)
            << cpu.err;
        EXPECT_NE(cpu.err.find(kProcessorFrames), std::string::npos) << cpu.err;
        EXPECT_EQ(cpu.err.find("compositor: frames on the GL"), std::string::npos) << cpu.err;
        if (planar) {
            EXPECT_NE(cpu.err.find(kPlanarFrames), std::string::npos) << cpu.err;
            EXPECT_NE(gl.err.find(kRgbaFrames), std::string::npos) << gl.err;
            EXPECT_EQ(gl.err.find(kPlanarFrames), std::string::npos) << gl.err;
        }
        ASSERT_GT(gl.shot.width, 0);
        ASSERT_EQ(gl.shot.width, cpu.shot.width);
        ASSERT_EQ(gl.shot.height, cpu.shot.height);
        const int width = gl.shot.width, height = gl.shot.height;
        const int below = std::min(skip.second, height);
        EXPECT_EQ(Differences(Crop(gl.shot, 0, 0, width, skip.first),
                              Crop(cpu.shot, 0, 0, width, skip.first)),
                  "");
        EXPECT_EQ(Differences(Crop(gl.shot, 0, below, width, height - below),
                              Crop(cpu.shot, 0, below, width, height - below)),
                  "");
    }
    TempDir dir;
};

TEST_F(DuoliteCompositors, AStillPairLooksTheSameOnEither) {
    const std::string left = dir.File("left.png"), right = dir.File("right.png");
    ASSERT_TRUE(testsupport::SavePicture(Gradient(160, 120, 0), left));
    ASSERT_TRUE(testsupport::SavePicture(Gradient(160, 120, 90), right));
    for (const Method& method : kMethods) Compare("'" + left + "' '" + right + "'", method);
}

TEST_F(DuoliteCompositors, AMovieFrameLooksTheSameOnEither) {
    // Side by side, still bars in both halves, stored without loss so that every frame is one,
    // in each matrix the frames may state.
    for (const char* colorimetry : {"bt601", "bt709"}) {
        SCOPED_TRACE(colorimetry);
        const std::string movie = dir.File(std::string("bars-") + colorimetry + ".mkv");
        if (!testsupport::MakeBarsMovie(movie, 256, 96, colorimetry))
            GTEST_SKIP() << "cannot make the movie here";
        // 'f' steps from separated pictures to side by side.
        for (const Method& method : kMethods) Compare("'" + movie + "'", method, "f", true);
    }
}

// The panel's second line, the frame rate, counts the frames each run happened to compose:
// its rows (baseline 32 in the default 16-pixel cell, glyphs above and below it) are left out.
constexpr std::pair<int, int> kFrameRateRows = {18, 37};

TEST_F(DuoliteCompositors, TheStatisticsPanelLooksTheSameOnEither) {
    const std::string left = dir.File("left.png");
    ASSERT_TRUE(testsupport::SavePicture(Gradient(320, 240, 0), left));
    for (const Method& method : kMethods)
        Compare("'" + left + "'", method, "s", false, kFrameRateRows);
    // A stopped movie's panel: position, duration and state stay put.
    const std::string movie = dir.File("bars.mkv");
    if (!testsupport::MakeBarsMovie(movie, 320, 240, ""))
        GTEST_SKIP() << "cannot make the movie here";
    for (const Method& method : kMethods)
        Compare("'" + movie + "'", method, "xs", false, kFrameRateRows);
}

TEST_F(DuoliteCompositors, ThePlayControlLooksTheSameOnEither) {
    const std::string movie = dir.File("bars.mkv");
    if (!testsupport::MakeBarsMovie(movie, 512, 96, ""))
        GTEST_SKIP() << "cannot make the movie here";
    // Side by side ('f'), stopped ('x': the knob and the time stay at the start) and the
    // control shown for good ('p' twice: Hide, Auto, Show); also with the panel over it.
    for (const char* keys : {"fxpp", "fxpps"}) {
        SCOPED_TRACE(keys);
        for (const Method& method : kMethods)
            Compare("'" + movie + "'", method, keys, false,
                    std::string(keys).find('s') != std::string::npos ? kFrameRateRows
                                                                     : std::pair<int, int>{0, 0});
    }
}

}  // namespace
