// The desktop program's own per-user files: the recent-file list, the document's path rule and
// the shell registration, each in a temporary folder standing in for the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/Document.h"
#include "desktop/RecentFiles.h"
#include "desktop/ShellRegistration.h"
#include "testkit/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::TempDir;

TEST(RecentFiles, KeepFourNewestFirstAcrossALoad) {
    TempDir dir;
    const std::string profile = dir.File("config/duovue/recent-files");
    {
        RecentFiles recent(profile);
        // After five names the list is e, d, c, b, since a falls off the end. Adding c again moves
        // it to the front without a second entry: c, e, d, b.
        for (const char* path : {"/a.duv", "/b.duv", "/c.duv", "/d.duv", "/e.duv", "/c.duv"})
            recent.Add(path);
        recent.Add("/bad\nname.duv");  // cannot be kept one per line
        EXPECT_TRUE(recent.Save()) << "the folder is made first";
    }
    RecentFiles again(profile);
    again.Load();
    EXPECT_EQ(again.Entries(), (std::vector<std::string>{"/c.duv", "/e.duv", "/d.duv", "/b.duv"}));
    // Remove changes the list in memory; the file keeps all four entries until a Save succeeds,
    // which the check below relies on.
    again.Remove("/e.duv");
    EXPECT_EQ(again.Entries().size(), 3u);

    // A profile that cannot be written loses nothing on disk and says so.
    ASSERT_EQ(chmod(dir.File("config/duovue").c_str(), 0500), 0);
    // Root may write in spite of the folder's mode, so the failing save is tried only as an
    // ordinary user.
    if (access(dir.File("config/duovue/x").c_str(), F_OK) != 0 && geteuid() != 0) {
        EXPECT_FALSE(again.Save());
        RecentFiles kept(profile);
        kept.Load();
        // Four entries and not three: the failed save has left the earlier file whole.
        EXPECT_EQ(kept.Entries().size(), 4u);
    }
    // Write permission has to come back before anything in the folder can be deleted.
    chmod(dir.File("config/duovue").c_str(), 0700);
    // No profile at all: an empty list.
    RecentFiles none(dir.File("nowhere/recent-files"));
    none.Load();
    EXPECT_TRUE(none.Entries().empty());
}

// A path is taken only if its name is that of a setting file, in either case of letters. Any other
// path leaves the title, the path and the recent list as they were.
TEST(Document, TakesOnlySettingFileNamesAsItsPath) {
    TempDir dir;
    // The document holds a pointer to this list, so the list is declared first and outlives it.
    RecentFiles recent(dir.File("recent"));
    DuovueDoc doc(&recent);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    struct Case {
        const char* path;
        const char* title;
        std::size_t recent;
    };
    const Case cases[] = {
        {"/x/left.png", "Untitled", 0},
        {"/x/Setup.DUV", "Setup.DUV", 1},
        {"/x/list.duw", "Setup.DUV", 1},
        {"/y/other.xml", "other.xml", 2},
        {"/y/saved-without-extension", "other.xml", 2},
    };
    // All cases run on one document, so each expectation builds on the one before: list.duw still
    // shows Setup.DUV.
    for (const Case& c : cases) {
        doc.SetPathName(c.path, true);
        EXPECT_EQ(doc.GetTitle(), c.title) << c.path;
        EXPECT_EQ(recent.Entries().size(), c.recent) << c.path;
    }
    EXPECT_EQ(doc.GetPathName(), "/y/other.xml");
}

// Points XDG_DATA_HOME at a temporary folder for the length of each test, so registration writes
// there and not into the user's own data.
class ShellRegistration : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        // The trailing slash is part of the value: the file names are appended to it directly.
        program = dir.File("bin") + "/";
        fs::create_directories(program);
        testsupport::WriteBytes(program + "duovue.png", "icon bytes");
    }
    // Also runs after a failed assertion, so a changed environment does not reach later tests.
    void TearDown() override {
        if (saved.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
    TempDir dir;
    std::string saved, program;
};

TEST_F(ShellRegistration, WritesTheEntryAndTypeOnceAndMendsThemWhenStale) {
    const std::string entry = dir.File("data/applications/duovue.desktop");
    const std::string type = dir.File("data/mime/packages/duovue.xml");
    ASSERT_TRUE(desktop::RegisterWithShell(program));
    EXPECT_EQ(ReadBytes(entry), desktop::DesktopEntryText(program));
    EXPECT_NE(ReadBytes(entry).find("MimeType=application/x-duovue-setting;"), std::string::npos);
    EXPECT_NE(ReadBytes(type).find("<comment>Duovue Setting File</comment>"), std::string::npos);
    EXPECT_NE(ReadBytes(type).find("<glob pattern=\"*.duv\"/>"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir.File("data/icons/hicolor/48x48/apps/duovue.png")), "icon bytes");
    // The database tools ran where they are installed: the type is known by its pattern.
    if (fs::exists("/usr/bin/update-mime-database")) {
        EXPECT_NE(ReadBytes(dir.File("data/mime/globs2")).find("*.duv"), std::string::npos);
    }
    if (fs::exists("/usr/bin/desktop-file-validate")) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "' >/dev/null").c_str()), 0);
    }

    // A second start changes nothing.
    const auto written = fs::last_write_time(entry);
    ASSERT_TRUE(desktop::RegisterWithShell(program));
    // An equal write time shows that an entry already up to date is not written again.
    EXPECT_EQ(fs::last_write_time(entry), written);
    // A program moved elsewhere mends the entry.
    const std::string moved = dir.File("other place") + "/";
    ASSERT_TRUE(desktop::RegisterWithShell(moved));
    EXPECT_NE(ReadBytes(entry).find("Exec=\"" + moved + "Duovue\" --shell-open %f"),
              std::string::npos);
}

TEST_F(ShellRegistration, QuotesTheProgramsPathAndNeverFailsLoudly) {
    struct Case {
        std::string folder, exec;
    };
    // Inside the quoted path, $ and the double quote each get two backslashes in the file, because
    // the entry format undoes escapes twice, once for the string and once for the command line. A
    // percent sign is doubled, since a single one starts a field code such as %f.
    const Case cases[] = {
        {"/opt/a b/", "Exec=\"/opt/a b/Duovue\" --shell-open %f"},
        {"/opt/$x\"y/", "Exec=\"/opt/\\\\$x\\\\\"y/Duovue\" --shell-open %f"},
        {"/opt/100%/", "Exec=\"/opt/100%%/Duovue\" --shell-open %f"},
    };
    for (const Case& c : cases)
        EXPECT_NE(desktop::DesktopEntryText(c.folder).find(c.exec + "\n"), std::string::npos)
            << desktop::DesktopEntryText(c.folder);
    // A data folder that is a file: nothing can be written, and it only says so.
    testsupport::WriteBytes(dir.File("blocked"), "");
    // The data folder's path now names a regular file, so no folder can be made below it.
    setenv("XDG_DATA_HOME", dir.File("blocked").c_str(), 1);
    EXPECT_FALSE(desktop::RegisterWithShell(program));
    unsetenv("XDG_DATA_HOME");
    // With both variables unset there is no place to register in. HOME is copied first and put
    // back at the end, while TearDown restores XDG_DATA_HOME.
    const char* home = std::getenv("HOME");
    std::string savedHome = home ? home : "";
    unsetenv("HOME");
    EXPECT_FALSE(desktop::RegisterWithShell(program)) << "no folder to register in";
    if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
