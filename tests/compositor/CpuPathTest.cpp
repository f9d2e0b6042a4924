// The engine's frames on the processor: with the processor compositor asked for and a
// presenter installed, a frame goes out through the presenter, with the GL path's pixels within
// a level, also with the statistics panel over the eyes; quad-buffer stereo and a missing
// presenter keep the frame on the GL.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/CpuPresenter.h"
#include "engine/PicturePrefetch.h"
#include "testkit/MemoryPresenter.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

constexpr int kWidth = 200, kHeight = 150;

// The back buffer as BGRA words, top row first, as the processor lays out its frame.
std::vector<std::uint32_t> BackBuffer() {
    glFinish();
    std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint32_t> words(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(kHeight - 1 - y) * kWidth + x) * 4];
            words[std::size_t(y) * kWidth + x] =
                std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
        }
    return words;
}

// The panel's frame rate, its second line (baseline 32 in the default 16-pixel cell), may
// change between two frames on a slow run: with the panel shown its rows are left out.
constexpr int kFrameRateTop = 18, kFrameRateBottom = 37;

int PixelsOffByMoreThanALevel(const std::vector<std::uint32_t>& a,
                              const std::vector<std::uint32_t>& b, bool panel = false) {
    int off = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int row = int(i / kWidth);
        if (panel && row >= kFrameRateTop && row < kFrameRateBottom) continue;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF)) > 1) {
                ++off;
                break;
            }
    }
    return off;
}

Picture Smooth(int width, int height, int seed) {
    Picture p(width, height, {});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                          std::uint8_t((seed + 2 * x + y) & 0xFF)};
    return p;
}

struct Case {
    const char* name;
    EnumStereoType method;
    bool statistics;
    bool presenter;
    bool onCpu;  // expected
    // Where the window is on the screen, for a pattern kept to the screen's rows and columns;
    // -1 leaves it as it was. 0, 0 moves rows (the window's bottom row is the screen's odd
    // row 149), 1, 1 the columns and the checkerboard.
    int screenX = -1, screenY = -1;
};

constexpr Case kCases[] = {
    {"left only", EnumStereoType::LeftOnly, false, true, true},
    {"anaglyph", EnumStereoType::Anagryph, false, true, true},
    {"horizontal split", EnumStereoType::HorizontallySplitted, false, true, true},
    {"row interleave", EnumStereoType::HorizontallyInterLeaved, false, true, true},
    {"column interleave", EnumStereoType::VerticallyInterLeaved, false, true, true},
    {"Sharp3D", EnumStereoType::Sharp3D, false, true, true},
    {"statistics panel", EnumStereoType::LeftOnly, true, true, true},
    {"panels in the eye colours", EnumStereoType::Anagryph, true, true, true},
    {"a panel in each half", EnumStereoType::HorizontallySplitted, true, true, true},
    {"panels on their rows", EnumStereoType::HorizontallyInterLeaved, true, true, true},
    {"panels on their columns", EnumStereoType::Sharp3D, true, true, true},
    {"panels on the checkerboard", EnumStereoType::Checkerboard, true, true, true},
    {"quad-buffer", EnumStereoType::QuadBuffer, false, true, false},
    {"no presenter", EnumStereoType::Anagryph, false, false, false},
    {"panels on rows moved to the screen's", EnumStereoType::HorizontallyInterLeaved, true, true,
     true, 0, 0},
    {"panels on columns moved to the screen's", EnumStereoType::Sharp3D, true, true, true, 1, 1},
    {"panels on a checkerboard moved to the screen's", EnumStereoType::Checkerboard, true, true,
     true, 1, 1},
};

void ComposeEveryWay(bool ahead);

// Pictures opened as they decode at the open, and as a front end has them decoded ahead: the
// processor then composes from the decoded pixels themselves rather than from the texture.
TEST(CpuPath, FramesWithNothingOverTheEyesGoOutThroughThePresenter) {
    for (const bool ahead : {false, true})
        ASSERT_NO_FATAL_FAILURE(ComposeEveryWay(ahead))
            << (ahead ? "decoded ahead" : "at the open");
}

void ComposeEveryWay(bool ahead) {
    auto* window = WindowOfSize(kWidth, kHeight);
    if (window == nullptr) GTEST_SKIP() << "no GL window";
    setenv("DUOVUE_COMPOSITOR", "cpu", 1);
    auto engine = MakeEngine(*window);
    unsetenv("DUOVUE_COMPOSITOR");
    ASSERT_EQ(engine->GetCompositorKind(), CompositorKind::Cpu);
    engine->SetComposeOnlyChanges(true);
    testsupport::TempDir dir;
    const std::string left = Save(dir, "l.png", Smooth(80, 60, 0));
    // Of its own height, so that the two eyes' panels differ in their size line.
    const std::string right = Save(dir, "r.png", Smooth(80, 50, 120));
    // Installed before the opens, as a front end does once its GL is up.
    MemoryPresenter presenter;
    engine->SetCpuPresenter(&presenter);
    for (unsigned slot : {0u, 1u}) {
        const std::string& path = slot == 0 ? left : right;
        if (ahead) PrefetchPicture(path.c_str());
        ASSERT_TRUE(engine->OpenSource(int(slot), path.c_str(), false));
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        engine->SetStereoType(ToInt(c.method));
        engine->SetStatistics(c.statistics);
        if (c.screenX >= 0) {
            engine->SetScreenAligned(true);
            engine->SetScreenOrigin(c.screenX, c.screenY);
        }
        engine->SetCpuPresenter(c.presenter ? &presenter : nullptr);
        const int before = presenter.presents;
        ASSERT_TRUE(engine->DrawFrame());
        EXPECT_EQ(engine->PresentedOnCpu(), c.onCpu);
        EXPECT_EQ(presenter.presents - before, c.onCpu ? 1 : 0);
        // Nothing changed: no frame either way, and the picture rests (but for the panel,
        // whose frame rate may be due again on a slow, instrumented run).
        if (!c.statistics) {
            EXPECT_FALSE(engine->DrawFrame());
        }
        if (!c.onCpu) continue;
        // The same frame through the GL.
        engine->SetCpuPresenter(nullptr);
        ASSERT_TRUE(engine->DrawFrame());
        EXPECT_FALSE(engine->PresentedOnCpu());
        EXPECT_EQ(PixelsOffByMoreThanALevel(BackBuffer(), presenter.pixels, c.statistics), 0);
    }
    engine->SetCpuPresenter(nullptr);
    engine->ReleaseGL();
}

}  // namespace
}  // namespace compositortest
