// The install as a packager makes it: cmake --install into a temporary prefix lays the files
// out the FHS way, and the installed Duolite, run from another folder, finds its artwork.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/GLTestWindow.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Picture;
using testsupport::ReadPng;
using testsupport::TempDir;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pixels of the bottom band, where the play control is drawn, in which two shots differ.
int PlayControlDifference(const Picture& a, const Picture& b) {
    int count = 0;
    for (int y = a.height - 40; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) ++count;
    return count;
}

TEST(Install, LaysTheFilesOutAndTheInstalledDuoliteFindsItsArtworkFromAnywhere) {
    ASSERT_TRUE(testsupport::EnsureDisplay());
    TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    ASSERT_EQ(Shell("cmake --install '" DUOVUE_BUILD_DIR "' --prefix '" + prefix.string() + "' >'" +
                    dir.File("install.log") + "' 2>&1"),
              0)
        << testsupport::ReadBytes(dir.File("install.log"));

    const char* const expected[] = {
        "bin/Duolite",
        "share/duovue/gui.png",
        "share/applications/duolite.desktop",
        "share/applications/duovue.desktop",
        "share/mime/packages/duovue-types.xml",
        "share/man/man1/Duolite.1",
        "share/man/man1/Duovue.1",
        "share/doc/duovue/LICENSE",
        "share/icons/hicolor/48x48/apps/duovue.png",
    };
    for (const char* file : expected) EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "bin/gui.png")) << "data does not go with the programs";
    // The desktop's own tools take the entries and the types as they are.
    EXPECT_EQ(Shell("desktop-file-validate '" + (prefix / "share/applications").string() +
                    "'/*.desktop >/dev/null 2>&1"),
              0);
    EXPECT_EQ(
        Shell("update-mime-database '" + (prefix / "share/mime").string() + "' >/dev/null 2>&1"),
        0);
    EXPECT_NE(testsupport::ReadBytes((prefix / "share/mime/globs2").string()).find("*.mpo"),
              std::string::npos);

    // From a folder with no gui.png in it, a movie's play control shown at once by the key p.
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_EQ(Shell("ffmpeg -loglevel error -y -f lavfi -i color=gray:size=320x240:rate=25 -t 2 "
                    "-pix_fmt yuv420p -c:v libx264 '" +
                    (elsewhere / "m.mp4").string() + "' >/dev/null 2>&1"),
              0);
    auto shoot = [&](const std::string& name) {
        const std::string shot = dir.File(name);
        const int status = Shell("cd '" + elsewhere.string() +
                                 "' && ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 DUOLITE_KEYS=p "
                                 "DUOLITE_SNAPSHOT='" +
                                 shot + "' timeout 60 '" + (prefix / "bin/Duolite").string() +
                                 "' m.mp4 >/dev/null 2>&1 </dev/null");
        EXPECT_EQ(status, 0) << name;
        return ReadPng(shot);
    };
    const Picture with = shoot("with.png");
    fs::remove(prefix / "share/duovue/gui.png");
    const Picture without = shoot("without.png");
    ASSERT_EQ(with.width, 320);
    ASSERT_EQ(without.width, 320);
    EXPECT_EQ(with.at(160, 60), without.at(160, 60)) << "the picture itself";
    EXPECT_GT(PlayControlDifference(with, without), 2000)
        << "the play control is drawn with its artwork";
}

}  // namespace
