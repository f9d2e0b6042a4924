/*
 * Checks how the options of the program are saved to and loaded from one XML file, and where that
 * file is looked for. Tests based on the fixture set values on an engine and a set of flags, save
 * them, then compare the text or load it into new objects, so that a value found there can only
 * have come from the file. A load returns 1 when the file was applied and 0 when it was not, with
 * the targets left as they were. The failure tests hand in file calls that break one step per run.
 * The location tests need no engine: they pass folders and environment values as plain arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include "engine/StereoEngine.h"
#include "files/AppOptions.h"
#include "files/OptionsPath.h"
#include "testkit/TestSupport.h"
#include "tests/files/FilesTestSupport.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Gathers the three output parameters into a tuple, so that one comparison covers a whole colour
// and a mismatch shows all its components. Eye 0 is the leftColor element, eye 1 the rightColor.
std::tuple<float, float, float> EyeColor(const StereoEngine& e, unsigned eye) {
    float r, g, b;
    e.GetEyeColor(eye, r, g, b);
    return {r, g, b};
}

std::tuple<float, float, float> StatisticsColor(const StereoEngine& e) {
    float r, g, b;
    e.GetStatisticsColor(r, g, b);
    return {r, g, b};
}

std::tuple<float, float, float> BaseColor(const StereoEngine& e) {
    float r, g, b;
    e.GetBaseColor(r, g, b);
    return {r, g, b};
}

// The exact bytes a save writes for an untouched engine and untouched flags: sixteen elements in a
// fixed order, on one line after the declaration. The anaglyph method and the screen alignment are
// absent because they are written only when they differ from their defaults. A changed default,
// order or number format shows up here first.
const std::string kDefaultFile =
    "<?xml version='1.0'?>\n"
    "<duvu_opts version=\"0.6\"><fullScreen>0</fullScreen><toolBar>1</toolBar>"
    "<statusBar>1</statusBar><saveModified>1</saveModified>"
    "<leftColor r=\"1\" g=\"0\" b=\"0\"/><rightColor r=\"0\" g=\"0\" b=\"1\"/>"
    "<statistics>0</statistics><playControl>auto</playControl>"
    "<statisticsFont name=\"Courier\" size=\"16\"/>"
    "<statisticsColor r=\"1\" g=\"1\" b=\"1\"/><baseColor r=\"0\" g=\"0\" b=\"0\"/>"
    "<forceSync>1</forceSync><loop>1</loop><keepAspectRatio>1</keepAspectRatio>"
    "<transition>0</transition><playOnLoad>1</playOnLoad></duvu_opts>\n";

class AppOptionsTest : public ::testing::Test {
  protected:
    // Replaces the options file with the given bytes and loads it into the shared engine and
    // flags. These are not reset between calls, so what one load changes is still there at the
    // next.
    int Load(const std::string& content) {
        WriteBytes(path, content);
        return LoadOptions(engine, flags, path.c_str());
    }
    // Returns the bytes of the file just written. The result is checked with EXPECT because ASSERT
    // needs a function that returns void.
    std::string Save() {
        EXPECT_EQ(SaveOptions(engine, flags, path.c_str()), 1);
        return ReadBytes(path);
    }

    // Has to stay above the path: members are initialised in the order of their declaration, and
    // the path is built from this folder.
    TempDir dir;
    std::string path = dir.File("options.xml");
    StereoEngine engine;
    MainFrameFlags flags;
};

TEST_F(AppOptionsTest, WithoutAFileEverythingKeepsItsDefaultAndSavingWritesAllSixteen) {
    // Nothing has been written to the new folder yet, so this load meets a missing file, which
    // counts as 0 and not as a value to apply.
    EXPECT_EQ(LoadOptions(engine, flags, path.c_str()), 0);
    EXPECT_FALSE(flags.fullScreen);
    EXPECT_TRUE(flags.toolBar);
    EXPECT_TRUE(flags.statusBar);
    EXPECT_TRUE(flags.saveModified);
    EXPECT_EQ(Save(), kDefaultFile);
}

TEST_F(AppOptionsTest, EveryValueRoundTrips) {
    // Each flag is the opposite of its default, and so is each switch set on the engine below. A
    // value that was not saved or not loaded would come back as its default and fail its check.
    flags = {.fullScreen = true, .toolBar = false, .statusBar = false, .saveModified = false};
    engine.SetEyeColor(0, 0.5f, 0.25f, 0.125f);
    engine.SetEyeColor(1, 0.0f, 1.0f, 1.0f);
    engine.SetStatistics(true);
    engine.SetPlayControl(ToInt(EnumPlayControl::Show));
    // The ampersand and the quotes have to be escaped inside an XML attribute, and must come back
    // as the plain characters.
    engine.SetStatisticsFont("DejaVu Sans Mono & \"Co\"", 12);
    engine.SetStatisticsColor(0.1f, 0.2f, 0.3f);
    engine.SetBaseColor(0.75f, 0.0f, 1.0f);
    engine.SetForceSync(false);
    engine.SetLoop(false);
    engine.SetKeepAspectRatio(false);
    engine.SetTransition(true);
    engine.SetPlayOnLoad(false);
    engine.SetAnaglyphMethod(1);
    engine.SetScreenAligned(false);
    std::string written = Save();
    // Including the closing tag pins the order of the last three elements and that nothing follows
    // them.
    EXPECT_NE(written.find("<playOnLoad>0</playOnLoad><anaglyphMethod>1</anaglyphMethod>"
                           "<screenAligned>0</screenAligned></duvu_opts>"),
              std::string::npos);
    EXPECT_NE(written.find("<rightColor r=\"0\" g=\"1\" b=\"1\"/>"), std::string::npos);
    EXPECT_NE(written.find("<statisticsFont name=\"DejaVu Sans Mono &amp; &quot;Co&quot;\" "
                           "size=\"12\"/>"),
              std::string::npos);

    StereoEngine back;
    MainFrameFlags backFlags;
    ASSERT_EQ(LoadOptions(back, backFlags, path.c_str()), 1);
    EXPECT_TRUE(backFlags.fullScreen);
    EXPECT_FALSE(backFlags.toolBar);
    EXPECT_FALSE(backFlags.statusBar);
    EXPECT_FALSE(backFlags.saveModified);
    EXPECT_EQ(EyeColor(back, 0), (std::tuple{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(EyeColor(back, 1), (std::tuple{0.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(back.GetStatistics());
    EXPECT_EQ(back.GetPlayControl(), ToInt(EnumPlayControl::Show));
    EXPECT_STREQ(back.GetStatisticsFontName(), "DejaVu Sans Mono & \"Co\"");
    EXPECT_EQ(back.GetStatisticsFontHeight(), 12);
    // Compared exactly, although 0.1, 0.2 and 0.3 have no exact binary form: the text must hold
    // enough digits to give back the very same floats.
    EXPECT_EQ(StatisticsColor(back), (std::tuple{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(BaseColor(back), (std::tuple{0.75f, 0.0f, 1.0f}));
    EXPECT_FALSE(back.GetForceSync());
    EXPECT_FALSE(back.GetLoop());
    EXPECT_FALSE(back.GetKeepAspectRatio());
    EXPECT_TRUE(back.GetTransition());
    EXPECT_FALSE(back.GetPlayOnLoad());
    EXPECT_EQ(back.GetAnaglyphMethod(), 1);
    EXPECT_FALSE(back.GetScreenAligned());
    // The same state gives the same file.
    std::string again = dir.File("again.xml");
    ASSERT_EQ(SaveOptions(back, backFlags, again.c_str()), 1);
    EXPECT_EQ(ReadBytes(again), written);
}

// A method this program does not know, as a later one may write, is kept as it is (and drawn
// as the masks), and written back; the settings at their defaults are left out of the file.
TEST_F(AppOptionsTest, AnaglyphMethodsOfNoMethodAreKeptAndWrittenBack) {
    const struct {
        std::int32_t method;
        // The text expected in the file, or null where the method is the default and no element
        // may be written.
        const char* element;
    } cases[] = {{9, "<anaglyphMethod>9</anaglyphMethod>"},
                 {-1, "<anaglyphMethod>-1</anaglyphMethod>"},
                 {0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        engine.SetAnaglyphMethod(c.method);
        const std::string written = Save();
        if (c.element == nullptr) {
            // The engine is reused from the cases before. Setting the method back to 0 must
            // therefore bring back the default file byte for byte, with nothing left of the 9 or
            // the -1.
            EXPECT_EQ(written, kDefaultFile);
            continue;
        }
        EXPECT_NE(written.find(c.element), std::string::npos);
        StereoEngine back;
        MainFrameFlags backFlags;
        ASSERT_EQ(LoadOptions(back, backFlags, path.c_str()), 1);
        EXPECT_EQ(back.GetAnaglyphMethod(), c.method);
    }
}

TEST_F(AppOptionsTest, APlayControlOutsideItsTableIsLeftOut) {
    // A play control is written as a keyword, and 5 has none, so the whole element is missing
    // instead of holding a number that a load could not match.
    engine.SetPlayControl(5);
    EXPECT_EQ(Save().find("playControl"), std::string::npos);
}

// Files of a few elements: what each one does to the defaults.
TEST_F(AppOptionsTest, AppliesWhatTheFileSaysAndNothingElse) {
    // One file body and the state it must lead to. The elements are put inside a valid root by the
    // loop below, and the check sees only objects that were at their defaults before the load.
    struct Case {
        const char* what;
        std::string elements;
        std::function<void(const StereoEngine&, const MainFrameFlags&)> check;
    };
    const Case cases[] = {
        {"a single toolBar", "<toolBar>0</toolBar>",
         [](const StereoEngine& e, const MainFrameFlags& f) {
             EXPECT_FALSE(f.toolBar);
             EXPECT_TRUE(f.statusBar);
             EXPECT_FALSE(f.fullScreen);
             EXPECT_TRUE(f.saveModified);
             EXPECT_EQ(e.GetPlayControl(), ToInt(EnumPlayControl::Auto));
             EXPECT_EQ(EyeColor(e, 0), (std::tuple{1.0f, 0.0f, 0.0f}));
             EXPECT_TRUE(e.GetLoop());
         }},
        {"numbers other than 0 and 1", "<fullScreen>5</fullScreen><statistics>5</statistics>",
         [](const StereoEngine& e, const MainFrameFlags& f) {
             // Any number but 0 switches a setting on; 5 is not rejected.
             EXPECT_TRUE(f.fullScreen);
             EXPECT_TRUE(e.GetStatistics());
         }},
        {"a colour without g", "<leftColor r=\"0.5\" b=\"0.25\"/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_EQ(EyeColor(e, 0), (std::tuple{0.5f, 0.0f, 0.25f}));
         }},
        {"a colour without attributes", "<baseColor/><statisticsColor r=\"x\" g=\"1\" b=\"2\"/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_EQ(BaseColor(e), (std::tuple{0.0f, 0.0f, 0.0f}));
             // A component that is no number becomes 0 and does not keep its default: r is 1 by
             // default and ends as 0. The b of 2 is cut to 1.
             EXPECT_EQ(StatisticsColor(e), (std::tuple{0.0f, 1.0f, 1.0f}));
         }},
        {"colour components past 0 to 1 or no number are held to it",
         "<leftColor r=\"-1\" g=\"1e30\" b=\"nan\"/><rightColor r=\"inf\" g=\"-inf\" "
         "b=\"0.5\"/><baseColor r=\"-0\" g=\"1.0000001\" b=\"1e-40\"/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             // Finite values go to the nearer limit, -1 to 0 and 1e30 to 1. A nan has no nearer
             // limit and becomes 0.
             EXPECT_EQ(EyeColor(e, 0), (std::tuple{0.0f, 1.0f, 0.0f}));
             EXPECT_EQ(EyeColor(e, 1), (std::tuple{1.0f, 0.0f, 0.5f}));
             const auto [r, g, b] = BaseColor(e);
             // Holds for a negative zero too, since -0 and 0 compare equal.
             EXPECT_EQ(r, 0.0f);
             EXPECT_EQ(g, 1.0f);
             // 1e-40 is below the smallest normal float. The range accepts it kept as a denormal
             // as well as flushed to 0.
             EXPECT_GE(b, 0.0f);
             EXPECT_LT(b, 1e-30f);
         }},
        {"a keyword in other letter case", "<playControl>Show</playControl>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             // Keywords are matched by exact case, so Show matches none and the default Auto
             // stays.
             EXPECT_EQ(e.GetPlayControl(), ToInt(EnumPlayControl::Auto));
         }},
        {"every keyword, the last wins",
         "<playControl>show</playControl><playControl>hide</playControl>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_EQ(e.GetPlayControl(), ToInt(EnumPlayControl::Hide));
         }},
        {"a font without size", "<statisticsFont name=\"Mono\"/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_STREQ(e.GetStatisticsFontName(), "Mono");
             // The two attributes of a font stand alone: a missing one leaves its present value,
             // whereas a component missing from a colour reads as 0.
             EXPECT_EQ(e.GetStatisticsFontHeight(), 16);
         }},
        {"a font without name", "<statisticsFont size=\"20\"/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_STREQ(e.GetStatisticsFontName(), "Courier");
             EXPECT_EQ(e.GetStatisticsFontHeight(), 20);
         }},
        {"the smallest int as a font size", "<statisticsFont name=\"Mono\" size=\"-2147483648\"/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_STREQ(e.GetStatisticsFontName(), "Mono");
             // The smallest int has no positive counterpart in an int, so negating it would
             // overflow. It must end at the lower limit of 1.
             EXPECT_EQ(e.GetStatisticsFontHeight(), 1);
         }},
        {"font sizes past 1 to 1000 points are held to it",
         "<statisticsFont size=\"0\"/><statisticsFont size=\"99999999999\"/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             // The second element overwrites the first, so the 1000 comes from 99999999999, which
             // is also beyond any int.
             EXPECT_EQ(e.GetStatisticsFontHeight(), 1000);
         }},
        {"a font without either", "<statisticsFont/>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_STREQ(e.GetStatisticsFontName(), "Courier");
             EXPECT_EQ(e.GetStatisticsFontHeight(), 16);
         }},
        {"names are case-sensitive, unknown ones skipped",
         "<ToolBar>0</ToolBar><toolbar>0</toolbar><zoom>3</zoom><!-- c --> text",
         [](const StereoEngine&, const MainFrameFlags& f) { EXPECT_TRUE(f.toolBar); }},
        {"the anaglyph method and the screen alignment",
         "<anaglyphMethod>1</anaglyphMethod><screenAligned>0</screenAligned>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             EXPECT_EQ(e.GetAnaglyphMethod(), 1);
             EXPECT_FALSE(e.GetScreenAligned());
         }},
        {"a method past any int, or no number",
         "<anaglyphMethod>99999999999</anaglyphMethod><screenAligned>x</screenAligned>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             // The number is held to the largest int and does not wrap round. The x beside it
             // reads as 0 and so turns off a setting that is on by default.
             EXPECT_EQ(e.GetAnaglyphMethod(), 2147483647);
             EXPECT_FALSE(e.GetScreenAligned());
         }},
        {"an empty or non-numeric number", "<loop></loop><forceSync>yes</forceSync>",
         [](const StereoEngine& e, const MainFrameFlags&) {
             // An element that is present counts even when empty: no digits read as 0, so both
             // settings go from on to off.
             EXPECT_FALSE(e.GetLoop());
             EXPECT_FALSE(e.GetForceSync());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New objects for each case, or the changes of one would pass for the defaults of the
        // next.
        StereoEngine fresh;
        MainFrameFlags freshFlags;
        WriteBytes(path, "<duvu_opts version=\"0.6\">" + c.elements + "</duvu_opts>");
        EXPECT_EQ(LoadOptions(fresh, freshFlags, path.c_str()), 1);
        c.check(fresh, freshFlags);
    }
}

TEST_F(AppOptionsTest, WhatIsNotAnOptionsFileChangesNothing) {
    // In turn: an empty file, another root, the root in the wrong case, a root never closed, and
    // binary data. The last literal is split after \x7f because the E of ELF is a hex digit and
    // would be taken into the escape. Bytes keeps the embedded zeros, at which a plain conversion
    // to a string would stop.
    const std::string contents[] = {
        "",
        "<duvu><toolBar>0</toolBar></duvu>",
        "<DUVU_OPTS><toolBar>0</toolBar></DUVU_OPTS>",
        "<duvu_opts><toolBar>0</toolBar>",
        filestest::Bytes("\x7f"
                         "ELF\0\0<duvu_opts>"),
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        EXPECT_EQ(Load(content), 0);
        // The flags are shared by all the rounds, so a single load that applied its toolBar of 0
        // would show here.
        EXPECT_TRUE(flags.toolBar);
    }
    EXPECT_EQ(LoadOptions(engine, flags, nullptr), 0);
    // A folder can be named like a file but not read as one, so it gives 0 just as a null path
    // does.
    EXPECT_EQ(LoadOptions(engine, flags, dir.path().c_str()), 0);
}

// The file is read and parsed whole before anything is applied: a failure at any step of a
// load (a system call, an allocation of the parser) changes nothing.
TEST_F(AppOptionsTest, AFailureAtAnyStepOfALoadChangesNothing) {
    // All four values differ from the defaults: toolBar 1 to 0, red to green, size 16 to 9, loop 1
    // to 0. Each entry of the vector below is therefore true only if its value was applied.
    WriteBytes(path,
               "<duvu_opts><toolBar>0</toolBar><leftColor r=\"0\" g=\"1\" b=\"0\"/>"
               "<statisticsFont name=\"Mono\" size=\"9\"/><loop>0</loop></duvu_opts>");
    std::set<int> applied =
        filestest::AppliedAtEachFailure([&](files::FileCalls& calls, bool& succeeded) {
            StereoEngine fresh;
            MainFrameFlags freshFlags;
            succeeded = LoadOptions(fresh, freshFlags, path.c_str(), calls) == 1;
            return std::vector<bool>{!freshFlags.toolBar,
                                     EyeColor(fresh, 0) == std::tuple{0.0f, 1.0f, 0.0f},
                                     fresh.GetStatisticsFontHeight() == 9, !fresh.GetLoop()};
        });
    // The set holds how many values had been applied at each failed load. Exactly {0} means that
    // none ever got through, and also that at least one load did fail, as the set would otherwise
    // be empty.
    EXPECT_EQ(applied, (std::set<int>{0}));
}

// A failure at any step of a save, on any kind of file system, leaves the old file whole and
// nothing beside it: the new file is there whole or not at all.
TEST_F(AppOptionsTest, AFailureAtAnyStepOfASaveKeepsTheOldFile) {
    std::string old = Save();
    flags.toolBar = false;
    for (filestest::FileSystem system : filestest::kFileSystems) {
        SCOPED_TRACE(int(system));
        // Puts the old file back, with toolBar at 1, before each file system, because the round
        // before ended with the new one. It is not put back between the single attempts.
        ASSERT_EQ(SaveOptions(engine, MainFrameFlags{}, path.c_str()), 1);
        filestest::FailEachStep(
            [&](files::FileCalls& calls) {
                return SaveOptions(engine, flags, path.c_str(), calls) == 1;
            },
            filestest::NewFileOrOldAlone(path, old, "<toolBar>0</toolBar>"), system);
        // The last attempt of each round runs without a failure, so the new file must be in place
        // by now.
        EXPECT_NE(ReadBytes(path).find("<toolBar>0</toolBar>"), std::string::npos);
    }
    // A missing folder is not created for the file; the save reports 0.
    EXPECT_EQ(SaveOptions(engine, flags, dir.File("missing/options.xml").c_str()), 0);
}

TEST(OptionsLocation, BesideTheExecutableWhenThereOrWritableElseInTheUserFolder) {
    TempDir dir;
    const std::string exe = dir.path().string() + "/";
    // Never created, so no file can be found or written there. It stands for a program folder that
    // cannot be used.
    const std::string missing = dir.path().string() + "/not made/";
    struct Case {
        const char* what;
        std::string folder;
        const char* xdg;
        const char* home;
        std::string path;
        bool userFolder;
    };
    // The file goes beside the program if that folder can be written. Otherwise XDG_CONFIG_HOME is
    // taken if it is an absolute path; a relative or empty one is passed over for .config under
    // the home folder. With neither known, the program's folder is named after all, and the
    // location does not count as a user folder.
    const Case cases[] = {
        {"writable folder", exe, "/xdg", "/home/u", exe + "options.xml", false},
        {"folder that cannot be written", missing, "/xdg", "/home/u", "/xdg/duovue/options.xml",
         true},
        {"relative XDG_CONFIG_HOME", missing, "xdg", "/home/u",
         "/home/u/.config/duovue/options.xml", true},
        {"empty XDG_CONFIG_HOME", missing, "", "/home/u", "/home/u/.config/duovue/options.xml",
         true},
        {"nothing known", missing, nullptr, nullptr, missing + "options.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files::OptionsLocation location = files::ChooseOptionsLocation(c.folder, c.xdg, c.home);
        EXPECT_EQ(location.path, c.path);
        EXPECT_EQ(location.inUserFolder, c.userFolder);
    }
}

TEST(OptionsLocation, AnExistingFileBesideTheExecutableIsUsedAsItIs) {
    TempDir dir;
    // A folder of its own, so that its mode can be changed without touching the temporary folder
    // around it. For root the mode 0555 does not prevent writing, but the expected path is the
    // same either way. The mode is put back at the end so that the contents can be removed again.
    std::filesystem::create_directory(dir.path() / "bin");
    const std::string folder = dir.path().string() + "/bin/";
    WriteBytes(folder + "options.xml", kDefaultFile);
    // Even where the folder cannot be written, the file there is the one.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(files::ChooseOptionsLocation(folder, "/xdg", "/home/u").path, folder + "options.xml");
    ::chmod(folder.c_str(), 0755);
}

TEST(OptionsLocation, TheExecutableFolderIsThisTestsFolder) {
    std::string folder = files::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // The slash is part of the contract: file names are appended to the folder directly.
    EXPECT_EQ(folder.back(), '/');
    // Ties the test to the name of its own executable, so renaming that target means changing this
    // line.
    EXPECT_TRUE(std::filesystem::exists(folder + "files_tests"));
}

}  // namespace
