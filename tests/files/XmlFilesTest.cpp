/*
 * Checks the pugixml-based loading, building, printing and saving of documents, and the replacing
 * of files on disk. Loads and saves take a FileCalls object; most tests pass the system's own, and
 * one passes calls that fail step by step. Load tests compare pugixml status codes and require a
 * refused document to be empty, while save tests compare the exact text. The replacement tests
 * work in a fixture's temporary directory, two of them with a forked child that is limited or
 * killed while it saves.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "files/FileIo.h"
#include "files/XmlFiles.h"
#include "testkit/TestSupport.h"
#include "tests/files/FilesTestSupport.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Files that no reader may take for a document, and that must not hang or crash it.
TEST(XmlLoad, RefusesWhatIsNotOneWellFormedDocument) {
    TempDir dir;
    // Each case names the status it expects, so a file refused for the wrong reason fails the test
    // too.
    struct Case {
        const char* what;
        std::string content;
        pugi::xml_parse_status status;
    };
    // The pugixml parser accepts several top-level elements, so the refusal of two roots is made
    // by LoadDocument itself, which reports it as status_no_document_element. An end of input
    // inside an open element counts as a mismatched end tag, hence the same status for the
    // truncated, unclosed and mismatched cases.
    const Case cases[] = {
        {"empty", "", pugi::status_no_document_element},
        {"plain text", "just some words", pugi::status_no_document_element},
        {"truncated", "<duvu version=\"0.6\"><left>a.png</le", pugi::status_end_element_mismatch},
        {"unclosed root", "<duvu><left>a.png</left>", pugi::status_end_element_mismatch},
        {"two roots", "<duvu/><duvu/>", pugi::status_no_document_element},
        {"mismatched tags", "<duvu><left>a</right></duvu>", pugi::status_end_element_mismatch},
        {"binary", filestest::Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe"),
         pugi::status_no_document_element},
        {"declaration only", "<?xml version='1.0'?>", pugi::status_no_document_element},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.File("bad.xml");
        WriteBytes(path, c.content);
        pugi::xml_document document;
        files::SystemFileCalls calls;
        const pugi::xml_parse_result result = files::LoadDocument(document, path.c_str(), calls);
        EXPECT_FALSE(result);
        EXPECT_FALSE(document.first_child()) << "a refused document is left empty";
        // Looking for the root in an empty document gives an empty node, so a caller that checks
        // only the root still notices the failed load.
        EXPECT_FALSE(files::RootNamed(document, std::array{"duvu"}));
        // The reason in pugixml's own terms; the binary file is not one element.
        EXPECT_EQ(result.status, c.status);
    }
}

TEST(XmlLoad, RefusesPathsThatAreNotRegularFiles) {
    TempDir dir;
    std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // None of these paths leads to a regular file that can be read, and all give status_io_error,
    // as does the null path below. The caller cannot tell from the status which of them it was.
    const std::string paths[] = {dir.File("missing.xml"), dir.path().string(), fifo, ""};
    files::SystemFileCalls calls;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        pugi::xml_document document;
        // A FIFO without a writer must not block.
        EXPECT_EQ(files::LoadDocument(document, path.c_str(), calls).status, pugi::status_io_error);
    }
    pugi::xml_document document;
    EXPECT_EQ(files::LoadDocument(document, nullptr, calls).status, pugi::status_io_error);
}

TEST(XmlLoad, RefusesFilesBeyondTheSizeLimit) {
    TempDir dir;
    std::string path = dir.File("huge.xml");
    // With 6 bytes of opening tag and 7 of closing tag around kMaxFileBytes blanks, the file is 13
    // bytes over the limit. It is well formed, so nothing but its size can cause the refusal.
    std::string content = "<duvu>" + std::string(files::kMaxFileBytes, ' ') + "</duvu>";
    WriteBytes(path, content);
    std::string bytes;
    EXPECT_FALSE(files::ReadRegularFile(path.c_str(), bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(XmlLoad, ReadsUtf16AsUtf8Text) {
    TempDir dir;
    std::string path = dir.File("utf16.xml");
    // "<a>é</a>" in UTF-16 LE with a byte-order mark.
    WriteBytes(path, filestest::Bytes("\xff\xfe<\0a\0>\0\xe9\0<\0/\0a\0>\0"));
    pugi::xml_document document;
    files::SystemFileCalls calls;
    ASSERT_TRUE(files::LoadDocument(document, path.c_str(), calls));
    // The root matches the second name of the list, which shows that RootNamed accepts a root with
    // any of the given names and not just the first.
    const pugi::xml_node root = files::RootNamed(document, std::array{"b", "a"});
    ASSERT_TRUE(root);
    EXPECT_EQ(files::ElementText(root), "\xc3\xa9");
}

// A failure at any step of a load (a system call or a pugixml allocation) leaves the document
// empty and says so.
TEST(XmlLoad, AFailureAtAnyStepLeavesTheDocumentEmpty) {
    TempDir dir;
    const std::string path = dir.File("s.duv");
    WriteBytes(path, "<duvu><zoom>2</zoom><left>a.png</left></duvu>");
    // One document serves all the loads, so a failed one must also clear whatever an earlier one
    // left in it.
    pugi::xml_document document;
    // The first function is one load made with the calls it is handed. The second gets its result
    // and requires that the document has content exactly when the load reported success.
    filestest::FailEachStep(
        [&](files::FileCalls& calls) {
            return bool(files::LoadDocument(document, path.c_str(), calls));
        },
        [&](bool loaded) { EXPECT_EQ(bool(document.first_child()), loaded); });
    // This relies on the last load having succeeded: its content must still be there, complete and
    // readable.
    EXPECT_EQ(files::ElementText(files::RootNamed(document, std::array{"duvu"}).child("zoom")),
              "2");
}

TEST(XmlSave, WritesEachTopLevelNodeOnItsOwnLineWithEscapedText) {
    TempDir dir;
    pugi::xml_document document;
    // StartDocument supplies the declaration and the version attribute seen in the expected text,
    // and returns the root to append to.
    pugi::xml_node root = files::StartDocument(document, "duvu");
    ASSERT_TRUE(root);
    ASSERT_TRUE(files::AppendTextElement(root, "left", "a&b <c>.png"));
    ASSERT_TRUE(files::AppendNumberElement(root, "zoom", 0.5));
    std::string path = dir.File("out.duv");
    // Saving takes the same kind of calls object as loading, here the one that really reaches the
    // system.
    files::SystemFileCalls calls;
    ASSERT_TRUE(files::SaveDocument(document, path.c_str(), calls));
    EXPECT_EQ(ReadBytes(path),
              "<?xml version='1.0'?>\n"
              "<duvu version=\"0.6\"><left>a&amp;b &lt;c&gt;.png</left><zoom>0.5</zoom></duvu>\n");
}

// A reader would turn a carriage return into a line feed and drop text of white space only,
// so those are written as character references; nothing else is.
TEST(XmlSave, OnlyCarriageReturnsAndTextOfWhiteSpaceOnlyGetReferences) {
    // `add` fills a root called r, and `printed` is what must stand between its tags.
    struct Case {
        const char* what;
        std::function<void(pugi::xml_node root)> add;
        const char* printed;  // inside the root
    };
    // Blank text becomes references character by character: space, tab and line feed give 32, 9
    // and 10. In "  \r" the blanks stay, because the reference for the carriage return already
    // keeps the text from being white space only. The two markup cases have blanks between > and
    // <, which resembles a blank text between two tags; as one > and both < are escaped in print,
    // no reference may appear there.
    const Case cases[] = {
        {"carriage return", [](pugi::xml_node r) { files::AppendTextElement(r, "t", "a\rb"); },
         "<t>a&#13;b</t>"},
        {"blanks only", [](pugi::xml_node r) { files::AppendTextElement(r, "t", " \t\n"); },
         "<t>&#32;&#9;&#10;</t>"},
        {"blanks and a carriage return",
         [](pugi::xml_node r) { files::AppendTextElement(r, "t", "  \r"); }, "<t>  &#13;</t>"},
        {"blanks around markup in text",
         [](pugi::xml_node r) { files::AppendTextElement(r, "t", " > \t < "); },
         "<t> &gt; \t &lt; </t>"},
        {"blanks around markup in an attribute",
         [](pugi::xml_node r) { r.append_child("f").append_attribute("name").set_value("> <"); },
         "<f name=\"> &lt;\"/>"},
        {"blank elements side by side",
         [](pugi::xml_node r) {
             // Only the blank text of the first element gets a reference; the space between x and
             // y belongs to text that a reader keeps.
             files::AppendTextElement(r, "a", " ");
             files::AppendTextElement(r, "b", "x y");
         },
         "<a>&#32;</a><b>x y</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document document;
        // The version attribute is written whatever the root is called, so the expected text below
        // has it on r as well.
        c.add(files::StartDocument(document, "r"));
        std::string text;
        ASSERT_TRUE(files::PrintDocument(document, text));
        EXPECT_EQ(text,
                  std::string("<?xml version='1.0'?>\n<r version=\"0.6\">") + c.printed + "</r>\n");
    }
}

// Appending to an empty node, as after memory ran out, says so at the end of the chain.
TEST(XmlSave, AppendingToAnEmptyNodeFails) {
    // pugixml ignores operations on an empty node and returns empty results, so one check at the
    // end of a chain of appends covers every step in it.
    EXPECT_FALSE(files::AppendTextElement(pugi::xml_node(), "left", "a.png"));
    EXPECT_FALSE(files::AppendNumberElement(pugi::xml_node(), "zoom", 2));
}

// GoogleTest constructs the fixture anew for each test, so no test sees the files of another.
class ReplaceFileTest : public ::testing::Test {
  protected:
    // Nothing but the named files: a save leaves no temporary file behind.
    void ExpectOnly(std::initializer_list<const char*> names) {
        // Hidden files are listed too, which matters because the temporary names of a save begin
        // with a dot.
        std::set<std::string> expected(names.begin(), names.end()), found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            found.insert(entry.path().filename().string());
        EXPECT_EQ(found, expected);
    }
    TempDir dir;
};

TEST_F(ReplaceFileTest, ReplacesTheContentAndKeepsThePermissions) {
    std::string path = dir.File("options.xml");
    // A replacement that overwrote the file without shortening it would leave the end of this text
    // behind the new three bytes.
    WriteBytes(path, "old content that is longer than the new one");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(files::ReplaceFile(path.c_str(), "new"));
    EXPECT_EQ(ReadBytes(path), "new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the lower twelve mode bits are compared, since st_mode also holds the file type. A mode
    // of 0640 is unlikely for a newly made file unless it was copied from the old one.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ExpectOnly({"options.xml"});
}

TEST_F(ReplaceFileTest, PastAFileSizeLimitTheSaveFailsAndTheOldFileStaysWhole) {
    const std::string path = dir.File("setting.duv");
    WriteBytes(path, "old");
    // Forking confines the lowered limit to the child. It leaves through _exit, so none of the
    // test program's exit handlers run twice, and its code is reversed: 0 says that the save
    // failed as expected, 1 that it claimed success.
    pid_t child = ::fork();
    if (child == 0) {
        const rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // Without SIGXFSZ ignored this write ends the process instead of failing.
        ::_exit(files::ReplaceFile(path.c_str(), std::string(5000, 'x')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the exit code, which is meaningful only for a process that was not ended by a
    // signal.
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save claimed success";
    EXPECT_EQ(ReadBytes(path), "old");
    ExpectOnly({"setting.duv"});
}

TEST_F(ReplaceFileTest, SavesKilledAtAnyMomentLeaveTheOldOrTheNewFileWhole) {
    const std::string path = dir.File("options.xml");
    // Two uniform contents of 1 MiB make any partial or mixed result differ from both, and give
    // the kill a fair chance to land inside a write.
    const std::string contents[] = {std::string(1 << 20, 'a'), std::string(1 << 20, 'b')};
    ASSERT_TRUE(files::ReplaceFile(path.c_str(), contents[0]));
    std::mt19937 random(15);
    for (int round = 0; round < 40; ++round) {
        // The child saves the two contents in turn until SIGKILL ends it. Waiting for it before
        // the file is read makes sure that no write is still under way.
        pid_t child = ::fork();
        if (child == 0)
            for (int i = 1;; ++i) files::ReplaceFile(path.c_str(), contents[i % 2]);
        // Kill it somewhere in its saves.
        ::usleep(useconds_t(random() % 20000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = ReadBytes(path);
        ASSERT_TRUE(now == contents[0] || now == contents[1]) << "round " << round;
    }
    // A save killed between naming its whole file and renaming it leaves that name for the
    // next save to remove; nothing else is ever left.
    ASSERT_TRUE(files::ReplaceFile(path.c_str(), "last"));
    ExpectOnly({"options.xml"});
}

TEST_F(ReplaceFileTest, LeftoversOfAKilledSaveGoWithTheNextOneAndNothingElseDoes) {
    // Of these three, only the first matches both the target's name and the form of a save's
    // suffix, here eight hexadecimal digits. The others stand for files that cleaning up must not
    // touch: one with another suffix, one beside another target.
    WriteBytes(dir.File(".options.xml.saving-0badf00d"), "half");
    WriteBytes(dir.File(".options.xml.saving-keep"), "not ours");
    WriteBytes(dir.File(".other.xml.saving-0badf00d"), "another file's");
    ASSERT_TRUE(files::ReplaceFile(dir.File("options.xml").c_str(), "new"));
    ExpectOnly({"options.xml", ".options.xml.saving-keep", ".other.xml.saving-0badf00d"});
}

TEST_F(ReplaceFileTest, RefusesWriteProtectedFilesFoldersAndMissingFolders) {
    std::string locked = dir.File("locked.duv");
    WriteBytes(locked, "keep me");
    // Write protection on the file does not prevent a rename over it, so the refusal has to come
    // from a check made by ReplaceFile.
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    std::filesystem::create_directory(dir.path() / "folder");
    EXPECT_FALSE(files::ReplaceFile(locked.c_str(), "lost"));
    EXPECT_FALSE(files::ReplaceFile(dir.File("folder").c_str(), "x"));
    EXPECT_FALSE(files::ReplaceFile(dir.File("no/such/folder.duv").c_str(), "x"));
    EXPECT_FALSE(files::ReplaceFile("", "x"));
    EXPECT_EQ(ReadBytes(locked), "keep me");
    ExpectOnly({"locked.duv", "folder"});
}

TEST_F(ReplaceFileTest, FollowsASymbolicLinkAndKeepsIt) {
    std::string target = dir.File("real.xml"), link = dir.File("link.xml");
    WriteBytes(target, "old");
    std::filesystem::create_symlink(target, link);
    // The link has to be resolved before the rename; otherwise the link would become a regular
    // file and real.xml would keep "old".
    ASSERT_TRUE(files::ReplaceFile(link.c_str(), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new");
}

}  // namespace
