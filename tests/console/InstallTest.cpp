// The install as a packager makes it: cmake --install into a temporary prefix lays the files
// out in the GNU install folders the build was configured with, and the installed programs,
// run from another folder with the build tree out of reach, find their artwork and icon in
// the install's data folder: Duolite and Duovue from the programs' folder, the control from its
// module folder in a host that is no part of the install.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "testkit/GLTestWindow.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

namespace fs = std::filesystem;
using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;
using testsupport::ReadBytes;
using testsupport::ReadPng;
using testsupport::TempDir;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string CommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += Quoted(word) + " ";
    return line;
}

// The words that run a command with an empty folder mounted over the build tree, in a mount
// namespace of its own, so that an installed program that reached into the build finds
// nothing there. Empty where the machine gives no such namespace: the runs then still show,
// with the installed files taken away, that the files they found were the install's.
const std::vector<std::string>& BuildTreeHidden() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> hide = {"unshare",
                                         "--map-current-user",
                                         "--mount",
                                         "sh",
                                         "-c",
                                         "mount -t tmpfs tmpfs \"$0\" && exec \"$@\"",
                                         DUOVUE_BUILD_DIR};
        if (Shell(CommandLine(hide) + "test ! -e " + Quoted(DUOVUE_BUILD_DIR "/CMakeCache.txt") +
                  " >/dev/null 2>&1") == 0)
            return hide;
        std::fprintf(stderr, "No mount namespace here: the build tree stays in reach.\n");
        return std::vector<std::string>{};
    }();
    return words;
}

// Pixels of the bottom band of a rectangle in which two shots differ.
int BandDifference(const Picture& a, const Picture& b, int x0, int y0, int width, int height,
                   int band) {
    int count = 0;
    for (int y = y0 + height - band; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) ++count;
    return count;
}

// The play control is drawn in the bottom band of the view; the desktop program's window has
// its status bar below the view.
constexpr int kControlBand = 40, kViewBand = 80;
// Two pictures of the same movie, with and without the artwork, differ by at least this many
// pixels where the play control is.
constexpr int kArtworkPixels = 2000;

bool NearGrey(testsupport::Rgb c) {
    auto near = [](int v) { return v > 110 && v < 145; };
    return near(c.r) && near(c.g) && near(c.b);
}

class Install : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().string().starts_with(DUOVUE_BUILD_DIR "/"));
        const std::string log = dir.File("install.log");
        ASSERT_EQ(Shell("cmake --install " + Quoted(DUOVUE_BUILD_DIR) + " --prefix " +
                        Quoted(prefix.string()) + " >" + Quoted(log) + " 2>&1"),
                  0)
            << ReadBytes(log);
        fs::create_directories(elsewhere);
        ASSERT_EQ(Shell("ffmpeg -loglevel error -y -f lavfi -i color=gray:size=320x240:rate=25 "
                        "-t 10 -pix_fmt yuv420p -c:v libx264 " +
                        Quoted(movie) + " >/dev/null 2>&1"),
                  0);
    }

    // An install in the configured prefix would be found where the one under test is not.
    static bool AnotherInstallInTheWay() {
        return fs::exists(DUOVUE_CONFIGURED_DATADIR "/gui.png");
    }

    std::string Installed(const std::string& folder, const std::string& name) const {
        return (prefix / folder / name).string();
    }

    // A program of the install started on the display, in the user's folders, with the build
    // tree hidden; its working folder is the user's, not the prefix.
    std::unique_ptr<Program> Start(const PrivateDisplay& display, const UserFolders& user,
                                   const std::string& executable,
                                   const std::vector<std::string>& arguments,
                                   const std::string& extraEnv = "") {
        std::vector<std::string> words = BuildTreeHidden();
        words.push_back(executable);
        words.insert(words.end(), arguments.begin(), arguments.end());
        const std::string first = words.front();
        words.erase(words.begin());
        return std::make_unique<Program>(display, user, first, words, extraEnv);
    }

    TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    const fs::path elsewhere = dir.path() / "elsewhere";
    const std::string movie = (elsewhere / "m.mp4").string();
};

TEST_F(Install, LaysTheFilesOutInTheConfiguredFoldersAndNothingElsewhere) {
    const struct {
        std::string folder;
        const char* name;
    } expected[] = {
        {DUOVUE_INSTALL_BINDIR, "Duolite"},
        {DUOVUE_INSTALL_BINDIR, "Duovue"},
        {DUOVUE_INSTALL_BINDIR, "duvuhost"},
        {DUOVUE_INSTALL_BINDIR, "duvureg"},
        {DUOVUE_INSTALL_MODULEDIR, "DuvuCtrl.so"},
        {DUOVUE_INSTALL_HELPERDIR, "duovue-imaged"},
        {DUOVUE_INSTALL_HELPERDIR, "duovue-imaged-vips"},
        {DUOVUE_INSTALL_DATADIR, "gui.png"},
        {DUOVUE_INSTALL_DATADIR, "duovue.png"},
        {DUOVUE_INSTALL_APPLICATIONSDIR, "duolite.desktop"},
        {DUOVUE_INSTALL_APPLICATIONSDIR, "duovue.desktop"},
        {DUOVUE_INSTALL_MIMEDIR, "duovue-types.xml"},
        {DUOVUE_INSTALL_MANDIR "/man1", "Duolite.1"},
        {DUOVUE_INSTALL_MANDIR "/man1", "Duovue.1"},
        {DUOVUE_INSTALL_MANDIR "/man1", "duvureg.1"},
        {DUOVUE_INSTALL_DOCDIR, "LICENSE"},
        {DUOVUE_INSTALL_ICONDIR, "duovue.png"},
        // The SDK a foreign host builds against.
        {DUOVUE_INSTALL_LIBDIR, "libduvu.so.1.0.0"},
        {DUOVUE_INSTALL_LIBDIR, "libduvu.so.1"},
        {DUOVUE_INSTALL_LIBDIR, "libduvu.so"},
        {DUOVUE_INSTALL_LIBDIR "/pkgconfig", "duvu.pc"},
        {DUOVUE_INSTALL_INCLUDEDIR "/duvu", "Duvu.h"},
        {DUOVUE_INSTALL_INCLUDEDIR "/duvu", "DuvuStatus.h"},
#ifdef DUOVUE_GTK_WIDGET_INSTALLED
        {DUOVUE_INSTALL_LIBDIR, "libduovue-gtk-1.0.so"},
        {DUOVUE_INSTALL_LIBDIR, "libduovue-gtk-1.0.so.0"},
        {DUOVUE_INSTALL_LIBDIR, "libduovue-gtk-1.0.so." DUOVUE_GTK_LIBRARY_VERSION},
        {DUOVUE_INSTALL_LIBDIR "/girepository-1.0", "Duovue-1.0.typelib"},
        {DUOVUE_INSTALL_GIRDIR, "Duovue-1.0.gir"},
        {DUOVUE_INSTALL_INCLUDEDIR "/duovue", "duovue-player.h"},
#endif
    };
    std::set<fs::path> files;
    for (const auto& e : expected) {
        const fs::path file = Installed(e.folder, e.name);
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_GT(fs::exists(file) ? fs::file_size(file) : 0, 0u) << file;
        files.insert(file.lexically_normal());
    }
    for (const char* program : {"Duolite", "Duovue", "duvuhost", "duvureg"})
        EXPECT_EQ(access(Installed(DUOVUE_INSTALL_BINDIR, program).c_str(), X_OK), 0) << program;
    for (const char* helper : {"duovue-imaged", "duovue-imaged-vips"})
        EXPECT_EQ(access(Installed(DUOVUE_INSTALL_HELPERDIR, helper).c_str(), X_OK), 0) << helper;
    // Nothing else: no data beside the programs, no folder written by hand.
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (!entry.is_directory()) {
            EXPECT_TRUE(files.count(entry.path().lexically_normal()))
                << fs::relative(entry.path(), prefix) << " is not where the install puts files";
        }
    // The data folder's icon and the desktop's are one picture.
    EXPECT_EQ(ReadBytes(Installed(DUOVUE_INSTALL_DATADIR, "duovue.png")),
              ReadBytes(Installed(DUOVUE_INSTALL_ICONDIR, "duovue.png")));

    // The desktop's own tools take the entries and the types as they are.
    EXPECT_EQ(Shell("desktop-file-validate " +
                    Quoted((prefix / DUOVUE_INSTALL_APPLICATIONSDIR).string()) +
                    "/*.desktop >/dev/null 2>&1"),
              0);
    // The types' folder is "packages" in the database's own.
    const fs::path mime = (prefix / DUOVUE_INSTALL_MIMEDIR).parent_path();
    EXPECT_EQ(Shell("update-mime-database " + Quoted(mime.string()) + " >/dev/null 2>&1"), 0);
    // Our own types, and the one picture type the system's database lacks.
    const std::string globs = ReadBytes((mime / "globs2").string());
    for (const char* pattern : {"image/x-mpo:*.mpo", "image/x-portable-arbitrarymap:*.pam"})
        EXPECT_NE(globs.find(pattern), std::string::npos) << pattern;
}

TEST_F(Install, TheInstalledDuoliteFindsItsArtworkFromAnywhere) {
    if (AnotherInstallInTheWay()) GTEST_SKIP() << "an install in " DUOVUE_CONFIGURED_DATADIR;
    ASSERT_TRUE(testsupport::EnsureDisplay());
    // From a folder with no gui.png in it, a movie's play control shown at once by the key p.
    auto shoot = [&](const std::string& name) {
        const std::string shot = dir.File(name);
        const int status = Shell(
            "cd " + Quoted(elsewhere.string()) +
            " && ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 DUOLITE_KEYS=p DUOLITE_SNAPSHOT=" +
            Quoted(shot) + " timeout 60 " + CommandLine(BuildTreeHidden()) +
            Quoted(Installed(DUOVUE_INSTALL_BINDIR, "Duolite")) +
            " m.mp4 >/dev/null 2>&1 </dev/null");
        EXPECT_EQ(status, 0) << name;
        return ReadPng(shot);
    };
    const Picture with = shoot("with.png");
    fs::remove(Installed(DUOVUE_INSTALL_DATADIR, "gui.png"));
    const Picture without = shoot("without.png");
    ASSERT_EQ(with.width, 320);
    ASSERT_EQ(without.width, 320);
    EXPECT_EQ(with.at(160, 60), without.at(160, 60)) << "the picture itself";
    EXPECT_GT(BandDifference(with, without, 0, 0, with.width, with.height, kControlBand),
              kArtworkPixels)
        << "the play control is drawn with its artwork";
}

TEST_F(Install, TheInstalledDuovueFindsItsArtworkAndIconInTheDataFolder) {
    if (AnotherInstallInTheWay()) GTEST_SKIP() << "an install in " DUOVUE_CONFIGURED_DATADIR;
    PrivateDisplay display(false);
    ASSERT_TRUE(display.ok());
    // The movie with its play control shown, from a setting file beside it.
    const std::string setting = (elsewhere / "m.duv").string();
    {
        StereoEngine engine;
        engine.OpenSource(0, movie.c_str(), true);
        engine.SetStereoType(ToInt(EnumStereoType::LeftOnly));
        engine.SetPlayControl(ToInt(EnumPlayControl::Show));
        ASSERT_EQ(WriteSettingFile(engine, "", setting.c_str()), 1);
    }
    struct Seen {
        Picture shot;
        std::string registeredIcon;  // what the program gave the desktop as its icon
    };
    auto run = [&]() {
        Seen seen;
        UserFolders user;
        auto duovue = Start(display, user, Installed(DUOVUE_INSTALL_BINDIR, "Duovue"), {setting});
        const std::string window = duovue->WaitForWindow(" - Duovue$");
        EXPECT_FALSE(window.empty()) << duovue->Output();
        if (window.empty()) return seen;
        // The movie's first frame in the view; then the key p shows the play control.
        Picture before;
        for (int attempt = 0; attempt < 400; ++attempt) {
            before = duovue->Screenshot(window);
            if (before.width > 0 && NearGrey(before.at(before.width / 2, before.height / 2))) break;
            usleep(50000);
        }
        const std::string click = "mousemove --window " + window + " " +
                                  std::to_string(before.width / 2) + " " +
                                  std::to_string(before.height - 20) + " click 1";
        EXPECT_TRUE(duovue->Xdotool(click));
        EXPECT_TRUE(duovue->Xdotool("key p"));
        for (int attempt = 0; attempt < 400; ++attempt) {
            seen.shot = duovue->Screenshot(window);
            if (seen.shot.width == before.width && seen.shot.height == before.height &&
                BandDifference(seen.shot, before, 0, 0, before.width, before.height, kViewBand) >
                    kArtworkPixels)
                break;
            usleep(50000);
        }
        // The first change may be the control's first steps of fading in, when it barely shows
        // and its artwork makes no difference yet: the shot is the view once it holds still.
        for (int attempt = 0; attempt < 100; ++attempt) {
            usleep(50000);
            const Picture next = duovue->Screenshot(window);
            const bool still =
                next.width == seen.shot.width && next.height == seen.shot.height &&
                BandDifference(next, seen.shot, 0, 0, next.width, next.height, kViewBand) == 0;
            seen.shot = next;
            if (still) break;
        }
        seen.registeredIcon = ReadBytes(user.Data() + "/icons/hicolor/48x48/apps/duovue.png");
        return seen;
    };
    const Seen with = run();
    fs::remove(Installed(DUOVUE_INSTALL_DATADIR, "gui.png"));
    fs::remove(Installed(DUOVUE_INSTALL_DATADIR, "duovue.png"));
    const Seen without = run();
    ASSERT_GT(with.shot.width, 0);
    ASSERT_EQ(with.shot.width, without.shot.width);
    ASSERT_EQ(with.shot.height, without.shot.height);
    EXPECT_TRUE(NearGrey(with.shot.at(with.shot.width / 2, with.shot.height / 2)));
    EXPECT_GT(
        BandDifference(with.shot, without.shot, 0, 0, with.shot.width, with.shot.height, kViewBand),
        kArtworkPixels)
        << "the play control is drawn with its artwork";
    EXPECT_EQ(with.registeredIcon, ReadBytes(Installed(DUOVUE_INSTALL_ICONDIR, "duovue.png")))
        << "the program hands the desktop its icon";
    EXPECT_EQ(without.registeredIcon, "") << "and only the one of its install";
}

TEST_F(Install, TheInstalledControlInAHostFromElsewhereFindsItsArtwork) {
    if (AnotherInstallInTheWay()) GTEST_SKIP() << "an install in " DUOVUE_CONFIGURED_DATADIR;
    PrivateDisplay display(false);
    ASSERT_TRUE(display.ok());
    UserFolders user;
    {
        auto reg = Start(display, user, Installed(DUOVUE_INSTALL_BINDIR, "duvureg"),
                         {Installed(DUOVUE_INSTALL_MODULEDIR, "DuvuCtrl.so")});
        ASSERT_EQ(reg->WaitForExit(), 0) << reg->Output();
    }
    // A host that is no part of the install: the installed duvuhost in a folder of its own,
    // from where neither the install's data nor its picture helper (which decodes the
    // artwork) is to be found; the control finds both from its own module folder. The host
    // finds the installed libduvu.so as a foreign host finds a library, through the loader's
    // path.
    const fs::path host = elsewhere / "host" / "duvuhost";
    fs::create_directories(host.parent_path());
    fs::copy_file(Installed(DUOVUE_INSTALL_BINDIR, "duvuhost"), host);
    const std::string page = (elsewhere / "page.html").string();
    testsupport::WriteBytes(page,
                            "<html><body><object id=c classid='progid:DUOVUE.DuovueCtrl.1' "
                            "width=320 height=240><param name=LeftFileName value='" +
                                movie +
                                "'><param name=Type value=0><param name=PlayControl value=2>"
                                "</object></body></html>");
    struct Seen {
        Picture shot;
        int x = 0, y = 0, width = 0, height = 0;
    };
    auto run = [&](const std::string& name) {
        Seen seen;
        const std::string shot = dir.File(name);
        auto duvuhost = Start(display, user, host.string(),
                              {page, "--do", "wait 2000", "--do", "shot " + shot, "--do", "quit"},
                              "LD_LIBRARY_PATH=" + Installed(DUOVUE_INSTALL_LIBDIR, ""));
        EXPECT_EQ(duvuhost->WaitForExit(), 0) << duvuhost->Output();
        const std::string out = duvuhost->Output();
        std::smatch m;
        if (std::regex_search(out, m, std::regex("c placed (\\d+) (\\d+) (\\d+) (\\d+)"))) {
            seen.x = std::stoi(m[1]);
            seen.y = std::stoi(m[2]);
            seen.width = std::stoi(m[3]);
            seen.height = std::stoi(m[4]);
        }
        EXPECT_GT(seen.width, 0) << out;
        seen.shot = ReadPng(shot);
        return seen;
    };
    const Seen with = run("with.png");
    fs::remove(Installed(DUOVUE_INSTALL_DATADIR, "gui.png"));
    const Seen without = run("without.png");
    ASSERT_GT(with.width, 0);
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.shot.width, without.shot.width);
    EXPECT_TRUE(NearGrey(with.shot.at(with.x + with.width / 2, with.y + with.height / 3)))
        << "the movie itself";
    EXPECT_GT(BandDifference(with.shot, without.shot, with.x, with.y, with.width, with.height,
                             kControlBand),
              kArtworkPixels)
        << "the play control is drawn with its artwork";
}

}  // namespace
