// The Duovue program itself, started as a user starts it, on a private X server, driven from
// outside and seen through screenshots of its window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "testkit/FlicFiles.h"
#include "tests/desktop/ProgramDriver.h"
#include "tests/desktop/XdndSource.h"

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
    explicit DuovueProgram(bool windowManager = false) : display(windowManager) {}
    void SetUp() override {
        ASSERT_TRUE(display.ok());
        exe = desktoptest::InstallProgram(DUOVUE_PATH, user.dir.File("bin"));
        ASSERT_FALSE(exe.empty());
        left = user.dir.File("left.png");
        right = user.dir.File("right.png");
        ASSERT_TRUE(testsupport::SavePicture(Picture(kPictureWidth, kPictureHeight, kRed), left));
        ASSERT_TRUE(testsupport::SavePicture(Picture(kPictureWidth, kPictureHeight, kBlue), right));
    }

    // A setting file with both pictures, in the given stereo type.
    std::string PairSettingFile(const std::string& name,
                                std::int32_t stereoType = ToInt(EnumStereoType::LeftOnly)) {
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

    // The centre once it shows `expected`, or what it shows after 20 s: the first
    // frames come a moment after the window is mapped.
    Rgb WaitForViewCentre(Program& program, const std::string& window, Rgb expected) {
        Rgb seen{};
        for (int attempt = 0; attempt < 400; ++attempt) {
            seen = ViewCentre(program, window);
            if (Near(seen, expected)) break;
            usleep(50000);
        }
        return seen;
    }

    // Gives the view the keyboard: X hands it to the window under a first click.
    void ClickView(Program& program, const std::string& window) {
        int width = 0, height = 0;
        program.Geometry(window, width, height);
        program.Xdotool("mousemove --window " + window + " " + std::to_string(width / 2) + " " +
                        std::to_string(height - 20) + " click 1");
    }

    // Drops the files on the view, after a click that gives it the keyboard; with Shift held,
    // they go to the right source.
    void DropOnView(Program& program, const std::string& window,
                    const std::vector<std::string>& files, bool shift) {
        ClickView(program, window);
        int width = 0, height = 0;
        ASSERT_TRUE(program.Geometry(window, width, height));
        if (shift) program.Xdotool("keydown shift");
        EXPECT_TRUE(desktoptest::DropFiles(display.name(), window, width / 2, height - 50, files));
        if (shift) program.Xdotool("keyup shift");
    }

    PrivateDisplay display;
    UserFolders user;
    std::string left, right, exe;
};

TEST_F(DuovueProgram, WithoutAFileItShowsAnUntitledDocument) {
    Program program(display, user, exe, {});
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
        Program program(display, user, exe, {file});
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

// The test display is 1280 x 1024: a larger picture's first window fits within it, the view
// in the picture's proportions, and shows the picture.
TEST_F(DuovueProgram, APictureLargerThanTheScreenGetsAFirstWindowThatFitsIt) {
    const std::string large = user.dir.File("large.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(3200, 1600, kRed), large));
    Program program(display, user, exe, {large});
    std::string window = program.WaitForWindow("Duovue");
    ASSERT_FALSE(window.empty());
    int width = 0, height = 0;
    ASSERT_TRUE(program.Geometry(window, width, height));
    EXPECT_LE(width, 1280);
    EXPECT_LE(height, 1024);
    EXPECT_GE(width, 1200) << "the wide picture takes nearly the whole width";
    Rgb seen = WaitForViewCentre(program, window, kRed);
    EXPECT_TRUE(Near(seen, kRed)) << testsupport::ToString(seen);
}

// A file that cannot be opened ends the program with status 1 before its window is ever
// shown, with the error and its reason on standard error, as Duolite says them.
TEST_F(DuovueProgram, AFileThatCannotBeOpenedEndsTheProgramWithoutAWindow) {
    const std::string hostile = user.dir.File("hostile.png"), bad = user.dir.File("bad.duv");
    testsupport::WriteBytes(hostile, std::string("\x89PNG\r\n\x1a\n garbage", 17));
    // Its decoder gives frames of no size, which nothing can show.
    const std::string flic = user.dir.File("empty.fli");
    testsupport::WriteBytes(flic, testsupport::FlicWithOneBlackFrame(0, 0));
    testsupport::WriteBytes(bad, "<duvu><left>");
    struct Case {
        std::string name;
        const char* error;  // the error line, after the name
        const char* reason;
    };
    const Case cases[] = {
        {user.dir.File("missing.png"), "left source file", "the file was not found"},
        {hostile, "left source file", "unsupported or damaged picture"},
        {flic, "left source file", "its streams cannot be played"},
        {user.dir.path().string(), "left source file", "it is not a regular file"},
        {bad, "setting file", "it is not a Duovue setting file"},
        {user.dir.File("missing.duv"), "setting file", "the file was not found"},
        {user.dir.File("missing.duw"), "slide list", "the file was not found"},
    };
    for (const Case& c : cases) {
        Program program(display, user, exe, {c.name});
        EXPECT_EQ(program.WaitForWindow("Duovue"), "") << c.name;
        EXPECT_EQ(program.WaitForExit(), 1) << c.name;
        const std::string expected = std::string("ERROR: Can't open the ") + c.error + " " +
                                     c.name + ".\nReason: " + c.reason + ".\n";
        EXPECT_NE(program.Output().find(expected), std::string::npos) << program.Output();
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
        Program program(display, user, exe, {file});
        std::string window = program.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
        ClickView(program, window);
        program.Xdotool(std::string("key --delay 50 ") + c.keys);
        Rgb seen = WaitForViewCentre(program, window, c.centre);
        EXPECT_TRUE(Near(seen, c.centre)) << c.keys << ": " << testsupport::ToString(seen);
    }
}

// Once the picture is shown the view's timer rests; a key that comes while it rests wakes it,
// and the view shows what the key chose.
TEST_F(DuovueProgram, AtRestTheViewWakesForAKeyAndShowsItsChange) {
    struct KeyCase {
        const char* keys;
        Rgb centre;
    };
    const KeyCase cases[] = {{"t", kBlue}, {"t w", kRed}};
    const std::string file = PairSettingFile("resting.duv"), trace = user.dir.File("trace.txt");
    // Resting now: the trace's last word on the timer is that it rests.
    auto atRest = [&] {
        const std::string lines = testsupport::ReadBytes(trace);
        const std::size_t rest = lines.rfind("Duovue: the draw timer rests");
        const std::size_t again = lines.rfind("Duovue: the draw timer ticks again");
        return rest != std::string::npos && (again == std::string::npos || again < rest);
    };
    auto waitForRest = [&] {
        for (int attempt = 0; attempt < 400 && !atRest(); ++attempt) usleep(50000);
        return atRest();
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.keys);
        std::remove(trace.c_str());
        Program program(display, user, exe, {file}, "DUOVUE_TRACE=" + trace);
        std::string window = program.WaitForWindow("Duovue");
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
        ASSERT_TRUE(waitForRest()) << testsupport::ReadBytes(trace);
        ClickView(program, window);
        // Whatever the click woke has come to rest again before the keys.
        usleep(300000);
        ASSERT_TRUE(waitForRest()) << testsupport::ReadBytes(trace);
        const std::size_t before = testsupport::ReadBytes(trace).size();
        program.Xdotool(std::string("key --delay 50 ") + c.keys);
        Rgb seen = WaitForViewCentre(program, window, c.centre);
        EXPECT_TRUE(Near(seen, c.centre)) << testsupport::ToString(seen);
        EXPECT_NE(testsupport::ReadBytes(trace).find("Duovue: the draw timer ticks again", before),
                  std::string::npos);
    }
}

// With a window manager, so that the program's dialogs take the keyboard as they come up.
class DuovueSession : public DuovueProgram {
  protected:
    DuovueSession() : DuovueProgram(true) {}

    struct Saved {
        bool swap = false;
        float panX = 0, panY = 0, zoom = 0, offset = 0;
        std::int32_t format = 0, stereoType = 0;
        int volume = 0;
        double speed = 0;
    };
    Saved ReadBack(const std::string& path) {
        StereoEngine engine;
        EXPECT_EQ(ReadSettingFile(engine, "", path.c_str()), 1) << path;
        return {engine.GetSwap(),       engine.GetPanX(),   engine.GetPanY(),
                engine.GetZoom(),       engine.GetOffset(), engine.GetFormat(),
                engine.GetStereoType(), engine.GetVolume(), engine.GetSpeed()};
    }
    // The message boxes shown now. After a drop the toolkit keeps a window of one pixel
    // under the program's name, which is not one.
    std::vector<std::string> MessageBoxes(Program& program) {
        std::vector<std::string> boxes;
        for (const std::string& window : program.FindWindows("^Duovue$")) {
            int width = 0, height = 0;
            if (program.Geometry(window, width, height) && width > 1 && height > 1)
                boxes.push_back(window);
        }
        return boxes;
    }
    // The message box of a file that failed to open, closed with its OK.
    void AnswerFailureMessage(Program& program) {
        std::vector<std::string> boxes;
        for (int wait = 0; wait < 400 && boxes.empty(); ++wait) {
            boxes = MessageBoxes(program);
            if (boxes.empty()) usleep(50000);
        }
        ASSERT_EQ(boxes.size(), 1u) << "the failure message";
        // The window manager does not hand the keyboard to a box that a drop brought up.
        program.Xdotool("windowfocus " + boxes[0] + " sleep 0.2 key Return");
        for (int wait = 0; wait < 400 && !MessageBoxes(program).empty(); ++wait) usleep(50000);
        EXPECT_TRUE(MessageBoxes(program).empty()) << program.Output();
    }
    // Ends the program with Esc and answers the save-changes question with `answer`.
    void EndAnswering(Program& program, const std::string& answer) {
        ASSERT_TRUE(program.Xdotool("key Escape"));
        ASSERT_FALSE(program.WaitForWindow("^Duovue$").empty()) << "the save-changes question";
        ASSERT_TRUE(program.Xdotool("key " + answer));
    }
};

// The view's keys reach their commands: what they change is in the setting file saved on exit.
TEST_F(DuovueSession, TheViewsKeysReachTheirCommands) {
    struct Case {
        const char* keys;
        std::function<void(const Saved&)> expect;
    };
    const Case cases[] = {
        {"w", [](const Saved& s) { EXPECT_TRUE(s.swap); }},
        {"KP_Add KP_Add", [](const Saved& s) { EXPECT_FLOAT_EQ(s.offset, 2.0f / 320.0f); }},
        {"KP_Add KP_Multiply", [](const Saved& s) { EXPECT_EQ(s.offset, 0.0f); }},
        {"KP_Subtract", [](const Saved& s) { EXPECT_FLOAT_EQ(s.offset, -1.0f / 320.0f); }},
        {"ctrl+Right ctrl+Down",
         [](const Saved& s) {
             EXPECT_FLOAT_EQ(s.panX, 0.01f);
             EXPECT_FLOAT_EQ(s.panY, 0.01f);
         }},
        {"ctrl+Prior", [](const Saved& s) { EXPECT_FLOAT_EQ(s.zoom, 1.1f); }},
        {"ctrl+Next ctrl+Left ctrl+Home",
         [](const Saved& s) {
             EXPECT_EQ(s.zoom, 1.0f);
             EXPECT_EQ(s.panX, 0.0f);
         }},
        {"f", [](const Saved& s) { EXPECT_EQ(s.format, ToInt(EnumFormat::HorizontallyCombined)); }},
        {"t t", [](const Saved& s) { EXPECT_EQ(s.stereoType, ToInt(EnumStereoType::Anagryph)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string file = PairSettingFile("keys.duv");
        Program program(display, user, exe, {file});
        std::string window = program.WaitForWindow("keys.duv - Duovue");
        ASSERT_FALSE(window.empty());
        ClickView(program, window);
        program.Xdotool(std::string("key --delay 50 ") + c.keys);
        // Every case changes something the file keeps, so leaving asks to save.
        EndAnswering(program, "alt+y");
        ASSERT_EQ(program.WaitForExit(), 0);
        c.expect(ReadBack(file));
    }
}

// Files dropped on the view, as a file manager drops them: the first file only, by its
// extension whatever its case, or as the right source while Shift is held.
TEST_F(DuovueSession, DroppedFilesOpenByExtensionOrAsTheRightSource) {
    const std::string setting = PairSettingFile("DROP.DUV");
    struct Case {
        std::vector<std::string> files;
        bool shift;
        const char* title;
        const char* keysAfter;
        Rgb centre;
        bool failed = false;
    };
    const Case cases[] = {
        {{setting}, false, "DROP.DUV - Duovue", "", kRed},
        // Held Shift: the setting file is tried as a right picture, which it is not, and the
        // message says so.
        {{setting}, true, "Untitled - Duovue", "", kRed, true},
        // The right source, seen once the view shows the right eye alone.
        {{right, setting}, true, "Untitled - Duovue", "t", kBlue},
        // Only the first of several files counts: the picture replaces the left source.
        {{right, setting, left}, false, "Untitled - Duovue", "", kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.size());
        Program program(display, user, exe, {left});
        std::string window = program.WaitForWindow("Untitled - Duovue");
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
        DropOnView(program, window, c.files, c.shift);
        if (c.failed) AnswerFailureMessage(program);
        EXPECT_FALSE(program.WaitForWindow(std::string("^") + c.title + "$").empty());
        if (*c.keysAfter) program.Xdotool(std::string("key ") + c.keysAfter);
        Rgb seen = WaitForViewCentre(program, window, c.centre);
        EXPECT_TRUE(Near(seen, c.centre)) << testsupport::ToString(seen);
        EXPECT_EQ(program.Name(window), c.title);
    }
}

// A file that fails to open while the program runs is told in a message box and changes
// nothing: the document keeps its title, the recent files stay as they were and each eye
// shows what it showed.
TEST_F(DuovueSession, AFileThatFailsToOpenIsToldAndChangesNothing) {
    const std::string bad = user.dir.File("bad.duv"), hostile = user.dir.File("hostile.png");
    testsupport::WriteBytes(bad, "<duvu><left>");
    testsupport::WriteBytes(hostile, std::string("\x89PNG\r\n\x1a\n garbage", 17));
    // Its decoder gives frames of no size, which nothing can show.
    const std::string flic = user.dir.File("empty.fli");
    testsupport::WriteBytes(flic, testsupport::FlicWithOneBlackFrame(0, 0));
    const std::string recent = user.Config() + "/duovue/recent-files";
    struct Case {
        std::string file;
        bool shift;         // dropped with Shift held: as the right source
        const char* error;  // the error line, after the name
    };
    const Case cases[] = {
        {bad, false, "setting file"},
        {user.dir.File("missing.duw"), false, "slide list"},
        {user.dir.File("missing.png"), false, "left source file"},
        {hostile, true, "right source file"},
        {flic, false, "left source file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string shown = PairSettingFile("shown.duv");
        std::remove(recent.c_str());
        Program program(display, user, exe, {shown});
        std::string window = program.WaitForWindow("^shown.duv - Duovue$");
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
        DropOnView(program, window, {c.file}, c.shift);
        AnswerFailureMessage(program);
        EXPECT_NE(program.Output().find(std::string("ERROR: Can't open the ") + c.error + " " +
                                        c.file + ".\nReason: "),
                  std::string::npos)
            << program.Output();
        EXPECT_EQ(program.Name(window), "shown.duv - Duovue");
        // Both eyes still show their pictures: left, then right alone.
        EXPECT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
        ClickView(program, window);
        program.Xdotool("key t");
        Rgb seen = WaitForViewCentre(program, window, kBlue);
        EXPECT_TRUE(Near(seen, kBlue)) << testsupport::ToString(seen);
        program.Xdotool("key Escape");
        // The stereo type changed, which the setting file keeps: leave it as it was.
        if (!program.WaitForWindow("^Duovue$").empty()) program.Xdotool("key alt+n");
        EXPECT_EQ(program.WaitForExit(), 0);
        EXPECT_EQ(testsupport::ReadBytes(recent), shown + "\n");
    }
}

// The save-changes question on exit: Yes saves to the document's file, No drops the change,
// Cancel keeps the program running.
TEST_F(DuovueSession, LeavingWithChangesAsksToSaveThem) {
    struct Case {
        const char* answer;
        bool ends, saved;
    };
    const Case cases[] = {{"alt+y", true, true}, {"alt+n", true, false}, {"Escape", false, false}};
    for (const Case& c : cases) {
        const std::string file = PairSettingFile("session.duv");
        Program program(display, user, exe, {file});
        std::string window = program.WaitForWindow("session.duv - Duovue");
        ASSERT_FALSE(window.empty());
        ClickView(program, window);
        program.Xdotool("key w");  // swap: a change the setting file keeps
        EndAnswering(program, c.answer);
        if (c.ends) {
            EXPECT_EQ(program.WaitForExit(), 0) << c.answer;
        } else {
            EXPECT_TRUE(program.WaitForWindowGone("^Duovue$"));
            EXPECT_TRUE(program.Running()) << c.answer;
            EXPECT_FALSE(program.WaitForWindow("session.duv - Duovue").empty());
        }
        EXPECT_EQ(ReadBack(file).swap, c.saved) << c.answer;
    }
}

// With "Save Changes" turned off, leaving drops the changes without a question, in this run
// and, through the options file, in the next.
TEST_F(DuovueSession, WithSaveChangesOffLeavingAsksNothing) {
    const std::string file = PairSettingFile("quiet.duv");
    for (int run = 0; run < 2; ++run) {
        Program program(display, user, exe, {file});
        std::string window = program.WaitForWindow("quiet.duv - Duovue");
        ASSERT_FALSE(window.empty());
        ClickView(program, window);
        if (run == 0) {
            // File: Open Left, Open Right, Open Settings, Save Settings, Save Changes.
            program.Xdotool("key alt+f");
            program.Xdotool("key --delay 80 Down Down Down Down Return");
        }
        program.Xdotool("key w");
        program.Xdotool("key Escape");
        EXPECT_EQ(program.WaitForExit(), 0) << "run " << run << ": no question held it";
        EXPECT_FALSE(ReadBack(file).swap);
    }
}

// An untitled document answered Yes is saved under the name the save dialog suggests.
TEST_F(DuovueSession, SavingAnUntitledDocumentSuggestsItsTitleWithTheExtension) {
    Program program(display, user, exe, {left});
    std::string window = program.WaitForWindow("Untitled - Duovue");
    ASSERT_FALSE(window.empty());
    ClickView(program, window);
    program.Xdotool("key w");
    EndAnswering(program, "alt+y");
    // The save dialog comes up in the folder the program was started in, with the name filled.
    ASSERT_TRUE(program.WaitForWindowGone("^Duovue$"));
    std::string dialog = program.WaitForWindow("^Save As$");
    ASSERT_FALSE(dialog.empty());
    program.Xdotool("key Return");
    EXPECT_EQ(program.WaitForExit(), 0);
    const Saved saved = ReadBack(user.dir.File("Untitled.duv"));
    EXPECT_TRUE(saved.swap);
}

// A middle-button drag pans as far as the pointer went, twice as far along a split; the wheel
// zooms by the single-precision factor. Neither marks the document, so the values are saved
// after a change that does (swap twice, which leaves the swap as it was).
TEST_F(DuovueSession, TheMiddleButtonPansAndTheWheelZooms) {
    struct Case {
        std::int32_t stereoType;
        int viewWidth, viewHeight;  // the window takes the split picture's size
        float kx, ky;               // the split axis pans twice as fast per pixel
        int dx, dy;
        const char* wheel;  // xdotool buttons: 4 up, 5 down
        float zoom;
    };
    const Case cases[] = {
        {ToInt(EnumStereoType::LeftOnly), 320, 200, 1, 1, -40, 0, "4", 1.1f},
        {ToInt(EnumStereoType::HorizontallySplitted), 640, 200, 2, 1, -40, 20, "5", 0.90909088f},
        {ToInt(EnumStereoType::VerticallySplitted), 320, 400, 1, 2, 30, -50, "4 click 5",
         1.1f * 0.90909088f},
        // Sideways scrolling (buttons 6 and 7) does not zoom.
        {ToInt(EnumStereoType::LeftOnly), 320, 200, 1, 1, 32, 50, "6 click 6", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stereoType);
        const std::string file = PairSettingFile("pan.duv", c.stereoType);
        Program program(display, user, exe, {file});
        std::string window = program.WaitForWindow("pan.duv - Duovue");
        ASSERT_FALSE(window.empty());
        int width = 0, height = 0;
        ASSERT_TRUE(program.Geometry(window, width, height));
        ASSERT_EQ(width, c.viewWidth);
        // Over the view, away from the play control at its bottom.
        const int x = 160, y = height - 150;
        ClickView(program, window);
        // Paced as a hand moves: GTK folds a move that comes with the release into it.
        const std::string at = " --window " + window + " ";
        program.Xdotool("mousemove" + at + std::to_string(x) + " " + std::to_string(y) +
                        " mousedown 2 sleep 0.2 mousemove" + at + std::to_string(x + c.dx / 2) +
                        " " + std::to_string(y + c.dy / 2) + " sleep 0.2 mousemove" + at +
                        std::to_string(x + c.dx) + " " + std::to_string(y + c.dy) +
                        " sleep 0.2 mouseup 2");
        if (*c.wheel) program.Xdotool(std::string("click ") + c.wheel);
        program.Xdotool("key w w");
        EndAnswering(program, "alt+y");
        ASSERT_EQ(program.WaitForExit(), 0);
        Saved saved = ReadBack(file);
        EXPECT_FLOAT_EQ(saved.panX, -c.kx * 2.0f * (float(c.dx) / float(c.viewWidth)));
        EXPECT_FLOAT_EQ(saved.panY, -c.ky * 2.0f * (float(c.dy) / float(c.viewHeight)));
        EXPECT_FLOAT_EQ(saved.zoom, c.zoom);
        EXPECT_FALSE(saved.swap);
    }
}

TEST_F(DuovueSession, PanningAndZoomingWithTheMouseLeaveTheDocumentUnmodified) {
    const std::string file = PairSettingFile("still.duv");
    Program program(display, user, exe, {file});
    std::string window = program.WaitForWindow("still.duv - Duovue");
    ASSERT_FALSE(window.empty());
    ClickView(program, window);
    program.Xdotool("mousemove --window " + window + " 100 60 mousedown 2 sleep 0.2 mousemove " +
                    "--window " + window + " 150 90 sleep 0.2 mouseup 2 click 4");
    program.Xdotool("key Escape");
    EXPECT_EQ(program.WaitForExit(), 0) << "no question was asked";
    EXPECT_EQ(ReadBack(file).panX, 0.0f);
}

// The recent-file list is kept in the user's profile and offered again after a restart.
TEST_F(DuovueSession, RecentFilesSurviveARestart) {
    const std::string file = PairSettingFile("recent.duv");
    {
        Program first(display, user, exe, {file});
        ASSERT_FALSE(first.WaitForWindow("recent.duv - Duovue").empty());
        first.Xdotool("key Escape");
        ASSERT_EQ(first.WaitForExit(), 0);
    }
    EXPECT_EQ(testsupport::ReadBytes(user.Config() + "/duovue/recent-files"), file + "\n");
    Program second(display, user, exe, {});
    std::string window = second.WaitForWindow("Untitled - Duovue");
    ASSERT_FALSE(window.empty());
    ClickView(second, window);
    // File menu, then the first recent file by its number.
    second.Xdotool("key alt+f");
    second.Xdotool("key 1");
    EXPECT_FALSE(second.WaitForWindow("recent.duv - Duovue").empty());
    second.Xdotool("key Escape");
    ASSERT_EQ(second.WaitForExit(), 0);

    // Once the file is gone, choosing it fails, says so and takes it off the list; the title
    // stays as it was.
    std::remove(file.c_str());
    Program third(display, user, exe, {});
    window = third.WaitForWindow("Untitled - Duovue");
    ASSERT_FALSE(window.empty());
    ClickView(third, window);
    third.Xdotool("key alt+f");
    third.Xdotool("key 1");
    AnswerFailureMessage(third);
    EXPECT_EQ(third.Name(window), "Untitled - Duovue");
    third.Xdotool("key Escape");
    ASSERT_EQ(third.WaitForExit(), 0);
    EXPECT_EQ(testsupport::ReadBytes(user.Config() + "/duovue/recent-files"), "");
}

// A command chosen from the main menu changes the picture: View, Stereo Type, Right Only.
TEST_F(DuovueSession, AMenuCommandChangesWhatTheViewShows) {
    const std::string file = PairSettingFile("menu.duv");
    Program program(display, user, exe, {file});
    std::string window = program.WaitForWindow("menu.duv - Duovue");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
    ClickView(program, window);
    program.Xdotool("key alt+v");
    // Toolbar, Statistics, Play Control, Status Bar, Format, then Stereo Type.
    program.Xdotool("key --delay 80 Down Down Down Down Down Right Down Return");
    Rgb seen = WaitForViewCentre(program, window, kBlue);
    EXPECT_TRUE(Near(seen, kBlue)) << testsupport::ToString(seen);
}

// The right button brings up the context menu where the pointer is; its commands reach the
// view: Stereo Type, Right Only.
TEST_F(DuovueSession, TheContextMenuCarriesTheViewsCommands) {
    const std::string file = PairSettingFile("context.duv");
    Program program(display, user, exe, {file});
    std::string window = program.WaitForWindow("context.duv - Duovue");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Near(WaitForViewCentre(program, window, kRed), kRed));
    ClickView(program, window);
    program.Xdotool("mousemove --window " + window + " 100 100 click 3");
    // Open Left, Open Right, Open Settings, Save Settings, Save Changes, Format, Stereo Type.
    program.Xdotool("key --delay 80 Down Down Down Down Down Down Down Right Down Return");
    Rgb seen = WaitForViewCentre(program, window, kBlue);
    EXPECT_TRUE(Near(seen, kBlue)) << testsupport::ToString(seen);
}

// A file opened from the file manager (the desktop entry's --shell-open) goes to the program
// that is running; a plain start is a second program.
TEST_F(DuovueSession, AFileOpenedFromTheShellGoesToTheRunningProgram) {
    const std::string first = PairSettingFile("first.duv"), second = PairSettingFile("second.duv");
    Program running(display, user, exe, {first});
    std::string window = running.WaitForWindow("first.duv - Duovue");
    ASSERT_FALSE(window.empty());
    {
        Program shell(display, user, exe, {"--shell-open", second});
        EXPECT_EQ(shell.WaitForExit(), 0) << shell.Output();
    }
    EXPECT_FALSE(running.WaitForWindow("second.duv - Duovue").empty());
    EXPECT_EQ(running.Name(window), "second.duv - Duovue") << "the same window took it";
    EXPECT_EQ(running.CountWindows(" - Duovue$"), 1);

    Program plain(display, user, exe, {first});
    EXPECT_FALSE(plain.WaitForWindow("first.duv - Duovue").empty());
    EXPECT_EQ(plain.CountWindows(" - Duovue$"), 2);
    EXPECT_TRUE(running.Running());
}

// Only the first program owns the hand-over socket: a second one started from a terminal
// leaves it alone, and its end takes nothing with it, so a file from the file manager still
// reaches the first. A socket left by a program that was killed is taken by the next start.
TEST_F(DuovueSession, TheFirstProgramKeepsTheHandOverSocketAndAStaleOneIsReplaced) {
    const std::string first = PairSettingFile("first.duv"), second = PairSettingFile("second.duv"),
                      third = PairSettingFile("third.duv");
    auto handOver = [&](const std::string& file) {
        Program shell(display, user, exe, {"--shell-open", file});
        EXPECT_EQ(shell.WaitForExit(), 0) << shell.Output();
    };
    Program running(display, user, exe, {first});
    ASSERT_FALSE(running.WaitForWindow("first.duv - Duovue").empty());
    {
        Program plain(display, user, exe, {});
        const std::string window = plain.WaitForWindow("Untitled - Duovue");
        ASSERT_FALSE(window.empty());
        ClickView(plain, window);
        plain.Xdotool("key Escape");
        ASSERT_EQ(plain.WaitForExit(), 0);
    }
    handOver(second);
    EXPECT_FALSE(running.WaitForWindow("second.duv - Duovue").empty());
    EXPECT_EQ(running.CountWindows(" - Duovue$"), 1) << "the running program took it";

    ASSERT_TRUE(running.Signal(SIGKILL));
    running.WaitForExit();
    ASSERT_TRUE(std::filesystem::exists(user.Runtime() + "/duovue-open")) << "a stale socket";
    Program next(display, user, exe, {first});
    ASSERT_FALSE(next.WaitForWindow("first.duv - Duovue").empty());
    handOver(third);
    EXPECT_FALSE(next.WaitForWindow("third.duv - Duovue").empty());
    EXPECT_EQ(next.CountWindows(" - Duovue$"), 1) << "the next program took it";
}

// A session's end (SIGTERM), Ctrl+C in a terminal (SIGINT) and a closed terminal (SIGHUP) end
// the program as its Exit does: a change of the options and the file just opened are kept. A
// box waiting for an answer does not hold the end up, and a change nobody agreed to save is
// not written to the setting file.
TEST_F(DuovueSession, AnEndSignalSavesTheOptionsAndTheRecentFiles) {
    const std::string options = user.dir.File("bin/options.xml"),
                      recent = user.Config() + "/duovue/recent-files";
    enum class Open { Nothing, AboutBox, SaveQuestion };
    const struct {
        int signal;
        Open open;
        const char* what;
    } cases[] = {{SIGTERM, Open::Nothing, "nothing open"},
                 {SIGINT, Open::Nothing, "nothing open"},
                 {SIGHUP, Open::Nothing, "nothing open"},
                 {SIGTERM, Open::AboutBox, "the About box open"},
                 {SIGTERM, Open::SaveQuestion, "the save-changes question open"}};
    // The view's height, from the X server: the GL view is the frame's largest child window.
    auto viewHeight = [&](const std::string& window) {
        std::string tree;
        if (FILE* pipe = popen(
                ("DISPLAY=" + display.name() + " xwininfo -tree -id " + window).c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                tree.append(buffer, n);
            pclose(pipe);
        }
        int best = 0, height = 0;
        const std::regex child("\\n\\s+0x[0-9a-f]+ [^\\n]*?(\\d+)x(\\d+)[+-]");
        for (auto it = std::sregex_iterator(tree.begin(), tree.end(), child);
             it != std::sregex_iterator(); ++it) {
            const int w = std::stoi((*it)[1]), h = std::stoi((*it)[2]);
            if (w * h > best) best = w * h, height = h;
        }
        return height;
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + ", " + c.what);
        std::filesystem::remove(options);
        std::filesystem::remove(recent);
        const std::string name = "signal-" + std::to_string(++run) + ".duv";
        const std::string file = PairSettingFile(name);
        Program program(display, user, exe, {file});
        const std::string window = program.WaitForWindow(name + " - Duovue");
        ASSERT_FALSE(window.empty());
        // View, Toolbar: the toolbar goes, and the options say so. The view grows into its
        // place once the command has run; only then may the signal come.
        ClickView(program, window);
        const int before = viewHeight(window);
        program.Xdotool("key alt+v");
        program.Xdotool("key --delay 80 Return");
        for (int i = 0; i < 200 && viewHeight(window) <= before; ++i) usleep(50000);
        ASSERT_GT(viewHeight(window), before) << "the toolbar went";
        if (c.open == Open::AboutBox) {
            program.Xdotool("key alt+h");
            program.Xdotool("key Return");
            ASSERT_FALSE(program.WaitForWindow("^About Duovue$").empty());
        }
        if (c.open == Open::SaveQuestion) {
            // Swapped, then Esc: the question comes.
            program.Xdotool("key w Escape");
            ASSERT_FALSE(program.WaitForWindow("^Duovue$").empty()) << "the save-changes question";
        }
        ASSERT_TRUE(program.Signal(c.signal));
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
        EXPECT_NE(testsupport::ReadBytes(options).find("<toolBar>0</toolBar>"), std::string::npos)
            << testsupport::ReadBytes(options);
        EXPECT_NE(testsupport::ReadBytes(recent).find(name), std::string::npos)
            << testsupport::ReadBytes(recent);
        EXPECT_FALSE(ReadBack(file).swap) << "the setting file is as it was";
    }
}

// With the sample satellite beside the program, the About box comes from it; a satellite that
// is refused leaves the program's own.
TEST_F(DuovueSession, TheSatellitesAboutBoxIsShown) {
    struct Case {
        const char* folder;
        std::string satellite;
        const char* caption;
    };
    const Case cases[] = {
        {"plain", "", "About Duovue"},
        {"german", GERMAN_SATELLITE, "Über Duovue"},
        {"hostile", std::string(HOSTILE_SATELLITES) + "bad_utf8.so", "About Duovue"},
        {"no-entry", std::string(HOSTILE_SATELLITES) + "no_entry.so", "About Duovue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string copy =
            desktoptest::InstallProgram(DUOVUE_PATH, user.dir.File(c.folder), c.satellite);
        Program program(display, user, copy, {});
        std::string window = program.WaitForWindow("Untitled - Duovue");
        ASSERT_FALSE(window.empty());
        // The main menu stays the program's own: Help is still on Alt+H.
        ClickView(program, window);
        program.Xdotool("key alt+h");
        program.Xdotool("key Return");
        ASSERT_FALSE(program.WaitForWindow(std::string("^") + c.caption + "$").empty());
        program.Xdotool("key Return");
        EXPECT_TRUE(program.WaitForWindowGone(std::string("^") + c.caption + "$"));
    }
}

// A still picture is not composed again while nothing changes; a window that covered it and
// went away must not stay printed on it.
TEST_F(DuovueSession, AStillPictureComesBackWhereACoveringWindowWent) {
    Program program(display, user, exe, {left});
    std::string window = program.WaitForWindow("Untitled - Duovue");
    ASSERT_FALSE(window.empty());
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(program.Position(window, x, y));
    ASSERT_TRUE(program.Geometry(window, width, height));
    // The screen as a person sees it, where the view's centre is: a window's own picture
    // would not show what covers it.
    auto centreOnScreen = [&](Rgb expected) {
        Rgb seen{};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const Picture shot = program.Screenshot("root");
            if (shot.width >= x + width)
                seen = shot.at(x + width / 2, y + height - kPictureHeight / 2);
            if (Near(seen, expected)) break;
            usleep(50000);
        }
        return seen;
    };
    ASSERT_TRUE(Near(centreOnScreen(kRed), kRed));
    const Rgb white{255, 255, 255};
    {
        Program cover(display, user, "/usr/bin/xmessage",
                      {"-geometry", "1000x1000+0+0", "-bg", "white", "cover"});
        ASSERT_FALSE(cover.WaitForWindow("xmessage").empty());
        ASSERT_TRUE(Near(centreOnScreen(white), white)) << "the cover never showed";
    }
    const Rgb seen = centreOnScreen(kRed);
    EXPECT_TRUE(Near(seen, kRed)) << testsupport::ToString(seen);
}

}  // namespace
