// The Duolite program itself, run as a user would, under a real (or private virtual) display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/ConsoleOptions.h"
#include "testkit/GLTestWindow.h"

namespace {

using testsupport::Picture;
using testsupport::ReadPng;
using testsupport::Rgb;
using testsupport::TempDir;

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs Duolite with the given shell-quoted arguments and environment assignments.
RunResult RunDuolite(const TempDir& dir, const std::string& arguments,
                     const std::string& env = "") {
    const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    // The program's own exit leaves the GL driver's allocations to the process end, where leak
    // reports cannot name the unloaded driver; its engine is checked in the engine's tests.
    std::string command = "ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 " + env + " timeout 60 " +
                          DUOLITE_PATH + " " + arguments + " >" + out + " 2>" + err + " </dev/null";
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
        // It names every option the command line takes.
        for (const std::string& option : ConsoleOptionTexts())
            EXPECT_NE(r.err.find("\noptions: " + option + " : "), std::string::npos)
                << option << " in " << r.err;
    }
}

struct FailureCase {
    const char* what;
    std::string name;    // the argument
    const char* reason;  // the line after the error line
};

// A source that cannot open ends the program with a failure status and says why, in words,
// when the trace is not there to say it.
TEST_F(DuoliteProgram, ALeftSourceThatCannotOpenEndsWithItsErrorLineAndTheReason) {
    const std::string damaged = dir.File("damaged.png"), text = dir.File("notes.avi"),
                      folder = dir.File("folder.avi"), unknown = dir.File("unknown.mkv");
    testsupport::WriteBytes(damaged, std::string("\x89PNG\r\n\x1a\n") + std::string(64, 'x'));
    testsupport::WriteBytes(text, "just some words, not a movie\n");
    std::filesystem::create_directory(folder);
    // A Matroska movie whose codec nobody decodes: the codec name is changed in place.
    const std::string vp8 = dir.File("vp8.mkv");
    const std::string make =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 "
        "-t 1 -c:v libvpx '" +
        vp8 + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string bytes = testsupport::ReadBytes(vp8);
    ASSERT_NE(bytes.find("V_VP8"), std::string::npos);
    bytes.replace(bytes.find("V_VP8"), 5, "V_QQQ");
    testsupport::WriteBytes(unknown, bytes);

    const FailureCase cases[] = {
        {"missing", dir.File("missing.png"), "the file was not found"},
        {"missing movie", dir.File("missing.avi"), "the file was not found"},
        {"folder", folder, "it is not a regular file"},
        {"damaged picture", damaged, "unsupported or damaged picture"},
        {"text as movie", text, "neither a picture nor a movie that can be played"},
        {"codec without decoder", unknown, "no decoder for this stream"},
        {"name past the path limit", "/" + std::string(4200, 'n') + ".png",
         "the name is longer than the system's path limit"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = RunDuolite(dir, Quote(c.name), "DUOVUE_TRACE=");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "ERROR: Can't open the left source file " + c.name +
                             ".\nReason: " + c.reason + ".\n");
        EXPECT_EQ(r.out, "") << "no source lines or key help after a failed left source";
    }
    // With the trace on, the trace tells the story: its lines, and no reason line.
    RunResult traced = RunDuolite(dir, Quote(dir.File("missing.avi")), "DUOVUE_TRACE=1");
    EXPECT_EQ(traced.exitCode, 1);
    EXPECT_EQ(traced.err.find("Reason:"), std::string::npos) << traced.err;
    EXPECT_NE(traced.err.find("Could not add source filter to graph!  hr=0x80070002: "),
              std::string::npos)
        << traced.err;
    EXPECT_EQ(traced.err.find('\r'), std::string::npos) << "trace lines end in a plain newline";
}

TEST_F(DuoliteProgram, HelpAndVersionPrintAndEndWellAndAFileSoNamedIsReachedByPath) {
    RunResult help = RunDuolite(dir, "--help", "DISPLAY=");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.substr(0, 8), "\nUSAGE: ");
    EXPECT_NE(help.out.find("[Esc] Exit the program.\n"), std::string::npos) << help.out;
    RunResult version = RunDuolite(dir, "-f --version", "DISPLAY=");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.substr(0, 8), "Duolite ");
    EXPECT_EQ(version.out.back(), '\n');

    const std::string shot = dir.File("shot.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(32, 24, {0, 200, 0}), dir.File("--help.png")));
    RunResult byPath =
        RunDuolite(dir, "'" + dir.path().string() + "/--help.png'", "DUOLITE_SNAPSHOT=" + shot);
    EXPECT_EQ(byPath.exitCode, 0) << byPath.err;
    EXPECT_NE(byPath.out.find("(32 x 24)"), std::string::npos) << byPath.out;
}

// The snapshot is the window as it is seen, top row first; one that cannot be written fails
// the run, with the reason, rather than passing for a written one.
TEST_F(DuoliteProgram, TheSnapshotIsTheWindowTopRowFirstAndAFailedOneFails) {
    Picture picture(64, 48, {0, 200, 0});
    picture.Fill(0, 0, 16, 12, {200, 0, 0});
    const std::string source = dir.File("corner.png"), shot = dir.File("shot.png");
    ASSERT_TRUE(testsupport::SavePicture(picture, source));
    RunResult run = RunDuolite(dir, Quote(source), "DUOLITE_SNAPSHOT=" + shot);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture snapshot = ReadPng(shot);
    ASSERT_EQ(snapshot.width, 64);
    ASSERT_EQ(snapshot.height, 48);
    EXPECT_EQ(snapshot.at(2, 2), (Rgb{200, 0, 0})) << "the top left corner";
    EXPECT_EQ(snapshot.at(2, 45), (Rgb{0, 200, 0})) << "the bottom left corner";
    EXPECT_EQ(snapshot.at(61, 2), (Rgb{0, 200, 0})) << "the top right corner";

    const std::string nowhere = dir.File("no-such-folder/shot.png");
    RunResult failed = RunDuolite(dir, Quote(source), "DUOLITE_SNAPSHOT=" + nowhere);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("ERROR: Can't write the screenshot " + nowhere + ".\n"),
              std::string::npos)
        << failed.err;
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

    // A pair one pixel wide has no half to size the window by: it keeps its first size
    // rather than asking the X server for a window of no width, which ended the program.
    const std::string thin = dir.File("thin.pns");
    ASSERT_TRUE(testsupport::SavePicture(Picture(1, 8, {0, 200, 0}), thin + ".png"));
    std::rename((thin + ".png").c_str(), thin.c_str());
    RunResult narrow = RunDuolite(dir, Quote(thin), "DUOLITE_SNAPSHOT=" + shot);
    ASSERT_EQ(narrow.exitCode, 0) << narrow.err;
    EXPECT_NE(narrow.out.find("(640 x 480)"), std::string::npos) << narrow.out;

    RunResult badRight = RunDuolite(dir, Quote(left) + " " + Quote(dir.File("nope.avi")),
                                    "DUOLITE_SNAPSHOT=" + shot);
    EXPECT_EQ(badRight.exitCode, 0);
    EXPECT_EQ(badRight.err, "ERROR: Can't open the right source file " + dir.File("nope.avi") +
                                ".\nReason: the file was not found.\n");
}

// The test display is 1920 x 1200: a wider picture gets a window as wide as the screen, in
// the picture's proportions, and the snapshot shows the picture itself, not the first size.
TEST_F(DuoliteProgram, APictureLargerThanTheScreenGetsAWindowThatFitsIt) {
    const std::string wide = dir.File("wide.png"), shot = dir.File("shot.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(3840, 960, {0, 200, 0}), wide));
    RunResult r = RunDuolite(dir, Quote(wide), "DUOLITE_SNAPSHOT=" + shot);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("(1920 x 480)"), std::string::npos) << r.out;
    Picture picture = ReadPng(shot);
    EXPECT_EQ(picture.at(10, 10), (testsupport::Rgb{0, 200, 0}));
    EXPECT_EQ(picture.at(1910, 470), (testsupport::Rgb{0, 200, 0}));
}

// What the screen itself shows once the first frame is up, with no snapshot to recompose it:
// the whole picture at the window's new size. The software renderer takes a window's new
// size only at a swap, so a frame composed right after the resize showed a 640 x 480 corner
// of the picture, and with nothing changing it stayed so. The run has a display of its own,
// so that no other test's window lies over this one.
TEST_F(DuoliteProgram, TheScreenShowsTheWholePictureOnceTheFirstFrameIsUp) {
    const std::string picture = dir.File("quadrants.png"), log = dir.File("frames.txt"),
                      shot = dir.File("screen.png");
    const testsupport::Rgb colours[4] = {
        {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};  // by quadrant, row-wise
    Picture quadrants(1600, 1000, colours[0]);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1600; ++x) quadrants.at(x, y) = colours[(y / 500) * 2 + x / 800];
    ASSERT_TRUE(testsupport::SavePicture(quadrants, picture));
    const std::string run =
        "env -u DISPLAY " + std::string(SOURCE_DIR) + "/scripts/with-display sh -c '" +
        "DUOLITE_FRAME_LOG=" + log + " " + DUOLITE_PATH + " " + picture +
        " >/dev/null 2>&1 & for i in $(seq 200); do grep -q \"^frames [1-9]\" " + log +
        " 2>/dev/null && break; sleep 0.05; done; sleep 0.5; xwd -root -silent | convert xwd:- " +
        shot + "; kill $!'";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const Picture screen = ReadPng(shot);
    ASSERT_GE(screen.width, 1700) << "no screen shot";
    // The window lies at 100, 100 with the picture's size.
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(screen.at(100 + 400 + (q % 2) * 800, 100 + 250 + (q / 2) * 500), colours[q])
            << "quadrant " << q;
}

// A shown still picture lets the loop rest; a key typed while it rests wakes it, and the
// window shows what the key chose.
TEST_F(DuoliteProgram, AtRestTheLoopWakesForAKeyAndShowsItsChange) {
    const std::string left = dir.File("left.png"), right = dir.File("right.png"),
                      trace = dir.File("trace.txt"), shot = dir.File("shot.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(64, 48, {200, 0, 0}), left));
    ASSERT_TRUE(testsupport::SavePicture(Picture(64, 48, {0, 0, 200}), right));
    struct Case {
        const char* keys;
        testsupport::Rgb centre;
    };
    const Case cases[] = {{"t", {0, 0, 200}}, {"t w", {200, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::remove(trace.c_str());
        std::remove(shot.c_str());
        const std::string run =
            "env -u DISPLAY " + std::string(SOURCE_DIR) + "/scripts/with-display sh -c '" +
            "DUOVUE_TRACE=" + trace + " " + DUOLITE_PATH + " " + left + " " + right +
            " >/dev/null 2>&1 & for i in $(seq 200); do grep -q \"loop rests\" " + trace +
            " 2>/dev/null && break; sleep 0.05; done; w=$(xdotool search --name Duolite | head "
            "-1);" +
            " xdotool windowfocus --sync $w key " + c.keys + "; sleep 0.5;" +
            " xwd -id $w -silent | convert xwd:- " + shot + "; kill $!'";
        ASSERT_EQ(std::system(run.c_str()), 0);
        const std::string lines = testsupport::ReadBytes(trace);
        const std::size_t rests = lines.find("Duolite: the loop rests");
        ASSERT_NE(rests, std::string::npos) << lines;
        EXPECT_NE(lines.find("Duolite: the loop ticks again", rests), std::string::npos) << lines;
        const Picture picture = ReadPng(shot);
        ASSERT_EQ(picture.width, 64);
        EXPECT_EQ(picture.at(32, 24), c.centre);
    }
}

// The keys reach the engine in the running program: the window shows what they chose.
TEST_F(DuoliteProgram, KeysChangeWhatTheWindowShows) {
    const std::string left = dir.File("left.png"), right = dir.File("right.png"),
                      shot = dir.File("shot.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(64, 48, {200, 0, 0}), left));
    ASSERT_TRUE(testsupport::SavePicture(Picture(64, 48, {0, 0, 200}), right));
    struct Case {
        const char* keys;
        testsupport::Rgb centre;
    };
    const Case cases[] = {
        {"", {200, 0, 0}},    // left only
        {"t", {0, 0, 200}},   // right only
        {"tw", {200, 0, 0}},  // right only, eyes swapped
        {"T", {200, 0, 0}},   // upper case does nothing
    };
    for (const Case& c : cases) {
        RunResult r =
            RunDuolite(dir, Quote(left) + " " + Quote(right),
                       std::string("DUOLITE_KEYS='") + c.keys + "' DUOLITE_SNAPSHOT=" + shot);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Picture picture = ReadPng(shot);
        ASSERT_EQ(picture.width, 64) << c.keys;
        EXPECT_EQ(picture.at(32, 24), c.centre) << "keys '" << c.keys << "'";
    }
}

TEST_F(DuoliteProgram, FullScreenOptionAnywhereFillsTheScreen) {
    const std::string left = dir.File("left.png"), shot = dir.File("shot.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(64, 48, {200, 0, 0}), left));
    for (const std::string& args : {"-f " + Quote(left), Quote(left) + " -f"}) {
        RunResult r = RunDuolite(dir, args, "DUOLITE_SNAPSHOT=" + shot);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.find("(64 x 48)"), std::string::npos) << args << ": " << r.out;
        Picture picture = ReadPng(shot);
        EXPECT_GT(picture.width, 64) << args;
        EXPECT_EQ(picture.at(picture.width / 2, picture.height / 2), (testsupport::Rgb{200, 0, 0}))
            << args;
    }
}

// A side-by-side movie plays in the program: the snapshot shows its left half's colour.
TEST_F(DuoliteProgram, ASideBySideMoviePlays) {
    const std::string movie = dir.File("sbs.mkv"), shot = dir.File("shot.png");
    // Left half red, right half blue, 2 seconds.
    const std::string make =
        "gst-launch-1.0 -q videotestsrc num-buffers=50 pattern=solid-color foreground-color="
        "0xffff0000 ! video/x-raw,width=64,height=48,framerate=25/1 ! videobox right=-64 "
        "fill=black ! videomixer name=m ! videoconvert ! vp8enc ! matroskamux ! filesink "
        "location='" +
        movie +
        "' videotestsrc num-buffers=50 pattern=solid-color "
        "foreground-color=0xff0000ff ! video/x-raw,width=64,height=48,framerate=25/1 ! "
        "videobox left=-64 border-alpha=0 ! m. >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot make the movie here";
    RunResult r = RunDuolite(dir, "-f " + Quote(movie), "DUOLITE_KEYS=f DUOLITE_SNAPSHOT=" + shot);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Left source:  " + movie), std::string::npos);
    Picture picture = ReadPng(shot);
    ASSERT_GT(picture.width, 0);
    const testsupport::Rgb centre = picture.at(picture.width / 2, picture.height / 2);
    EXPECT_GT(centre.r, 150) << testsupport::ToString(centre) << ": the left half, red";
    EXPECT_LT(centre.b, 100) << testsupport::ToString(centre);
}

// A movie that opens and plays, then fails where a second recording of another codec begins
// (only the first video stream is shown): the program says so, in the style of a failed
// open, and goes on running. The trace, when on, tells the event instead of the reason line.
TEST_F(DuoliteProgram, AMovieThatFailsWhilePlayingIsToldAndTheProgramGoesOn) {
    const std::string movie = dir.File("joined.ts");
    const std::string source =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "testsrc=size=64x48:rate=25:duration=1 ";
    const std::string make = source + "-c:v mpeg2video -f mpegts '" + movie + ".1' && " + source +
                             "-c:v libx264 -pix_fmt yuv420p -output_ts_offset 1 -f mpegts '" +
                             movie + ".2' && cat '" + movie + ".1' '" + movie + ".2' > '" + movie +
                             "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    struct Case {
        const char* trace;
        std::string expected;  // on standard error, besides trace lines
    };
    const std::string error = "ERROR: Can't go on playing the left source file " + movie + ".\n";
    const Case cases[] = {
        {"", error + "Reason: its stream failed while playing.\n"},
        {"1", error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::string err = dir.File("stderr.txt");
        // The run before left its error line in the file, which the wait below would otherwise
        // find before the program started writing the file anew.
        std::remove(err.c_str());
        // Runs until the error line is out, then ends it from outside: the shell's status is
        // that of the kill, which fails when the program has ended by itself.
        const std::string run = "DUOVUE_TRACE=" + std::string(c.trace) + " " + DUOLITE_PATH + " " +
                                Quote(movie) + " >/dev/null 2>" + err + " </dev/null & " +
                                "for i in $(seq 400); do grep -q '^ERROR:' " + err +
                                " && break; sleep 0.05; done; sleep 0.3; kill $!";
        ASSERT_EQ(std::system(run.c_str()), 0) << "the program went on";
        const std::string written = testsupport::ReadBytes(err);
        EXPECT_NE(written.find(c.expected), std::string::npos) << written;
        if (c.trace[0] != '\0') {
            EXPECT_EQ(written.find("Reason:"), std::string::npos) << written;
            EXPECT_NE(written.find("Event: movie error in slot 0: its stream failed while playing"),
                      std::string::npos)
                << written;
        } else {
            EXPECT_EQ(written, c.expected) << "the error and its reason, once";
        }
    }
}

TEST_F(DuoliteProgram, QuadBufferWithoutAStereoDisplaySaysSoPlainly) {
    const std::string left = dir.File("left.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(32, 32, {1, 2, 3}), left));
    RunResult r = RunDuolite(dir, "-q " + Quote(left), "DUOLITE_SNAPSHOT=" + dir.File("q.png"));
    // The virtual display has no stereo visual; a real one may, and then the window opens.
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << ": " << r.err;
    if (r.exitCode == 1) {
        EXPECT_EQ(r.err,
                  "ERROR: -q needs a quad-buffered stereo display mode, and this display has "
                  "none.\n");
    }
}

}  // namespace
