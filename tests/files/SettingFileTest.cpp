/*
 * Checks how setting files, small XML documents holding an engine's sources, layout and playback
 * values, are written and read. Many tests set values on the fixture's engine, write a file into a
 * temporary folder and read it into a second engine, so that a value the reader missed cannot hide
 * behind one already set. Others feed hand-written XML to a fresh engine and look at what changed.
 * Others still make file calls fail step by step, or count the engine's events to learn how many
 * sources were opened.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <functional>
#include <set>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"
#include "tests/files/FilesTestSupport.h"

namespace {

using filestest::CurrentDirectory;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Every call goes through here, so that every test also shows the working directory is what
// it was before, whatever the result.
class SettingFileTest : public ::testing::Test {
  protected:
    int Read(const std::string& content, const char* name = "setting.duv") {
        WriteBytes(dir.File(name), content);
        return ReadFrom(name);
    }
    // Reads into the fixture's engine, so whatever earlier steps of a test set there stays unless
    // the file overrides it. Gives 1 for a file that was applied and 0 for a failure; the path may
    // be null.
    int ReadFrom(const char* path) {
        std::string before = CurrentDirectory();
        int result = ReadSettingFile(engine, dir.path().c_str(), path);
        EXPECT_EQ(CurrentDirectory(), before);
        return result;
    }
    // Returns the bytes of the written file, so that tests can compare the text itself. A failed
    // write is only an EXPECT, so the test goes on with whatever the folder holds.
    std::string Write(const char* name = "setting.duv") {
        std::string before = CurrentDirectory();
        EXPECT_EQ(WriteSettingFile(engine, dir.path().c_str(), name), 1);
        EXPECT_EQ(CurrentDirectory(), before);
        return ReadBytes(dir.File(name));
    }

    TempDir dir;
    StereoEngine engine;
};

constexpr const char* kDeclaration = "<?xml version='1.0'?>\n";

// An XML parser turns a raw CR, or CR LF, into a single LF, so a carriage return survives only as
// a character reference. Text made only of blanks is often dropped by parsers, so there each blank
// becomes a reference too: space, tab and newline give 32, 9 and 10. Blanks beside other
// characters stay raw.
TEST_F(SettingFileTest, NamesWithCarriageReturnsOrOnlyBlanksRoundTripExactly) {
    struct Case {
        const char* name;
        const char* written;  // the left element's text in the file
    };
    const Case cases[] = {
        {"a\rb.png", "a&#13;b.png"},
        {"line\r\nend & <x>.png", "line&#13;\nend &amp; &lt;x&gt;.png"},
        {"\r", "&#13;"},
        {"   ", "&#32;&#32;&#32;"},
        {" \t\n", "&#32;&#9;&#10;"},
        {" padded name .png ", " padded name .png "},
        {"two\nlines.png", "two\nlines.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        engine.OpenSource(0, c.name, true);
        const std::string file = Write();
        EXPECT_NE(file.find(std::string("<left>") + c.written + "</left>"), std::string::npos)
            << file;
        StereoEngine back;
        ASSERT_EQ(ReadSettingFile(back, dir.path().c_str(), "setting.duv"), 1);
        EXPECT_EQ(std::string(back.GetFileName(0)), c.name);
    }
}

// Comparing the whole text pins the order of the elements, the version and the absence of white
// space between them. Numbers carry six significant digits: 0.00001 becomes 1e-05, -1000 has no
// decimals, and 1.23456789 is rounded to 1.23457, which is also the speed that comes back.
TEST_F(SettingFileTest, WritesEveryValueInOrderAndReadsItBack) {
    engine.OpenSource(0, "left eye.png", true);
    engine.OpenSource(1, "/pictures/r&d <1>.jpg", true);
    engine.SetFormat(ToInt(EnumFormat::HorizontallyCombinedAndCompressed));
    engine.SetStereoType(ToInt(EnumStereoType::VerticallyInterLeaved));
    engine.SetSwap(true);
    engine.SetOffset(0.05f);
    engine.SetPanX(-1000.0f);
    engine.SetPanY(0.00001f);
    engine.SetZoom(2.5f);
    engine.SetSpeed(1.23456789);
    engine.SetVolume(-10000);

    EXPECT_EQ(Write(), std::string(kDeclaration) +
                           "<duvu version=\"0.6\"><left>left eye.png</left>"
                           "<right>/pictures/r&amp;d &lt;1&gt;.jpg</right>"
                           "<format>horizontalComp</format><stereoType>verticalInterleaved"
                           "</stereoType><swap>1</swap><offset>0.05</offset><panX>-1000</panX>"
                           "<panY>1e-05</panY><zoom>2.5</zoom><speed>1.23457</speed>"
                           "<volume>-10000</volume></duvu>\n");

    StereoEngine back;
    ASSERT_EQ(ReadSettingFile(back, dir.path().c_str(), "setting.duv"), 1);
    EXPECT_STREQ(back.GetFileName(0), "left eye.png");
    EXPECT_STREQ(back.GetFileName(1), "/pictures/r&d <1>.jpg");
    EXPECT_EQ(back.GetFormat(), ToInt(EnumFormat::HorizontallyCombinedAndCompressed));
    EXPECT_EQ(back.GetStereoType(), ToInt(EnumStereoType::VerticallyInterLeaved));
    EXPECT_TRUE(back.GetSwap());
    EXPECT_EQ(back.GetOffset(), 0.05f);
    EXPECT_EQ(back.GetPanX(), -1000.0f);
    EXPECT_EQ(back.GetPanY(), 0.00001f);
    EXPECT_EQ(back.GetZoom(), 2.5f);
    EXPECT_EQ(back.GetSpeed(), 1.23457);
    EXPECT_EQ(back.GetVolume(), -10000);
}

// Writes and reads each pairing of a format with a stereo type, so a keyword spelled differently
// by writer and reader, or shared by two numbers, fails at its own pair.
TEST_F(SettingFileTest, EveryKeywordOfBothTablesRoundTrips) {
    for (std::int32_t format = 0; format < kFormatCount; ++format) {
        for (std::int32_t type = 0; type < kStereoTypeCount; ++type) {
            engine.SetFormat(format);
            engine.SetStereoType(type);
            Write();
            StereoEngine back;
            // Minus one is in neither table. Left at its defaults, the engine would match one pair
            // even if the reader skipped both elements.
            back.SetFormat(-1);
            back.SetStereoType(-1);
            ASSERT_EQ(ReadSettingFile(back, dir.path().c_str(), "setting.duv"), 1);
            EXPECT_EQ(back.GetFormat(), format);
            EXPECT_EQ(back.GetStereoType(), type);
        }
    }
}

TEST_F(SettingFileTest, AnEmptySlotIsWrittenAsNoneAndReadingNoneEmptiesIt) {
    engine.OpenSource(0, "a.png", true);
    std::string written = Write();
    EXPECT_NE(written.find("<right>none</right>"), std::string::npos);
    // Fills the right slot after the file was written, so that reading has something to empty.
    engine.OpenSource(1, "b.png", true);
    ASSERT_EQ(ReadFrom("setting.duv"), 1);
    EXPECT_STREQ(engine.GetFileName(1), "none");
}

// A number without a keyword gives no element at all, and the elements after it are still written.
// Reading such a file leaves the reader's own format and stereo type alone.
TEST_F(SettingFileTest, EnumerationsOutsideTheirTablesAreLeftOut) {
    // The first number past the last method, and one below the first.
    for (std::int32_t type : {10, -1}) {
        engine.SetFormat(7);
        engine.SetStereoType(type);
        std::string written = Write();
        EXPECT_EQ(written.find("<format>"), std::string::npos) << type;
        EXPECT_EQ(written.find("<stereoType>"), std::string::npos) << type;
        EXPECT_NE(written.find("<swap>0</swap>"), std::string::npos) << type;
        StereoEngine back;
        back.SetFormat(ToInt(EnumFormat::VerticallyCombined));
        back.SetStereoType(ToInt(EnumStereoType::Sharp3D));
        ASSERT_EQ(ReadSettingFile(back, dir.path().c_str(), "setting.duv"), 1);
        EXPECT_EQ(back.GetFormat(), ToInt(EnumFormat::VerticallyCombined)) << type;
        EXPECT_EQ(back.GetStereoType(), ToInt(EnumStereoType::Sharp3D)) << type;
    }
}

// The method appended after the others keeps the numbers and keywords before it.
TEST_F(SettingFileTest, CheckerboardIsNineAndWrittenByItsKeyword) {
    engine.SetStereoType(ToInt(EnumStereoType::Checkerboard));
    // Pins the number itself; the previous test counts on it by taking 10 as the first number past
    // the table.
    EXPECT_EQ(ToInt(EnumStereoType::Checkerboard), 9);
    EXPECT_NE(Write().find("<stereoType>checkerboard</stereoType>"), std::string::npos);
    StereoEngine back;
    ASSERT_EQ(ReadSettingFile(back, dir.path().c_str(), "setting.duv"), 1);
    EXPECT_EQ(back.GetStereoType(), 9);
}

// Files with a root of their own: what each one does to an engine with the defaults.
TEST_F(SettingFileTest, AppliesWhatTheFileSaysAndNothingElse) {
    // One document and its effect. The result is 1 once the document parses whole and its root is
    // accepted, even if no element applies; the check runs on the engine in both cases.
    struct Case {
        const char* what;
        std::string content;
        int result;
        std::function<void(const StereoEngine&)> check;
    };
    const auto unchanged = [](const StereoEngine& e) {
        EXPECT_STREQ(e.GetFileName(0), "none");
        EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::Separated));
        EXPECT_EQ(e.GetStereoType(), ToInt(EnumStereoType::LeftOnly));
        EXPECT_EQ(e.GetZoom(), 1.0f);
        EXPECT_EQ(e.GetVolume(), 0);
    };
    // Beyond the root's exact spelling, the cases fix how single values are taken. A text with no
    // number in it counts as 0 rather than as absent, and so does an element whose first child is
    // another element: for a zoom holding a b element and then 3, the result is 0, neither 7 nor
    // 3.
    const Case cases[] = {
        {"duv root", "<duv><zoom>2</zoom><format>vertical</format></duv>", 1,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetZoom(), 2.0f);
             EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::VerticallyCombined));
         }},
        {"root in other letter case", "<Duvu><zoom>2</zoom></Duvu>", 0, unchanged},
        {"another root", "<duvu_opts><zoom>2</zoom></duvu_opts>", 0, unchanged},
        {"only an empty root", "<duvu/>", 1, unchanged},
        {"format in other letter case", "<duvu><format>Horizontal</format></duvu>", 1, unchanged},
        {"horizontal as a stereo type", "<duvu><stereoType>horizontal</stereoType></duvu>", 1,
         [](const StereoEngine& e) {
             // The keyword stands in both tables, so the element around it decides which setting
             // changes.
             EXPECT_EQ(e.GetStereoType(), ToInt(EnumStereoType::HorizontallySplitted));
             EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::Separated));
         }},
        {"horizontal as a format", "<duvu><format>horizontal</format></duvu>", 1,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::HorizontallyCombined));
             EXPECT_EQ(e.GetStereoType(), ToInt(EnumStereoType::LeftOnly));
         }},
        {"element names are case-sensitive", "<duvu><Left>a.png</Left><ZOOM>3</ZOOM></duvu>", 1,
         unchanged},
        {"empty zoom and non-numeric volume",
         "<duvu><volume>-300</volume><zoom></zoom><volume>loud</volume></duvu>", 1,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetZoom(), 0.0f);
             EXPECT_EQ(e.GetVolume(), 0);
         }},
        {"numbers read as atoi and atof do",
         "<duvu><zoom> 1.5x</zoom><volume>-12.7</volume>"
         "<swap>  3</swap><speed>2e1</speed></duvu>",
         1,
         [](const StereoEngine& e) {
             // Leading blanks are skipped and the number ends at the first character that does not
             // fit: 1.5 before the x, and -12 before the point in -12.7.
             EXPECT_EQ(e.GetZoom(), 1.5f);
             EXPECT_EQ(e.GetVolume(), -12);
             EXPECT_TRUE(e.GetSwap());
             EXPECT_EQ(e.GetSpeed(), 20.0);
         }},
        {"integers beyond int are held at its ends",
         "<duvu><volume>-99999999999999999999</volume></duvu>", 1,
         [](const StereoEngine& e) { EXPECT_EQ(e.GetVolume(), INT32_MIN); }},
        {"zoom before left", "<duvu><zoom>3</zoom><left>a.png</left></duvu>", 1,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetZoom(), 3.0f);
             EXPECT_STREQ(e.GetFileName(0), "a.png");
         }},
        {"repeated elements: the last wins",
         "<duvu><left>a.png</left><zoom>2</zoom><left>b.png</left><zoom>4</zoom></duvu>", 1,
         [](const StereoEngine& e) {
             EXPECT_STREQ(e.GetFileName(0), "b.png");
             EXPECT_EQ(e.GetZoom(), 4.0f);
         }},
        {"any version, white space, comments and unknown elements",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved by hand -->\n"
         "<duvu version=\"9.9\" extra=\"1\">\n  <unknown><zoom>5</zoom></unknown>\n"
         "  <!-- zoom -->\n  <zoom>\n    2\n  </zoom>\n  text between\n"
         "  <left><![CDATA[c&d.png]]></left>\n</duvu>\n",
         1,
         [](const StereoEngine& e) {
             // The 5 sits inside an unknown element, which is skipped with all it holds; only
             // direct children of the root count. The newline and blanks around the 2 do not
             // matter.
             EXPECT_EQ(e.GetZoom(), 2.0f);
             EXPECT_STREQ(e.GetFileName(0), "c&d.png");
         }},
        {"an element's text is its first child's", "<duvu><zoom><b>7</b>3</zoom></duvu>", 1,
         [](const StereoEngine& e) { EXPECT_EQ(e.GetZoom(), 0.0f); }},
        {"empty file", "", 0, unchanged},
        {"not XML", "zoom=2\n", 0, unchanged},
        {"truncated", "<duvu><zoom>2</zoom><left>a.p", 0, unchanged},
        {"binary", filestest::Bytes("\0\x01\xff<duvu>\0"), 0, unchanged},
        {"deep nesting", "<duvu>" + std::string(200000, '<') + "</duvu>", 0, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StereoEngine fresh;
        WriteBytes(dir.File("case.duv"), c.content);
        std::string before = CurrentDirectory();
        EXPECT_EQ(ReadSettingFile(fresh, dir.path().c_str(), "case.duv"), c.result);
        EXPECT_EQ(CurrentDirectory(), before);
        // Runs after refused reads too. The truncated document already holds a complete zoom of 2
        // when it breaks off, and the engine must still have 1.
        c.check(fresh);
    }
}

// Unlike the malformed run of brackets above, this document is valid, with 100000 elements inside
// one another. Code that called itself once per level could run out of stack on it, whether in
// parsing, walking or freeing the tree.
TEST_F(SettingFileTest, DeeplyNestedWellFormedElementsAreSkipped) {
    std::string content = "<duvu><zoom>2</zoom>";
    for (int i = 0; i < 100000; ++i) content += "<x>";
    for (int i = 0; i < 100000; ++i) content += "</x>";
    EXPECT_EQ(Read(content + "</duvu>"), 1);
    EXPECT_EQ(engine.GetZoom(), 2.0f);
}

// The base directory is only where a relative path starts. An absolute path works with a base that
// does not exist and with a null one.
TEST_F(SettingFileTest, ARelativePathIsFoundInTheBaseDirectoryAbsoluteOnesAnywhere) {
    std::filesystem::create_directory(dir.path() / "sub");
    WriteBytes(dir.File("sub/a.duv"), "<duvu><zoom>2</zoom></duvu>");
    EXPECT_EQ(ReadFrom("sub/a.duv"), 1);
    EXPECT_EQ(engine.GetZoom(), 2.0f);
    // A base directory that cannot be entered is passed over; the path stays as given.
    EXPECT_EQ(
        ReadSettingFile(engine, dir.File("no such folder").c_str(), dir.File("sub/a.duv").c_str()),
        1);
    EXPECT_EQ(ReadSettingFile(engine, nullptr, dir.File("sub/a.duv").c_str()), 1);
    EXPECT_EQ(ReadFrom("missing.duv"), 0);
    EXPECT_EQ(ReadFrom(nullptr), 0);
}

// The names have 305 and 5005 characters, so the limit lies between the two. A refused name does
// not fail the file: the read still gives 1, and the slot itself reports why it stayed empty.
TEST_F(SettingFileTest, SourceNamesAreKeptWholeToThePathLimitAndRefusedPastIt) {
    const std::string longName = "/" + std::string(300, 'l') + ".png";
    const std::string tooLong = "/" + std::string(5000, 'r') + ".png";
    ASSERT_EQ(Read("<duvu><left>" + longName + "</left><right>" + tooLong + "</right></duvu>"), 1);
    EXPECT_EQ(engine.GetFileName(0), longName) << "not cut at an old buffer's end";
    EXPECT_STREQ(engine.GetFileName(1), "none") << "refused, not cut into another name";
    EXPECT_EQ(engine.GetOpenFailure(1), SourceFailure::NameTooLong);
}

// A source's name may state its layout; the setting file's own format, applied after its
// sources, has the last word, and without one the name's stands.
TEST(SettingFileLayout, TheFilesOwnFormatWinsOverTheLayoutASourceStates) {
    testsupport::GLTestWindow window{64, 64};
    ASSERT_TRUE(window.ok());
    TempDir dir;
    // The ending _sbs states the layout: without a format element the engine ends at
    // HorizontallyCombined instead of its default Separated.
    ASSERT_TRUE(
        testsupport::SavePicture(testsupport::Picture(8, 4, {9, 9, 9}), dir.File("trip_sbs.png")));
    struct Case {
        const char* format;  // the element, or empty for none
        std::int32_t result;
    };
    // The format in the first case contradicts the name on purpose; if both agreed, the test could
    // not tell which of them won.
    const Case cases[] = {{"<format>vertical</format>", ToInt(EnumFormat::VerticallyCombined)},
                          {"", ToInt(EnumFormat::HorizontallyCombined)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        StereoEngine engine;
        engine.InitGL();
        WriteBytes(dir.File("s.duv"),
                   std::string("<duvu><left>trip_sbs.png</left>") + c.format + "</duvu>");
        ASSERT_EQ(ReadSettingFile(engine, dir.path().c_str(), "s.duv"), 1);
        EXPECT_STREQ(engine.GetFileName(0), "trip_sbs.png");
        EXPECT_EQ(engine.GetFormat(), c.result);
    }
}

TEST_F(SettingFileTest, WritingFailsWithoutTheFolderAndOverWriteProtectedFiles) {
    std::string before = CurrentDirectory();
    EXPECT_EQ(WriteSettingFile(engine, dir.path().c_str(), "no/such/folder/a.duv"), 0);
    WriteBytes(dir.File("locked.duv"), "locked");
    // Only the file is read-only; its folder stays writable. On POSIX systems that is enough to
    // rename another file over it, so the refusal has to come from the mode of the file itself.
    ASSERT_EQ(::chmod(dir.File("locked.duv").c_str(), 0444), 0);
    EXPECT_EQ(WriteSettingFile(engine, dir.path().c_str(), "locked.duv"), 0);
    EXPECT_EQ(ReadBytes(dir.File("locked.duv")), "locked");
    EXPECT_EQ(WriteSettingFile(engine, dir.path().c_str(), nullptr), 0);
    EXPECT_EQ(CurrentDirectory(), before);
}

// A program that runs in a locale with a decimal comma still writes and reads decimal points.
TEST_F(SettingFileTest, NumbersIgnoreTheLocale) {
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* found = nullptr;
    for (const char* name : commaLocales)
        if ((found = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    engine.SetZoom(0.25f);
    // With a decimal comma in force, printf would give 0,25, and atof would stop at the point of
    // 0.25 and give 0.
    std::string written = Write();
    engine.SetZoom(1.0f);
    EXPECT_EQ(ReadFrom("setting.duv"), 1);
    // The locale belongs to the whole process, so it goes back before the remaining checks and
    // before other tests run.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_NE(written.find("<zoom>0.25</zoom>"), std::string::npos);
    EXPECT_EQ(engine.GetZoom(), 0.25f);
}

// The file is read and parsed whole before anything is applied: a failure at any step of a
// read (a system call, an allocation of the parser) changes nothing, and the working directory
// comes back.
TEST_F(SettingFileTest, AFailureAtAnyStepOfAReadChangesNothing) {
    WriteBytes(dir.File("s.duv"),
               "<duvu><zoom>2</zoom><panX>3</panX><volume>-5</volume><panY>4</panY></duvu>");
    std::set<int> applied =
        filestest::AppliedAtEachFailure([&](files::FileCalls& calls, bool& succeeded) {
            StereoEngine fresh;
            std::string before = CurrentDirectory();
            succeeded = ReadSettingFile(fresh, dir.path().c_str(), "s.duv", calls) == 1;
            EXPECT_EQ(CurrentDirectory(), before);
            // In the order of the file: a reader that applied elements while parsing and stopped
            // halfway would give true, true, false, false.
            return std::vector<bool>{fresh.GetZoom() == 2.0f, fresh.GetPanX() == 3.0f,
                                     fresh.GetVolume() == -5, fresh.GetPanY() == 4.0f};
        });
    EXPECT_EQ(applied, (std::set<int>{0}));
}

// Nor does a failure at any step of a write, on any kind of file system, leave anything but
// the old file: the new file is there whole or not at all, and nothing beside it.
TEST_F(SettingFileTest, AFailureAtAnyStepOfAWriteKeepsTheOldFile) {
    for (filestest::FileSystem system : filestest::kFileSystems) {
        SCOPED_TRACE(int(system));
        engine.SetZoom(2.0f);
        std::string old = Write("s.duv");
        // The old file holds 2 and the new one 3, so the content tells which of them is there.
        engine.SetZoom(3.0f);
        filestest::FailEachStep(
            [&](files::FileCalls& calls) {
                std::string before = CurrentDirectory();
                const bool written = WriteSettingFile(engine, dir.path().c_str(), "s.duv", calls);
                EXPECT_EQ(CurrentDirectory(), before);
                return written;
            },
            filestest::NewFileOrOldAlone(dir.File("s.duv"), old, "<zoom>3</zoom>"), system);
        EXPECT_NE(ReadBytes(dir.File("s.duv")).find("<zoom>3</zoom>"), std::string::npos);
    }
}

// A hostile file that repeats its sources a hundred thousand times opens each once, the last
// of its kind, and ends as the file with only the last of each would: every failed open is an
// event, so the events count the opens.
TEST(SettingFileRepeats, ARepeatedElementOpensOnceAndEndsAsItsLastAloneWould) {
    testsupport::GLTestWindow window{64, 64};
    ASSERT_TRUE(window.ok());
    TempDir dir;
    std::string repeated = "<duvu>";
    // The last round has i = 99999: 99999 % 3 is 0 and 99999 % 7 is 4, so the file ends with
    // gone0.png and a zoom of 5, the values lastAlone holds.
    for (int i = 0; i < 100000; ++i)
        repeated += "<left>gone" + std::to_string(i % 3) + ".png</left><zoom>" +
                    std::to_string(i % 7 + 1) + "</zoom>";
    const std::string lastAlone = "<duvu><left>gone0.png</left><zoom>5</zoom>";
    const struct {
        const char* what;
        std::string content;
    } cases[] = {{"repeated", repeated + "<right>lost.png</right></duvu>"},
                 {"the last alone", lastAlone + "<right>lost.png</right></duvu>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StereoEngine engine;
        engine.InitGL();
        WriteBytes(dir.File("s.duv"), c.content);
        ASSERT_EQ(ReadSettingFile(engine, dir.path().c_str(), "s.duv"), 1);
        std::vector<std::string> opened;
        // Drains the queue. None of the pictures exists, so each open leaves one event with the
        // name it tried.
        for (EngineEvent event; engine.PollEvent(event);) opened.push_back(event.detail);
        // Needed for the count to mean anything: a dropped event would be an open that the
        // collected names do not show.
        EXPECT_EQ(engine.GetDroppedEventCount(), 0u);
        EXPECT_EQ(opened, (std::vector<std::string>{"gone0.png", "lost.png"}));
        EXPECT_EQ(engine.GetZoom(), 5.0f);
        EXPECT_EQ(engine.GetOpenFailure(0), SourceFailure::NotFound);
        EXPECT_EQ(engine.GetOpenFailure(1), SourceFailure::NotFound);
    }
}

}  // namespace
