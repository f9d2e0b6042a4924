// duvuhost for real on a private X server: controls created through the per-user registry,
// put in place on a page, driven by the host's steps, photographed and saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "platform/FrameLog.h"
#include "testkit/SanitizedBuild.h"
#include "testkit/ShownPictures.h"
#include "testkit/TestSupport.h"
#include "tests/desktop/ProgramDriver.h"
#include "tests/movie/MovieFixtures.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;
using testsupport::Rgb;

// A rectangle in pixels. All zeros stands for "not placed", so tests check the width before using
// the rest. The placing test also uses it for a place relative to the object's box.
struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
};

// What one run of the host left behind. The status stays -1 until Host() stores the exit code, so
// a run that was never finished cannot pass for a good one.
struct HostRun {
    int status = -1;
    std::string output;
    // Every place the host printed for the control, in order.
    std::vector<Placed> Places(const std::string& id) const {
        std::vector<Placed> places;
        // The id goes into the pattern as it is, so it must hold no regex characters. Only plain
        // digits match: a line with a negative coordinate is not taken as a place.
        const std::regex placed(id + " placed (\\d+) (\\d+) (\\d+) (\\d+)");
        // The iterator keeps pointing into the output and at the pattern, so the pattern has to be
        // a named local that outlives the loop, not a temporary.
        for (auto m = std::sregex_iterator(output.begin(), output.end(), placed);
             m != std::sregex_iterator(); ++m)
            places.push_back(
                {std::stoi((*m)[1]), std::stoi((*m)[2]), std::stoi((*m)[3]), std::stoi((*m)[4])});
        return places;
    }
    // The last printed place is the current one, since the host may print several as it moves the
    // control. An id that never appears gives the zero rectangle instead of failing here.
    Placed Where(const std::string& id) const {
        const std::vector<Placed> places = Places(id);
        return places.empty() ? Placed{} : places.back();
    }
    // A plain substring search over the whole output. The text may span line breaks, which lets a
    // test check that several lines follow each other directly.
    bool Has(const std::string& line) const { return output.find(line) != std::string::npos; }
};

class HostProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can
        // rely on a display and a registered control.
        if (!display.ok()) GTEST_SKIP() << "no X server";
        Program reg(display, user, DUVUREG_PATH, {DUVUCTRL_PATH});
        ASSERT_EQ(reg.WaitForExit(), 0);
    }

    // The body is written unescaped: callers supply finished markup, entities included. The
    // returned path is what Host() takes as its page.
    std::string WritePage(const std::string& name, const std::string& body) {
        const std::string path = user.dir.File(name);
        testsupport::WriteBytes(
            path, "<html><head><title>Test</title></head><body>\n" + body + "</body></html>\n");
        return path;
    }

    // The check is an EXPECT because ASSERT macros only work in functions returning void. A failed
    // save is therefore reported, but the test goes on with the path.
    std::string PictureFile(const std::string& name, int w, int h, Rgb colour) {
        const std::string path = user.dir.File(name);
        EXPECT_TRUE(testsupport::SavePicture(testsupport::Picture(w, h, colour), path));
        return path;
    }

    HostRun Host(const std::string& page, const std::vector<std::string>& steps,
                 const std::string& extraEnv = "") {
        std::vector<std::string> args = {page};
        for (const std::string& s : steps) {
            args.push_back("--do");
            args.push_back(s);
        }
        HostRun run;
        Program host(display, user, DUVUHOST_PATH, args, extraEnv);
        run.status = host.WaitForExit();
        run.output = host.Output();
        return run;
    }

    // Both are handed to every program of a test, so a page or setting saved by one run can be
    // opened by the next.
    PrivateDisplay display{false};
    UserFolders user;
};

// Builds one object element from Param() lines. Nothing is checked or escaped, which lets the
// bad-page test pass an empty id, a strange class or a negative height on purpose.
std::string Object(const std::string& id, int w, int h, const std::string& params,
                   const std::string& classId = "progid:DUOVUE.DuovueCtrl.1") {
    return "<object id=\"" + id + "\" classid=\"" + classId + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\">\n" + params + "</object>\n";
}

// The value must hold no double quote, as it would end the attribute early. SavedParams() looks
// for this same name-then-value form in saved pages.
std::string Param(const std::string& name, const std::string& value) {
    return "  <param name=\"" + name + "\" value=\"" + value + "\">\n";
}

// Expects 0 to 255: the cast keeps the low eight bits, so 300 would become 44. Text that is not a
// number makes std::stoi throw.
std::uint8_t Byte(const std::ssub_match& text) {
    return static_cast<std::uint8_t>(std::stoi(text.str()));
}

// Allows each channel to be off by 8: 192 passes for 200, 191 does not. The channels are compared
// as ints, so the difference can go below zero without wrapping. The colours the tests tell apart
// differ by far more.
bool Near(Rgb a, Rgb b) {
    auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// Whatever window the host gives, the toolkit has nothing to complain of: its warnings name
// a wrong state of a window or widget of ours.
bool ToolkitComplains(const std::string& out) {
    // GLib prints the log domain, a hyphen and the level, as in "Gtk-CRITICAL". The hyphen keeps a
    // bare word such as WARNING in other output from counting.
    for (const char* what : {"-CRITICAL", "-WARNING", "-ERROR"})
        if (out.find(what) != std::string::npos) return true;
    return false;
}

TEST_F(HostProgram, TwoControlsOnOnePageDrawTheirOwnPictureAndMethodWithNoContextLeftCurrent) {
    const Rgb red{200, 30, 30}, blue{30, 30, 200}, green{30, 200, 30};
    // Type 0 is expected to show the left file and Type 1 the right one, and blue is the file
    // neither should show. The second object names blue.png without writing it; the first object's
    // PictureFile() call does that, and both are built before the host starts.
    const std::string page = WritePage(
        "two.html", "<p>Two controls &amp; some text.</p>\n" +
                        Object("left", 160, 120,
                               Param("LeftFileName", PictureFile("red.png", 64, 48, red)) +
                                   Param("RightFileName", PictureFile("blue.png", 64, 48, blue)) +
                                   Param("Type", "0")) +
                        Object("right", 200, 100,
                               Param("LeftFileName", user.dir.File("blue.png")) +
                                   Param("RightFileName", PictureFile("green.png", 64, 48, green)) +
                                   Param("Type", "1")));
    const std::string shot = user.dir.File("shot.png");
    HostRun run =
        Host(page, {"wait 300", "left.StereoType", "right.StereoType", "shot " + shot, "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Has("left event NeedsResize")) << run.output;
    EXPECT_TRUE(run.Has("left.StereoType = 0")) << run.output;
    EXPECT_TRUE(run.Has("right.StereoType = 1")) << run.output;
    EXPECT_FALSE(run.Has("GL context is current")) << run.output;

    const testsupport::Picture picture = testsupport::ReadPng(shot);
    // An unreadable screenshot must stop the test here, before pixels are looked up in it.
    ASSERT_GT(picture.width, 0);
    const struct {
        const char* id;
        Rgb expected;
    } cases[] = {{"left", red}, {"right", green}};
    for (const auto& c : cases) {
        const Placed p = run.Where(c.id);
        ASSERT_GT(p.width, 0) << c.id << "\n" << run.output;
        // The centre lies in the picture whether or not there are bars. A 64x48 picture fills
        // 160x120, but in 200x100 it is about 133 wide with bars at the sides.
        const Rgb centre = picture.at(p.x + p.width / 2, p.y + p.height / 2);
        EXPECT_TRUE(Near(centre, c.expected)) << c.id << ": " << testsupport::ToString(centre)
                                              << " expected " << testsupport::ToString(c.expected);
    }
}

// Two red pictures in anaglyph, in the default red and blue eyes: the colour masks show the
// left eye's red alone; the least-squares matrices (the red-cyan pair, which red-blue glasses
// take) show 255 * (0.437 - 0.011, -0.062 + 0.377, -0.048 - 0.026), clamped: about (109, 80, 0).
TEST_F(HostProgram, TheAnaglyphMethodPropertyMixesTwoRedEyesByTheMatrices) {
    const Rgb red{255, 0, 0};
    const std::string picture = PictureFile("red.png", 64, 48, red);
    auto control = [&](const std::string& id, const char* method) {
        return Object(id, 128, 96,
                      Param("LeftFileName", picture) + Param("RightFileName", picture) +
                          Param("Type", "2") + Param("AnaglyphMethod", method));
    };
    const std::string page =
        WritePage("anaglyph.html", control("masks", "0") + control("dubois", "1"));
    const std::string shot = user.dir.File("shot.png");
    HostRun run = Host(page, {"wait 300", "dubois.AnaglyphMethod", "shot " + shot, "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Has("dubois.AnaglyphMethod = 1")) << run.output;
    const testsupport::Picture screen = testsupport::ReadPng(shot);
    ASSERT_GT(screen.width, 0);
    const struct {
        const char* id;
        Rgb expected;
    } cases[] = {{"masks", red}, {"dubois", {109, 80, 0}}};
    for (const auto& c : cases) {
        const Placed p = run.Where(c.id);
        ASSERT_GT(p.width, 0) << c.id << "\n" << run.output;
        const Rgb centre = screen.at(p.x + p.width / 2, p.y + p.height / 2);
        EXPECT_TRUE(Near(centre, c.expected)) << c.id << ": " << testsupport::ToString(centre)
                                              << " expected " << testsupport::ToString(c.expected);
    }
}

TEST_F(HostProgram, AStillPictureIsSwappedOnlyWhileItChangesAndStaysShown) {
    // Both sides use the same file, so the expected colour does not depend on the stereo type,
    // which the page leaves unset.
    const Rgb red{200, 30, 30};
    const std::string page =
        WritePage("still.html", Object("still", 160, 120,
                                       Param("LeftFileName", PictureFile("red.png", 64, 48, red)) +
                                           Param("RightFileName", user.dir.File("red.png"))));
    const std::string log = user.dir.File("frames"), shot = user.dir.File("shot.png");
    HostRun run;
    {
        // Started directly rather than through Host(), because this run also needs an environment
        // setting that turns on the frame log. The block ends the Program object before the log is
        // read.
        Program host(display, user, DUVUHOST_PATH,
                     {page, "--do", "wait 2000", "--do", "shot " + shot, "--do", "quit"},
                     "DUVUCTRL_FRAME_LOG=" + log);
        run.status = host.WaitForExit();
        run.output = host.Output();
    }
    ASSERT_EQ(run.status, 0) << run.output;
    // Drawn every tick, two seconds would be some two hundred swaps; the picture changes only
    // while it opens and takes its place.
    const platform::FrameLogSummary frames = platform::ReadFrameLog(log + ".1");
    // The lower bound keeps a run that drew nothing from passing as an idle one.
    EXPECT_GE(frames.frames, 1);
    EXPECT_LT(frames.frames, 40);
    // The screenshot is taken after all that idling: the picture is still in the window.
    const testsupport::Picture picture = testsupport::ReadPng(shot);
    const Placed p = run.Where("still");
    ASSERT_GT(p.width, 0) << run.output;
    EXPECT_TRUE(Near(picture.at(p.x + p.width / 2, p.y + p.height / 2), red));
}

// A control whose still picture is shown stops its draw timer; what the host sets while it
// rests wakes it, and the change is drawn.
TEST_F(HostProgram, ARestingControlDrawsWhatTheHostSetsWhileItRests) {
    const Rgb red{200, 30, 30}, blue{30, 30, 200};
    const std::string page = WritePage(
        "resting.html", Object("still", 160, 120,
                               Param("LeftFileName", PictureFile("red.png", 64, 48, red)) +
                                   Param("RightFileName", PictureFile("blue.png", 64, 48, blue)) +
                                   Param("Type", "0")));
    const struct {
        const char* set;
        Rgb expected;
        bool changes;  // the picture changes, so the timer ticks again to draw it
    } cases[] = {{"still.StereoType = 1", blue, true},
                 {"still.Swap = true", blue, true},
                 {"still.Zoom = 1", red, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const std::string trace = user.dir.File("trace"), shot = user.dir.File("shot.png");
        std::remove(trace.c_str());
        HostRun run;
        {
            Program host(display, user, DUVUHOST_PATH,
                         {page, "--do", "wait 1500", "--do", c.set, "--do", "wait 300", "--do",
                          "shot " + shot, "--do", "quit"},
                         "DUOVUE_TRACE=" + trace);
            run.status = host.WaitForExit();
            run.output = host.Output();
        }
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string lines = testsupport::ReadBytes(trace);
        const std::size_t rests = lines.find("DuvuCtrl: the draw timer rests");
        ASSERT_NE(rests, std::string::npos) << lines;
        if (c.changes) {
            EXPECT_NE(lines.find("DuvuCtrl: the draw timer ticks again", rests), std::string::npos)
                << lines;
        }
        const testsupport::Picture picture = testsupport::ReadPng(shot);
        const Placed p = run.Where("still");
        ASSERT_GT(p.width, 0) << run.output;
        const Rgb centre = picture.at(p.x + p.width / 2, p.y + p.height / 2);
        EXPECT_TRUE(Near(centre, c.expected)) << testsupport::ToString(centre);
    }
}

// A Python GTK host (PyGObject, the module through ctypes) with two controls showing still
// pictures: the host's own 1 ms timeout and its idle callbacks still run. Controls that slept
// in every tick once left the idle callbacks no turn at all.
TEST_F(HostProgram, StillControlsLeaveAPythonGtkHostItsTimeoutsAndIdleTime) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the interpreter cannot load a module built with a sanitizer";
#endif
    if (std::system("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\")' "
                    ">/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3-gi with GTK 3";
    Program host(display, user, "/usr/bin/python3", {PYTHON_GTK_HOST, DUVUCTRL_PATH, "--check"});
    const int status = host.WaitForExit();
    EXPECT_EQ(status, 0) << host.Output();
}

// The params of each saved object, in order, as name=value lines.
std::string SavedParams(const std::string& path) {
    // A file that cannot be opened leaves the text empty, so the result is an empty string and the
    // caller's searches fail.
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::string out;
    // Matches only double-quoted attributes with the name first. Values are taken raw, without
    // undoing entities.
    std::regex param("<param name=\"([^\"]*)\" value=\"([^\"]*)\">");
    for (auto i = std::sregex_iterator(text.begin(), text.end(), param);
         i != std::sregex_iterator(); ++i)
        out += (*i)[1].str() + "=" + (*i)[2].str() + "\n";
    return out;
}

TEST_F(HostProgram, StepsSetReadCallSaveAndTheSavedPageReproducesEveryStoredKey) {
    const std::string wide = PictureFile("wide.png", 128, 48, {90, 60, 30});
    const std::string setting = user.dir.File("view.duv");
    const std::string page = WritePage("one.html", Object("c", 160, 120, Param("Zoom", "1.5")));
    const std::string saved = user.dir.File("saved.html");
    // The order matters. The 128-wide file reads as 128, and as 64 once Format=1 halves it. Swap
    // is saved as true, then set to false, so reading true at the end can only come from
    // OpenSetting. The two steps that must fail come before the save, which shows that the host
    // carries on after an error.
    HostRun run = Host(
        page, {"c.LeftFile=" + wide, "c.ClientWidth", "c.Format=1", "c.ClientWidth", "c.Swap=true",
               "c.SaveSetting(" + setting + ")", "c.Swap=false", "c.OpenSetting(" + setting + ")",
               "c.Swap", "c.Zoom", "c.Nothing", "c.SourceWidth=5", "save " + saved, "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    const char* expected[] = {
        "c.ClientWidth = 128",
        "c.ClientWidth = 64",
        "c.SaveSetting = true",
        "c.OpenSetting = true",
        "c.Swap = true",
        "c.Zoom = 1.5",
        "c.Nothing: error 0x80020006",
        "c.SourceWidth: error 0x800A017F",
    };
    for (const char* line : expected) EXPECT_TRUE(run.Has(line)) << line << "\n" << run.output;
    EXPECT_FALSE(run.Has("GL context is current")) << run.output;

    const std::string first = SavedParams(saved);
    EXPECT_NE(first.find("LeftFileName=" + wide + "\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Format=1\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Swap=true\n"), std::string::npos) << first;
    // Neither the page nor a step sets this one, so it shows that values left at their default are
    // saved too.
    EXPECT_NE(first.find("StatisticsFont=Courier,16\n"), std::string::npos) << first;

    const std::string again = user.dir.File("again.html");
    // No step sets anything this time: the width of 64 needs both the file and Format=1 to come
    // from the saved page.
    HostRun reload = Host(saved, {"c.ClientWidth", "save " + again, "quit"});
    ASSERT_EQ(reload.status, 0) << reload.output;
    EXPECT_TRUE(reload.Has("c.ClientWidth = 64")) << reload.output;
    // The lines keep their order, so this compares every name, value and position with the first
    // save.
    EXPECT_EQ(SavedParams(again), first);
}

TEST_F(HostProgram, APageWithBadObjectsSaysSoForEachAndTheRestStillWorks) {
    // The nameless object is the first on the page, hence "object 1". The first "good" has a Zoom
    // that is no number and still reads 1; the second is dropped for its repeated id. Bad steps
    // and objects must not change the exit status.
    const std::string page = WritePage(
        "bad.html",
        Object("", 100, 100, "") + Object("noclass", 100, 100, "", "java:thing") +
            Object("unknown", 100, 100, "", "clsid:{00000000-0000-0000-0000-000000000001}") +
            Object("huge", 100000, -5, "") + Object("good", 120, 90, Param("Zoom", "oops")) +
            Object("good", 120, 90, ""));
    HostRun run = Host(page, {"good.Zoom", "unknown.Zoom", "bogus step", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    const char* expected[] = {
        "object 1 has no id",
        "object \"noclass\" has no classid",
        "object \"unknown\": class clsid:{00000000-0000-0000-0000-000000000001} cannot be created",
        "object \"huge\" has an unusable width \"100000\"",
        "object \"huge\" has an unusable height \"-5\"",
        "a second object \"good\" is left out",
        "no control \"unknown\" on the page",
        "step \"bogus step\" is left out",
        "good.Zoom = 1",
    };
    for (const char* line : expected) EXPECT_TRUE(run.Has(line)) << line << "\n" << run.output;
    // Unusable sizes do not remove the object: it is still placed, at a size this test leaves
    // open.
    EXPECT_TRUE(run.Has("huge placed")) << run.output;
}

// A page of a megabyte of running text, with a control after it, opens and takes its steps
// while a person still waits: laid out as the toolkit wraps a label, it took minutes.
TEST_F(HostProgram, AMegabyteOfTextIsLaidOutAndTheControlAfterItStillWorks) {
    std::string text = "<p>";
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "word" + std::to_string(i % 97) + (i % 13 ? " " : " &amp; ");
    const std::string page = WritePage("long.html", text + "</p>\n" + Object("c", 120, 90, ""));
    HostRun run = Host(page, {"c.Zoom", "quit"});
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
    EXPECT_TRUE(run.Has("c.Zoom = 1")) << run.output.substr(0, 2000);
    EXPECT_FALSE(ToolkitComplains(run.output)) << run.output.substr(0, 2000);
}

TEST_F(HostProgram, TheCanvasFollowsItsPlaceAndDrawsThePictureAtTheNewSize) {
    // A 4:3 picture fits its place with bars of the base colour beside or above it.
    const Rgb red{200, 30, 30}, blue{0, 0, 255};
    const std::string picture = PictureFile("red.png", 64, 48, red);
    const std::string page = WritePage(
        "place.html", Object("c", 240, 180,
                             Param("LeftFileName", picture) + Param("RightFileName", picture) +
                                 Param("BaseColor", "16711680")));
    const struct {
        const char* step;
        Placed place;  // in the object's box
    } cases[] = {
        {"place c 20 10 120 90", {20, 10, 120, 90}},    // moved and smaller
        {"place c 10 30 200 75", {10, 30, 200, 75}},    // wide: bars at the sides
        {"place c 30 20 280 210", {30, 20, 280, 210}},  // beyond the box, which grows
    };
    // Each case starts a new host, so every place is measured from the page's first layout and not
    // from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string shot = user.dir.File("place.png");
        HostRun run = Host(page, {"wait 200", c.step, "wait 300", "shot " + shot, "quit"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(ToolkitComplains(run.output)) << run.output;
        const std::vector<Placed> places = run.Places("c");
        // One line comes from the page's layout and one from the place step. A third would mean
        // that the control was moved again.
        ASSERT_EQ(places.size(), 2u) << run.output;
        // The step counts from the object's box: with a box at 8,50, "place c 20 10 120 90" must
        // end at 28,60.
        const Placed box = places[0], p = places[1];
        ASSERT_EQ(p.x, box.x + c.place.x) << run.output;
        ASSERT_EQ(p.y, box.y + c.place.y) << run.output;
        ASSERT_EQ(p.width, c.place.width) << run.output;
        ASSERT_EQ(p.height, c.place.height) << run.output;
        const testsupport::Picture shown = testsupport::ReadPng(shot);
        // The probes reach 3 pixels past the right and bottom edges, so the screenshot needs at
        // least 4 more columns and rows.
        ASSERT_GE(shown.width, p.x + p.width + 4) << run.output;
        ASSERT_GE(shown.height, p.y + p.height + 4) << run.output;
        // Where the picture itself lies in the place when it is fitted at the new size.
        const int pw = std::min(p.width, p.height * 4 / 3), ph = pw * 3 / 4;
        // For 200x75 the picture is min(200, 100) = 100 wide and 75 high, which leaves a bar of 50
        // on each side. The 120x90 and 280x210 places are 4:3 themselves, so there the picture
        // fills the place.
        const int px = p.x + (p.width - pw) / 2, py = p.y + (p.height - ph) / 2;
        auto expected = [&](int x, int y) -> std::optional<Rgb> {
            if (x < p.x || y < p.y || x >= p.x + p.width || y >= p.y + p.height)
                return std::nullopt;  // the host's, whatever colour it is
            return x >= px && x < px + pw && y >= py && y < py + ph ? red : blue;
        };
        // Three pixels either side of each edge of the place and of the picture, through the
        // middle of the place.
        const int cx = p.x + p.width / 2, cy = p.y + p.height / 2;
        std::vector<std::pair<int, int>> probes = {{cx, cy}};
        // Three pixels keep clear of any blending on the edge itself. In the 200x75 case, 47
        // pixels in must be blue and 53 must be red. Where picture and place share an edge, the
        // same points are probed twice, which does no harm.
        for (int edge : {p.x, p.x + p.width, px, px + pw})
            for (int d : {-3, 3}) probes.push_back({edge + d, cy});
        for (int edge : {p.y, p.y + p.height, py, py + ph})
            for (int d : {-3, 3}) probes.push_back({cx, edge + d});
        for (auto [x, y] : probes) {
            const Rgb seen = shown.at(x, y);
            const std::optional<Rgb> want = expected(x, y);
            // Outside the place the host's colour is unknown, so the check is only that neither of
            // the control's colours shows, as they would if the canvas had kept its old place or
            // size.
            if (want)
                EXPECT_TRUE(Near(seen, *want))
                    << x << "," << y << ": " << testsupport::ToString(seen) << " expected "
                    << testsupport::ToString(*want);
            else
                EXPECT_FALSE(Near(seen, red) || Near(seen, blue))
                    << x << "," << y
                    << " outside the place shows the control: " << testsupport::ToString(seen);
        }
    }
}

TEST_F(HostProgram, TheControlDrawsInsideAPlainGtkProgramAndLeavesNoContextCurrent) {
    const std::string red = PictureFile("red.png", 64, 48, {200, 30, 30});
    // The host's own container, a window of another process, a widget's window that holds
    // no children. The host then moves and shrinks the control's place, and the control's
    // window is there, even in a box that lays out its child itself.
    for (const char* place : {"", "--foreign", "--drawing-area"}) {
        SCOPED_TRACE(place);
        std::vector<std::string> args = {red};
        // The first case adds no argument at all, since an empty string would still reach the
        // program as one.
        if (*place) args.push_back(place);
        Program host(display, user, GTKHOST_PATH, args);
        ASSERT_EQ(host.WaitForExit(), 0) << host.Output();
        // A named copy is needed because the match results below point into this string.
        const std::string out = host.Output();
        EXPECT_NE(out.find("put: 0x00000000"), std::string::npos) << out;
        EXPECT_NE(out.find("in place: 0x00000000"), std::string::npos) << out;
        EXPECT_NE(out.find("current context: none"), std::string::npos) << out;
        // The one call here that has to be refused: a window that does not exist must give this
        // error, while the real steps give zero.
        EXPECT_NE(out.find("bogus window: 0x80004005"), std::string::npos) << out;
        EXPECT_NE(out.find("picture: 0x00000000 FF0000"), std::string::npos) << out;
        EXPECT_NE(out.find("place after: shown"), std::string::npos) << out;
        EXPECT_NE(out.find("moved: 0x00000000"), std::string::npos) << out;
        EXPECT_NE(out.find("control at 20 10 120 90"), std::string::npos) << out;
        EXPECT_FALSE(ToolkitComplains(out)) << out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex("centre (\\d+) (\\d+) (\\d+)"))) << out;
        EXPECT_TRUE(Near({Byte(m[1]), Byte(m[2]), Byte(m[3])}, {200, 30, 30})) << out;
    }
}

// The control's two compositors: one page of controls in left only, anaglyph and row
// interleave, over a still pair and over a side-by-side movie of still bars, shown once with
// DUOVUE_COMPOSITOR=gl and once with =cpu, puts the same picture in each control's place within
// a level per channel; the trace names the compositor and how processor frames went out.
TEST_F(HostProgram, EachControlShowsTheSamePictureOnEitherCompositor) {
    const std::string movie = user.dir.File("bars.mkv");
    if (!testsupport::MakeBarsMovie(movie, 256, 96)) GTEST_SKIP() << "cannot make the movie here";
    const std::string left = user.dir.File("left.png"), right = user.dir.File("right.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Gradient(160, 120, 0), left));
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Gradient(160, 120, 90), right));
    const struct {
        const char* kind;
        std::string sources;  // the params that name them and their format
        int width, height;
    } sources[] = {
        {"still pair", Param("LeftFileName", left) + Param("RightFileName", right), 160, 120},
        {"side-by-side movie", Param("LeftFileName", movie) + Param("Format", "1"), 128, 96},
    };
    const struct {
        const char* id;
        const char* type;
    } methods[] = {{"left", "0"}, {"anaglyph", "2"}, {"rows", "5"}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.kind);
        std::string body;
        for (const auto& method : methods)
            body += Object(method.id, source.width, source.height,
                           source.sources + Param("Type", method.type));
        const std::string page = WritePage("compositors.html", body);
        HostRun runs[2];
        testsupport::Picture shots[2];
        const char* const compositors[2] = {"gl", "cpu"};
        for (int c = 0; c < 2; ++c) {
            const std::string shot = user.dir.File(std::string("shot-") + compositors[c] + ".png");
            runs[c] = Host(page, {"wait 1500", "shot " + shot, "quit"},
                           std::string("DUOVUE_TRACE=1 DUOVUE_COMPOSITOR=") + compositors[c]);
            ASSERT_EQ(runs[c].status, 0) << runs[c].output;
            EXPECT_TRUE(runs[c].Has(std::string("compositor: ") + compositors[c] +
                                    ", as DUOVUE_COMPOSITOR asks for it"))
                << runs[c].output;
            shots[c] = testsupport::ReadPng(shot);
            ASSERT_GT(shots[c].width, 0) << runs[c].output;
        }
        EXPECT_FALSE(runs[0].Has("compositor: frames on the processor")) << runs[0].output;
        EXPECT_TRUE(runs[1].Has("DuvuCtrl: processor frames go out by")) << runs[1].output;
        EXPECT_TRUE(runs[1].Has("compositor: frames on the processor")) << runs[1].output;
        for (const auto& method : methods) {
            SCOPED_TRACE(method.id);
            const Placed p = runs[0].Where(method.id);
            ASSERT_GT(p.width, 0) << runs[0].output;
            const Placed q = runs[1].Where(method.id);
            EXPECT_EQ(q.x, p.x);
            EXPECT_EQ(q.y, p.y);
            EXPECT_EQ(
                testsupport::Differences(testsupport::Crop(shots[0], p.x, p.y, p.width, p.height),
                                         testsupport::Crop(shots[1], q.x, q.y, q.width, q.height)),
                "");
        }
    }
}

// A movie that fails while it plays stops, and the host reads why through LastError, which
// the control fills as it draws; before, LastError is empty.
TEST_F(HostProgram, AHostReadsWhyAMovieStoppedThroughLastError) {
    const std::string movie = moviefixtures::Path(moviefixtures::kCodecChange);
    ASSERT_FALSE(movie.empty());
    const std::string page = WritePage("failing.html", Object("m", 166, 120, ""));
    std::vector<std::string> steps = {"m.Loop=false", "m.LeftFile=" + movie, "m.LastError"};
    // The pipeline fails two seconds in; the host's steps have no waiting for a value.
    for (int i = 0; i < 16; ++i) steps.insert(steps.end(), {"wait 500", "m.LastError"});
    steps.insert(steps.end(), {"m.IsPlaying", "quit"});
    HostRun run = Host(page, steps);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Has("m.LastError = \n")) << run.output;
    EXPECT_TRUE(run.Has("m.LastError = its stream failed while playing\nm.IsPlaying = false\n"))
        << run.output;
}

TEST_F(HostProgram, UIDeactivationStopsAPlayingMovieAtTheStart) {
    const std::string movie = moviefixtures::Path(moviefixtures::kAvi);
    // A missing movie fails the test instead of skipping it.
    ASSERT_FALSE(movie.empty());
    const std::string page = WritePage("movie.html", Object("m", 166, 120, ""));
    // The read before "deactivate" proves that the movie was running, so it has to last longer
    // than the half second of waiting.
    HostRun run =
        Host(page, {"m.Loop=false", "m.LeftFile=" + movie, "m.Play()", "wait 500", "m.IsPlaying",
                    "deactivate m", "m.IsPlaying", "m.GetPosition()", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    // One string for three lines: they must follow each other with nothing printed between.
    // Position 0 tells a stop at the start from a mere pause, which would leave the position where
    // playing had brought it.
    EXPECT_TRUE(run.Has("m.IsPlaying = true\nm.IsPlaying = false\nm.GetPosition = 0\n"))
        << run.output;
    EXPECT_FALSE(run.Has("GL context is current")) << run.output;
}

// A position past either end of a movie is that end, and reads back as it, paused or playing
// (a movie that does not loop stays at its end).
TEST_F(HostProgram, SetPositionPastTheEndsGoesToTheEnds) {
    const std::string movie = moviefixtures::Path(moviefixtures::kAvi);
    ASSERT_FALSE(movie.empty());
    const std::string page = WritePage("seek.html", Object("m", 166, 120, ""));
    const struct {
        const char* before;
        const char* position;
        const char* expected;  // four seconds of movie
    } cases[] = {
        {"m.Pause()", "1000", "m.GetPosition = 4\n"},
        {"m.Pause()", "-5", "m.GetPosition = 0\n"},
        {"m.Play()", "1000", "m.GetPosition = 4\n"},
        {"wait 300", "4.5", "m.GetPosition = 4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.position);
        HostRun run = Host(page, {"m.Loop=false", "m.LeftFile=" + movie, c.before,
                                  std::string("m.SetPosition(") + c.position + ")",
                                  "m.GetPosition()", "wait 300", "m.GetPosition()", "quit"});
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string twice = std::string(c.expected) + c.expected;
        EXPECT_TRUE(run.Has(twice)) << run.output;
    }
}

// No name in a file property is no file, with the control in place: it reads back and is
// saved as "none".
TEST_F(HostProgram, AnEmptyFileNameIsNoneInPlaceAndInTheSavedPage) {
    const std::string red = PictureFile("red.png", 64, 48, {200, 30, 30});
    const std::string page =
        WritePage("empty.html",
                  Object("c", 160, 120, Param("LeftFileName", red) + Param("RightFileName", "")));
    const std::string saved = user.dir.File("saved.html");
    HostRun run = Host(
        page, {"c.RightFile", "c.LeftFile=", "c.LeftFile", "c.LastError", "save " + saved, "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::size_t right = run.output.find("c.RightFile = none\n"),
                      left = run.output.find("c.LeftFile = none\n"),
                      error = run.output.find("c.LastError = \n");
    EXPECT_TRUE(right != std::string::npos && left != std::string::npos &&
                error != std::string::npos && right < left && left < error)
        << run.output;
    const std::string params = SavedParams(saved);
    EXPECT_NE(params.find("LeftFileName=none\n"), std::string::npos) << params;
    EXPECT_NE(params.find("RightFileName=none\n"), std::string::npos) << params;
}

// Eight controls on a page with text between them, as a browser lays out inline objects: each
// has a place of its own, none over another, and each draws its own picture there.
TEST_F(HostProgram, EachControlOfAPageHasItsOwnPlaceAndDrawsThere) {
    const Rgb colours[] = {{200, 30, 30},  {30, 200, 30},  {30, 30, 200}, {200, 200, 30},
                           {30, 200, 200}, {200, 30, 200}, {120, 60, 20}, {240, 240, 240}};
    std::string body;
    for (int i = 0; i < 8; ++i) {
        const std::string picture =
            PictureFile("p" + std::to_string(i) + ".png", 64, 48, colours[i]);
        body += "<p>Control number " + std::to_string(i) + " follows.</p>\n" +
                Object("c" + std::to_string(i), 180, 120,
                       Param("LeftFileName", picture) + Param("RightFileName", picture));
    }
    const std::string page = WritePage("eight.html", body);
    const std::string shot = user.dir.File("eight.png");
    HostRun run = Host(page, {"wait 400", "shot " + shot, "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(ToolkitComplains(run.output)) << run.output;
    const testsupport::Picture picture = testsupport::ReadPng(shot);
    std::vector<Placed> places;
    for (int i = 0; i < 8; ++i) {
        const std::string id = "c" + std::to_string(i);
        SCOPED_TRACE(id);
        const Placed p = run.Where(id);
        ASSERT_EQ(p.width, 180) << run.output;
        ASSERT_EQ(p.height, 120) << run.output;
        for (const Placed& q : places)
            EXPECT_TRUE(p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
                        q.y + q.height <= p.y)
                << run.output;
        places.push_back(p);
        ASSERT_LE(p.x + p.width, picture.width) << run.output;
        ASSERT_LE(p.y + p.height, picture.height) << run.output;
        const Rgb centre = picture.at(p.x + p.width / 2, p.y + p.height / 2);
        EXPECT_TRUE(Near(centre, colours[i]))
            << testsupport::ToString(centre) << " expected " << testsupport::ToString(colours[i]);
    }
    // Objects share lines with the text and with each other.
    EXPECT_EQ(places[0].y, places[1].y) << run.output;
}

// A page larger than the screen is shown in part and scrolls; its controls still each have a
// place of their own below the part in sight.
TEST_F(HostProgram, APageLargerThanTheScreenScrollsAndKeepsEveryPlaceApart) {
    std::string body;
    for (int i = 0; i < 8; ++i)
        body += "Movie " + std::to_string(i) + " " + Object("c" + std::to_string(i), 640, 360, "");
    const std::string page = WritePage("big.html", body);
    HostRun run = Host(page, {"c7.Zoom", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(ToolkitComplains(run.output)) << run.output;
    EXPECT_TRUE(run.Has("c7.Zoom = 1")) << run.output;
    std::smatch m;
    const std::string& out = run.output;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("page (\\d+) (\\d+) shown (\\d+) (\\d+)")))
        << out;
    EXPECT_GT(std::stoi(m[2]), std::stoi(m[4])) << out;  // taller than what is shown
    std::vector<Placed> places;
    for (int i = 0; i < 8; ++i) {
        const Placed p = run.Where("c" + std::to_string(i));
        ASSERT_EQ(p.width, 640) << out;
        for (const Placed& q : places)
            EXPECT_TRUE(p.y + p.height <= q.y || q.y + q.height <= p.y || p.x + p.width <= q.x ||
                        q.x + q.width <= p.x)
                << i << "\n"
                << out;
        places.push_back(p);
    }
    EXPECT_LT(places[7].y + places[7].height, std::stoi(m[2])) << out;
}

}  // namespace
