// Where the relative names of a setting file are found: the file's own path and the sources
// it names. The process's working directory is never changed for them, which matters most
// inside a host program, whose other threads open relative names of their own meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"
#include "tests/files/FilesTestSupport.h"

namespace {

namespace fs = std::filesystem;
using filestest::CurrentDirectory;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// The engine's base directory decides where a source is found; where it leaves the name
// relative, the setting file's base directory does, as it did when the read changed into it.
// Either way the name is kept, and written back, as the file gave it.
TEST(SettingFileSourceNames, AreFoundWhereTheBaseDirectoriesSayAndWrittenBackAsGiven) {
    testsupport::GLTestWindow window{64, 64};
    ASSERT_TRUE(window.ok());
    TempDir dir;
    const fs::path show = dir.path() / "show", program = dir.path() / "program";
    fs::create_directories(show / "pictures");
    fs::create_directories(program);
    // Each picture's width tells which one was opened.
    const std::pair<fs::path, int> pictures[] = {
        {show / "rel.png", 21}, {program / "rel.png", 22}, {show / "pictures" / "rel.png", 23}};
    for (const auto& [path, width] : pictures)
        ASSERT_TRUE(
            testsupport::SavePicture(testsupport::Picture(width, 4, {1, 2, 3}), path.string()));
    WriteBytes((show / "slide.duv").string(), "<duvu><left>rel.png</left></duvu>");

    struct Case {
        const char* what;
        std::string engineBase;
        unsigned width;
    };
    const Case cases[] = {
        {"no engine base: the setting file's base", "", 21},
        {"the engine's base decides", program.string(), 22},
        {"a relative engine base is taken from the setting file's base", "pictures", 23},
        {"an engine base that cannot be entered is passed over", (dir.path() / "missing").string(),
         21},
    };
    const std::string settingBase = show.string();
    const std::string before = CurrentDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StereoEngine engine;
        engine.SetBaseDirectory(c.engineBase.c_str());
        engine.InitGL();
        ASSERT_EQ(ReadSettingFile(engine, settingBase.c_str(), "slide.duv"), 1);
        EXPECT_STREQ(engine.GetFileName(0), "rel.png");
        EXPECT_EQ(engine.GetSourceWidth(0), c.width);
        ASSERT_EQ(WriteSettingFile(engine, settingBase.c_str(), "written.duv"), 1);
        EXPECT_NE(ReadBytes((show / "written.duv").string()).find("<left>rel.png</left>"),
                  std::string::npos);

        StereoEngine again;
        again.SetBaseDirectory(c.engineBase.c_str());
        again.InitGL();
        ASSERT_EQ(ReadSettingFile(again, settingBase.c_str(), "written.duv"), 1);
        EXPECT_STREQ(again.GetFileName(0), "rel.png");
        EXPECT_EQ(again.GetSourceWidth(0), c.width);
        EXPECT_EQ(CurrentDirectory(), before);
        again.ReleaseGL();
        engine.ReleaseGL();
    }
}

// The control is loaded into other people's programs: while one thread reads setting files
// over and over, another thread of the same process keeps opening a file of its own by a
// relative name, and finds it every time.
TEST(SettingFileInAHost, ReadingLeavesTheRelativeOpensOfOtherThreadsAlone) {
    TempDir dir;
    const fs::path slides = dir.path() / "slides", host = dir.path() / "host";
    fs::create_directories(slides);
    fs::create_directories(host);
    // Elements of no meaning make each read last, so that the other thread's opens meet
    // reads under way even where the two share one processor by turns.
    std::string content = "<duvu><left>left.png</left><right>sub/right.png</right>";
    for (int i = 0; i < 2000; ++i) content += "<note>" + std::to_string(i) + "</note>";
    WriteBytes((slides / "slide.duv").string(), content + "<zoom>2</zoom></duvu>");
    WriteBytes((host / "host-data.txt").string(), "the host's own");
    filestest::KeepCurrentDirectory keep;
    fs::current_path(host);

    constexpr int kReads = 300;
    const std::string base = slides.string();
    std::atomic<bool> opening{false}, done{false};
    int read = 0;
    std::thread reader([&] {
        StereoEngine engine;  // without GL the sources are only named
        // Not before the other thread opens: the two are to run side by side.
        while (!opening.load()) std::this_thread::yield();
        for (int i = 0; i < kReads; ++i) read += ReadSettingFile(engine, base.c_str(), "slide.duv");
        done.store(true);
    });
    int opens = 0, failures = 0;
    do {
        const int fd = ::open("host-data.txt", O_RDONLY | O_CLOEXEC);
        ++opens;
        if (fd < 0)
            ++failures;
        else
            ::close(fd);
        opening.store(true);
    } while (!done.load());
    reader.join();
    EXPECT_EQ(read, kReads);
    EXPECT_EQ(failures, 0) << failures << " of " << opens << " opens failed";
    EXPECT_EQ(CurrentDirectory(), host.string());
}

}  // namespace
