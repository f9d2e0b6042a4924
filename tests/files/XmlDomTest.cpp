/*
 * Checks how XML documents are loaded, built and saved through xmldom and the files helpers, and
 * how a file's content is replaced on disk. The tests put raw bytes or special files into a
 * temporary directory, run one operation, and compare the resulting text or bytes. The replacement
 * tests share a fixture that also lists the directory, so a stray file fails them. Two of them
 * fork: the child does the saving under a size limit or until it is killed, and the parent judges
 * what is left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>

#include "files/FileIo.h"
#include "files/XmlDom.h"
#include "files/XmlFiles.h"
#include "testkit/TestSupport.h"
#include "tests/files/FilesTestSupport.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Files that no reader may take for a document, and that must not hang or crash it.
TEST(XmlDomLoad, RefusesWhatIsNotOneWellFormedDocument) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string content;
    };
    // The binary case goes through filestest::Bytes because it holds zero bytes, and a string
    // built from a plain character pointer would end at the first of them.
    const Case cases[] = {
        {"empty", ""},
        {"plain text", "just some words"},
        {"truncated", "<duvu version=\"0.6\"><left>a.png</le"},
        {"unclosed root", "<duvu><left>a.png</left>"},
        {"two roots", "<duvu/><duvu/>"},
        {"mismatched tags", "<duvu><left>a</right></duvu>"},
        {"binary", filestest::Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe")},
        {"declaration only", "<?xml version='1.0'?>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.File("bad.xml");
        WriteBytes(path, c.content);
        auto document = xmldom::Document::Create();
        ASSERT_TRUE(document);
        EXPECT_FALSE(document->Load(path.c_str()));
        xmldom::Node root;
        // Asking for the root succeeds even when there is none; its absence shows in the node,
        // which then tests false. A failed Load must leave the document in that state.
        ASSERT_TRUE(document->DocumentElement(root));
        EXPECT_FALSE(root);
    }
}

TEST(XmlDomLoad, RefusesPathsThatAreNotRegularFiles) {
    TempDir dir;
    std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A missing name, a directory, a FIFO and an empty path. The null path is tried separately
    // below, as a std::string cannot hold it.
    const std::string paths[] = {dir.File("missing.xml"), dir.path().string(), fifo, ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto document = xmldom::Document::Create();
        EXPECT_FALSE(document->Load(path.c_str()));  // a FIFO without a writer must not block
    }
    EXPECT_FALSE(xmldom::Document::Create()->Load(nullptr));
}

TEST(XmlDomLoad, RefusesFilesBeyondTheSizeLimit) {
    TempDir dir;
    std::string path = dir.File("huge.xml");
    // The tags add 13 bytes to kMaxFileBytes blanks, so the file is over the limit although its
    // XML is well formed. Size is thus the only ground for refusing it.
    std::string content = "<duvu>" + std::string(files::kMaxFileBytes, ' ') + "</duvu>";
    WriteBytes(path, content);
    std::string bytes;
    EXPECT_FALSE(files::ReadRegularFile(path.c_str(), bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(XmlDomLoad, ReadsUtf16AsUtf8Text) {
    TempDir dir;
    std::string path = dir.File("utf16.xml");
    // "<a>é</a>" in UTF-16 LE with a byte-order mark.
    WriteBytes(path, filestest::Bytes("\xff\xfe<\0a\0>\0\xe9\0<\0/\0a\0>\0"));
    auto document = xmldom::Document::Create();
    ASSERT_TRUE(document->Load(path.c_str()));
    xmldom::Node root;
    std::string text;
    ASSERT_TRUE(document->DocumentElement(root));
    ASSERT_TRUE(files::ElementText(root, text));
    // The character U+00E9, stored as the bytes e9 00 in the file, comes out as the two UTF-8
    // bytes c3 a9.
    EXPECT_EQ(text, "\xc3\xa9");
}

TEST(XmlDomSave, WritesEachTopLevelNodeOnItsOwnLineWithEscapedText) {
    TempDir dir;
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    // The test adds only the two child elements. The declaration and the version attribute in the
    // expected text come from StartDocument.
    ASSERT_TRUE(files::StartDocument("duvu", document, root));
    ASSERT_TRUE(files::AppendTextElement(root, "left", "a&b <c>.png"));
    ASSERT_TRUE(files::AppendNumberElement(root, "zoom", 0.5));
    std::string path = dir.File("out.duv");
    ASSERT_TRUE(document->Save(path.c_str()));
    EXPECT_EQ(ReadBytes(path),
              "<?xml version='1.0'?>\n"
              "<duvu version=\"0.6\"><left>a&amp;b &lt;c&gt;.png</left><zoom>0.5</zoom></duvu>\n");
}

TEST(XmlDomSave, NodesOfTheTreeCannotBeMovedUnderThemselvesOrUnderText) {
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root, text;
    ASSERT_TRUE(files::StartDocument("duvu", document, root));
    ASSERT_TRUE(document->CreateTextNode("x", text));
    ASSERT_TRUE(root.AppendChild(text));
    xmldom::Node top;
    ASSERT_TRUE(document->Root(top));
    // `top` is the root of the tree that `root` belongs to, so accepting this append would close a
    // cycle.
    EXPECT_FALSE(root.AppendChild(top));
    xmldom::Node element;
    ASSERT_TRUE(document->CreateElement("e", element));
    EXPECT_FALSE(text.AppendChild(element));
    auto other = xmldom::Document::Create();
    xmldom::Node stranger;
    ASSERT_TRUE(other->CreateElement("s", stranger));
    // A node created by another document is refused as well.
    EXPECT_FALSE(root.AppendChild(stranger));
}

class ReplaceFileTest : public ::testing::Test {
  protected:
    // Nothing but the named files: a save leaves no temporary file behind.
    void ExpectOnly(std::initializer_list<const char*> names) {
        // The directory iterator leaves out only "." and "..", so hidden files such as the
        // .saving- ones are found too. Comparing whole sets reports a missing file as well as an
        // extra one.
        std::set<std::string> expected(names.begin(), names.end()), found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            found.insert(entry.path().filename().string());
        EXPECT_EQ(found, expected);
    }
    TempDir dir;
};

TEST_F(ReplaceFileTest, ReplacesTheContentAndKeepsThePermissions) {
    std::string path = dir.File("options.xml");
    // The old content is longer on purpose: if the new bytes were written over it in place, its
    // tail would still follow "new".
    WriteBytes(path, "old content that is longer than the new one");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(files::ReplaceFile(path.c_str(), "new"));
    EXPECT_EQ(ReadBytes(path), "new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A new file
    // commonly gets 0644 or 0600, so 0640 shows that the mode was carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ExpectOnly({"options.xml"});
}

TEST_F(ReplaceFileTest, PastAFileSizeLimitTheSaveFailsAndTheOldFileStaysWhole) {
    const std::string path = dir.File("setting.duv");
    WriteBytes(path, "old");
    // The limit is set in a child because it would otherwise hold for the rest of the test
    // program. The child's exit code is 0 when the save fails, as it should with 5000 bytes
    // against a limit of 1000, and 1 when it reports success.
    pid_t child = ::fork();
    if (child == 0) {
        const rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // Without SIGXFSZ ignored this write ends the process instead of failing.
        ::_exit(files::ReplaceFile(path.c_str(), std::string(5000, 'x')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit code means something only after a normal exit, so death by a signal is checked
    // first.
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save claimed success";
    EXPECT_EQ(ReadBytes(path), "old");
    ExpectOnly({"setting.duv"});
}

TEST_F(ReplaceFileTest, SavesKilledAtAnyMomentLeaveTheOldOrTheNewFileWhole) {
    const std::string path = dir.File("options.xml");
    // Each content is 1 MiB of a single letter, so a shortened file or a mixture of two saves
    // equals neither.
    const std::string contents[] = {std::string(1 << 20, 'a'), std::string(1 << 20, 'b')};
    ASSERT_TRUE(files::ReplaceFile(path.c_str(), contents[0]));
    // The fixed seed repeats the same delays, from 0 to 19999 microseconds, in every run; where
    // the kill lands in a save still depends on scheduling.
    std::mt19937 random(15);
    for (int round = 0; round < 40; ++round) {
        // The child never leaves its loop by itself. It starts with contents[1], so its first save
        // already changes the file, and it alternates from there. The parent reads the file only
        // after waitpid, when the child can no longer write.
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

// The three names differ in what matters for cleaning up: the first has this target's name and a
// hexadecimal suffix, the second a suffix of another form, the third another target's name. Only
// the first may go. There is no options.xml beforehand, so this also shows that a missing file is
// created.
TEST_F(ReplaceFileTest, LeftoversOfAKilledSaveGoWithTheNextOneAndNothingElseDoes) {
    WriteBytes(dir.File(".options.xml.saving-0badf00d"), "half");
    WriteBytes(dir.File(".options.xml.saving-keep"), "not ours");
    WriteBytes(dir.File(".other.xml.saving-0badf00d"), "another file's");
    ASSERT_TRUE(files::ReplaceFile(dir.File("options.xml").c_str(), "new"));
    ExpectOnly({"options.xml", ".options.xml.saving-keep", ".other.xml.saving-0badf00d"});
}

TEST_F(ReplaceFileTest, RefusesWriteProtectedFilesFoldersAndMissingFolders) {
    std::string locked = dir.File("locked.duv");
    WriteBytes(locked, "keep me");
    // Renaming over a file needs write permission for its folder, not for the file, so a save that
    // ends in a rename has to check for write protection itself.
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
    // A rename onto the link's own path would put a regular file in its place, so the save has to
    // work on the path the link leads to.
    ASSERT_TRUE(files::ReplaceFile(link.c_str(), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new");
}

}  // namespace
