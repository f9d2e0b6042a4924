/*
 * Exercises loading a list of slides and stepping through it. A list is text naming one setting
 * file per line; loading it splits the lines, and showing an entry reads that file into the engine
 * handed over by SetEngine. The fixture sees each step from outside through the engine: its source
 * width names the slide, and the transition level serves as a mark that a read has happened.
 * ReadAgain clears that mark, so its calls must follow the steps in order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/StereoEngine.h"
#include "files/SlideList.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"
#include "tests/files/FilesTestSupport.h"

namespace {

using filestest::CurrentDirectory;
using testsupport::TempDir;
using testsupport::WriteBytes;

// A line end closes an entry instead of starting one: an empty file has no entries, a single
// newline has one empty entry, and a last line counts with or without its end. Only LF or CR LF is
// removed; a CR without LF belongs to the entry.
TEST(SlideListEntries, OneEntryPerLineWithOneLineEndRemoved) {
    const std::string piece(SlideList::kMaxEntryLength, 'x');
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> entries;
    };
    // An entry that is exactly kMaxEntryLength long leaves no empty remainder when its line ends.
    // Two characters more give a second entry, yz.
    const Case cases[] = {
        {"empty file", "", {}},
        {"LF", "a.duv\nb.duv\n", {"a.duv", "b.duv"}},
        {"CR LF", "a.duv\r\nb.duv\r\n", {"a.duv", "b.duv"}},
        {"no line end on the last line", "a.duv\nb.duv", {"a.duv", "b.duv"}},
        {"an empty middle line", "a.duv\n\nc.duv\n", {"a.duv", "", "c.duv"}},
        {"a single line end", "\n", {""}},
        {"spaces and a lone CR stay", " a.duv \rb\n\t\r", {" a.duv \rb", "\t\r"}},
        {"a line of the longest length", piece + "\n", {piece}},
        {"a longer line is split",
         piece + "yz\r\n" + piece + piece + "\n",
         {piece, "yz", piece, piece}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SlideList::SplitEntries(c.content), c.entries);
    }
}

// Every slide shows a picture of its own width, so the width of the left source tells which
// slide the engine holds.
class SlideListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        engine.InitGL();
        std::filesystem::create_directories(dir.path() / "show" / "sub");
        slides.SetEngine(&engine);
    }
    // Runs before the members are destroyed, so the window's GL context still exists while the
    // engine releases its objects.
    void TearDown() override { engine.ReleaseGL(); }

    // A setting file under show/ whose left source is a picture of the given width.
    void MakeSlide(const std::string& name, int width) {
        // The slide names its picture by full path, so it works from any folder; slides of equal
        // width share one picture file.
        std::string picture = dir.File("picture" + std::to_string(width) + ".png");
        ASSERT_TRUE(
            testsupport::SavePicture(testsupport::Picture(width, 8, {10, 20, 30}), picture));
        WriteBytes(dir.File("show/" + name), "<duvu><left>" + picture + "</left></duvu>");
    }
    std::string MakeList(const std::string& content, const std::string& name = "list.txt") {
        WriteBytes(dir.File("show/" + name), content);
        return dir.File("show/" + name);
    }
    // The width of the slide on screen, and whether it was read since the last call.
    unsigned Shown() const { return engine.GetSourceWidth(0); }
    // Reading a slide leaves the transition level at 1 and this call sets it to 0, so a second
    // call without a read between gives false. Some tests call it just to clear the mark.
    bool ReadAgain() {
        bool again = Inspect(engine).GetTransitionLevel() == 1.0f;
        Inspect(engine).SetTransitionLevel(0.0f);
        return again;
    }

    // Declared first, hence destroyed last. Two tests below change the working directory, which
    // belongs to the whole process.
    filestest::KeepCurrentDirectory keepDirectory;
    testsupport::GLTestWindow window{64, 64};
    TempDir dir;
    StereoEngine engine;
    SlideList slides;
};

TEST_F(SlideListTest, StepsThroughTheListWithoutWrappingAround) {
    MakeSlide("a.duv", 64);
    MakeSlide("c.duv", 96);
    ASSERT_TRUE(slides.LoadList(MakeList("a.duv\n\nc.duv\n").c_str(), true));
    ASSERT_EQ(slides.GetEntries().size(), 3u);
    EXPECT_EQ(Shown(), 64u);
    EXPECT_TRUE(ReadAgain());

    slides.NextSlide();  // the empty entry: nothing new, but the index moves
    EXPECT_EQ(slides.GetCurrent(), 1);
    EXPECT_EQ(Shown(), 64u);
    EXPECT_FALSE(ReadAgain());
    slides.NextSlide();
    EXPECT_EQ(Shown(), 96u);
    EXPECT_TRUE(ReadAgain());
    slides.NextSlide();  // on the last slide it is read again
    EXPECT_EQ(slides.GetCurrent(), 2);
    EXPECT_TRUE(ReadAgain());

    slides.FirstSlide();
    EXPECT_EQ(Shown(), 64u);
    EXPECT_TRUE(ReadAgain());
    slides.PreviousSlide();  // and so is the first
    EXPECT_EQ(slides.GetCurrent(), 0);
    EXPECT_TRUE(ReadAgain());
    slides.LastSlide();
    EXPECT_EQ(Shown(), 96u);
    EXPECT_TRUE(ReadAgain());
    slides.PreviousSlide();
    EXPECT_EQ(slides.GetCurrent(), 1);
    EXPECT_FALSE(ReadAgain());
}

TEST_F(SlideListTest, ALastSlideOfOneIsShownAndShownAgainByPrevious) {
    MakeSlide("only.duv", 128);
    // Loaded without showing, so the engine has no source yet and its width is 0.
    ASSERT_TRUE(slides.LoadList(MakeList("only.duv").c_str(), false));
    EXPECT_EQ(Shown(), 0u);
    slides.LastSlide();
    EXPECT_EQ(Shown(), 128u);
    EXPECT_TRUE(ReadAgain());
    slides.PreviousSlide();
    EXPECT_TRUE(ReadAgain());
    EXPECT_EQ(slides.GetCurrent(), 0);
}

TEST_F(SlideListTest, RelativeEntriesAreReadFromTheListsFolderWhateverTheWorkingDirectory) {
    MakeSlide("one.duv", 64);
    MakeSlide("sub/two.duv", 96);
    std::string list = MakeList("one.duv\r\nsub/two.duv\r\n");
    std::filesystem::current_path("/");
    ASSERT_TRUE(slides.LoadList(list.c_str(), true));
    EXPECT_EQ(slides.GetListDirectory(), dir.File("show/"));
    EXPECT_EQ(Shown(), 64u);
    slides.NextSlide();
    EXPECT_EQ(Shown(), 96u);
    EXPECT_EQ(CurrentDirectory(), "/");
}

TEST_F(SlideListTest, AListWithoutAFolderIsReadFromTheWorkingDirectory) {
    MakeSlide("one.duv", 64);
    MakeList("one.duv\n");
    std::filesystem::current_path(dir.path() / "show");
    ASSERT_TRUE(slides.LoadList("list.txt", true));
    // Without a slash in the path there is no folder part, so the entries too resolve against the
    // working directory.
    EXPECT_EQ(slides.GetListDirectory(), "");
    EXPECT_EQ(Shown(), 64u);
}

TEST_F(SlideListTest, AListInAFolderOfAVeryLongNameIsFound) {
    std::filesystem::path deep = dir.path();
    // Six folder names of 60 characters give more than 360 in all, while each name stays under the
    // usual limit of 255 for one component.
    for (int i = 0; i < 6; ++i) deep /= std::string(60, char('a' + i));
    std::filesystem::create_directories(deep);
    MakeSlide("one.duv", 64);
    std::filesystem::copy_file(dir.File("show/one.duv"), deep / "one.duv");
    WriteBytes((deep / "list.txt").string(), "one.duv\n");
    ASSERT_TRUE(slides.LoadList((deep / "list.txt").c_str(), true));
    EXPECT_EQ(Shown(), 64u);
}

TEST_F(SlideListTest, AMissingListEmptiesTheListAndKeepsItsPath) {
    MakeSlide("one.duv", 64);
    ASSERT_TRUE(slides.LoadList(MakeList("one.duv\n").c_str(), true));
    // Clears the mark left by showing the first slide, so that the later check sees only the
    // navigation.
    ReadAgain();
    std::string missing = dir.File("show/missing.txt");
    EXPECT_FALSE(slides.LoadList(missing.c_str(), true));
    EXPECT_TRUE(slides.GetEntries().empty());
    EXPECT_EQ(slides.GetListPath(), missing);
    EXPECT_EQ(slides.GetListDirectory(), dir.File("show/"));
    slides.NextSlide();
    slides.LastSlide();
    slides.PreviousSlide();
    EXPECT_FALSE(ReadAgain());

    EXPECT_FALSE(slides.LoadList(nullptr, true));  // nothing changes
    EXPECT_EQ(slides.GetListPath(), missing);
    EXPECT_FALSE(slides.LoadList(dir.File("show").c_str(), true));  // a folder is no list
}

TEST_F(SlideListTest, AnEmptyListLoadsAndNavigationDoesNothing) {
    // An empty file is a valid list and gives true, unlike a missing one.
    ASSERT_TRUE(slides.LoadList(MakeList("").c_str(), true));
    EXPECT_TRUE(slides.GetEntries().empty());
    slides.NextSlide();
    slides.PreviousSlide();
    slides.LastSlide();
    slides.FirstSlide();
    EXPECT_EQ(slides.GetCurrent(), 0);
    EXPECT_EQ(Shown(), 0u);
}

TEST_F(SlideListTest, LoadingWithoutShowingKeepsTheIndexAndAnIndexBeyondTheListComesBack) {
    MakeSlide("a.duv", 64);
    MakeSlide("b.duv", 96);
    MakeSlide("c.duv", 128);
    ASSERT_TRUE(slides.LoadList(MakeList("a.duv\nb.duv\nc.duv\n").c_str(), true));
    slides.LastSlide();
    EXPECT_EQ(Shown(), 128u);
    ReadAgain();

    ASSERT_TRUE(slides.LoadList(MakeList("b.duv\na.duv\nc.duv\n", "other.txt").c_str(), false));
    EXPECT_EQ(slides.GetCurrent(), 2);
    EXPECT_FALSE(ReadAgain());

    // One entry only, so index 2 is past the end; loading leaves it there and the next step brings
    // it back.
    ASSERT_TRUE(slides.LoadList(MakeList("b.duv\n", "short.txt").c_str(), false));
    EXPECT_EQ(slides.GetCurrent(), 2);
    slides.PreviousSlide();  // from beyond the end of the new list to its last entry
    EXPECT_EQ(slides.GetCurrent(), 0);
    EXPECT_EQ(Shown(), 96u);

    ASSERT_TRUE(slides.LoadList(MakeList("a.duv\nb.duv\nc.duv\n").c_str(), false));
    slides.LastSlide();
    ASSERT_TRUE(slides.LoadList(MakeList("a.duv\n", "short.txt").c_str(), false));
    // Next also goes to the last entry, here 0, instead of on to 3.
    slides.NextSlide();
    EXPECT_EQ(slides.GetCurrent(), 0);
    EXPECT_EQ(Shown(), 64u);
}

TEST_F(SlideListTest, WithoutAnEngineTheIndexMovesAndNothingIsRead) {
    MakeSlide("a.duv", 64);
    // The index goes 0, 1, 2, 1 as usual; the fixture's engine is no longer known to the list and
    // its width stays 0.
    slides.SetEngine(nullptr);
    ASSERT_TRUE(slides.LoadList(MakeList("a.duv\na.duv\na.duv\n").c_str(), true));
    slides.NextSlide();
    EXPECT_EQ(slides.GetCurrent(), 1);
    slides.LastSlide();
    EXPECT_EQ(slides.GetCurrent(), 2);
    slides.PreviousSlide();
    EXPECT_EQ(slides.GetCurrent(), 1);
    EXPECT_EQ(Shown(), 0u);
}

// Needs no window, since a list without entries or engine must accept navigation too.
TEST(SlideListConstruction, StartsEmpty) {
    SlideList slides;
    EXPECT_STREQ(slides.GetListPath(), "");
    EXPECT_EQ(slides.GetListDirectory(), "");
    EXPECT_TRUE(slides.GetEntries().empty());
    EXPECT_EQ(slides.GetCurrent(), 0);
    slides.NextSlide();
    slides.FirstSlide();
    EXPECT_EQ(slides.GetCurrent(), 0);
}

}  // namespace
