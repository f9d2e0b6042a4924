// Duovue's two compositors as a user sees them: the same setting file, a still pair or a
// side-by-side movie in each of a few methods, shown once with DUOVUE_COMPOSITOR=gl and once
// with =cpu, puts the same picture into the view's window within a level per channel; the
// trace says which compositor ran and how its frames went out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "testkit/ShownPictures.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;

struct Method {
    const char* name;
    EnumStereoType type;
};
constexpr Method kMethods[] = {
    {"left only", EnumStereoType::LeftOnly},
    {"anaglyph", EnumStereoType::Anagryph},
    {"row interleave", EnumStereoType::HorizontallyInterLeaved},
};

struct Shown {
    std::string trace;
    Picture view;
};

bool AllBlack(const Picture& picture) {
    for (const testsupport::Rgb& c : picture.pixels)
        if (c.r != 0 || c.g != 0 || c.b != 0) return false;
    return true;
}

class DuovueCompositors : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok());
        exe = desktoptest::InstallProgram(DUOVUE_PATH, user.dir.File("bin"));
        ASSERT_FALSE(exe.empty());
    }

    std::string SettingFile(const std::string& left, const std::string& right, EnumFormat format,
                            EnumStereoType type) {
        StereoEngine engine;
        // Before InitGL the names are only remembered, which is all the file needs.
        engine.OpenSource(0, left.c_str(), true);
        if (!right.empty()) engine.OpenSource(1, right.c_str(), true);
        engine.SetFormat(ToInt(format));
        engine.SetStereoType(ToInt(type));
        const std::string path = user.dir.File("shown.duv");
        EXPECT_EQ(WriteSettingFile(engine, "", path.c_str()), 1);
        return path;
    }

    // The view's pixels once they show something and hold still over three shots in a row: a
    // movie of still bars shows the same picture in every frame, the first frames come a
    // moment after the window, and the window may still take its size after them.
    Shown Show(const std::string& file, const std::string& compositor) {
        Shown shown;
        const std::string trace = user.dir.File("trace-" + compositor + ".txt");
        std::remove(trace.c_str());
        Program program(display, user, exe, {file},
                        "DUOVUE_COMPOSITOR=" + compositor + " DUOVUE_TRACE=" + trace);
        const std::string window = program.WaitForWindow("Duovue");
        EXPECT_FALSE(window.empty());
        if (window.empty()) return shown;
        int x = 0, y = 0, width = 0, height = 0;
        Picture before;
        int same = 0;
        for (int attempt = 0; attempt < 400 && same < 2; ++attempt) {
            if (program.LargestChild(window, x, y, width, height)) {
                Picture now = testsupport::Crop(program.Screenshot(window), x, y, width, height);
                const bool settled =
                    now.width > 0 && !AllBlack(now) && testsupport::Differences(before, now) == "";
                same = settled ? same + 1 : 0;
                before = std::move(now);
            }
            usleep(50000);
        }
        if (same == 2) shown.view = std::move(before);
        shown.trace = testsupport::ReadBytes(trace);
        return shown;
    }

    void Compare(const std::string& file, const char* method) {
        SCOPED_TRACE(method);
        const Shown gl = Show(file, "gl"), cpu = Show(file, "cpu");
        EXPECT_NE(gl.trace.find("compositor: gl, as DUOVUE_COMPOSITOR asks for it"),
                  std::string::npos)
            << gl.trace;
        EXPECT_EQ(gl.trace.find("compositor: frames on the processor"), std::string::npos)
            << gl.trace;
        EXPECT_NE(cpu.trace.find("compositor: cpu, as DUOVUE_COMPOSITOR asks for it"),
                  std::string::npos)
            << cpu.trace;
        EXPECT_NE(cpu.trace.find("Duovue: processor frames go out by"), std::string::npos)
            << cpu.trace;
        EXPECT_NE(cpu.trace.find("compositor: frames on the processor"), std::string::npos)
            << cpu.trace;
        ASSERT_GT(gl.view.width, 0) << gl.trace;
        EXPECT_EQ(testsupport::Differences(gl.view, cpu.view), "");
    }

    PrivateDisplay display{false};
    UserFolders user;
    std::string exe;
};

TEST_F(DuovueCompositors, AStillPairLooksTheSameOnEither) {
    const std::string left = user.dir.File("left.png"), right = user.dir.File("right.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Gradient(160, 120, 0), left));
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Gradient(160, 120, 90), right));
    for (const Method& method : kMethods)
        Compare(SettingFile(left, right, EnumFormat::Separated, method.type), method.name);
}

TEST_F(DuovueCompositors, ASideBySideMovieLooksTheSameOnEither) {
    const std::string movie = user.dir.File("bars.mkv");
    if (!testsupport::MakeBarsMovie(movie, 256, 96)) GTEST_SKIP() << "cannot make the movie here";
    for (const Method& method : kMethods)
        Compare(SettingFile(movie, "", EnumFormat::HorizontallyCombined, method.type), method.name);
}

}  // namespace
