// The overlay drawn on the processor beside the GL's, through one engine on a paused movie:
// the play control (also under the pointer) and the statistics panel over it, in every method
// the processor composes, come out within a level per channel of the GL's frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/CpuPresenter.h"
#include "engine/Types.h"
#include "tests/overlay/OverlayScene.h"

namespace {

constexpr int kWidth = 400, kHeight = 240;

// A window in memory; while it refuses, the engine has no frame to compose into and draws on
// the GL instead.
class MemoryWindow : public CpuPresenter {
  public:
    CpuFrame Frame(unsigned width, unsigned height) override {
        if (refuses) return {};
        if (pixels.size() != std::size_t(width) * height)
            pixels.assign(std::size_t(width) * height, 0);
        return {pixels.data(), width, width, height};
    }
    void Present() override {}
    std::vector<std::uint32_t> pixels;  // BGRA words, top row first
    bool refuses = false;
};

// The panel's frame rate, its second line (baseline 32 below the panel's top in the default
// 16-pixel cell), may change between two frames: its rows are left out, for the panel at the
// window's top and for the lower eye's panel at half its height.
bool FrameRateRow(int row) {
    for (int top : {0, kHeight / 2})
        if (row >= top + 18 && row < top + 37) return true;
    return false;
}

int PixelsOffByMoreThanALevel(const testsupport::Picture& gl, const std::vector<std::uint32_t>& cpu,
                              bool panel) {
    int off = 0;
    for (int y = 0; y < kHeight; ++y) {
        if (panel && FrameRateRow(y)) continue;
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t word = cpu[std::size_t(y) * kWidth + x];
            const testsupport::Rgb c = gl.at(x, y);
            const int channels[3][2] = {{c.r, int((word >> 16) & 0xFF)},
                                        {c.g, int((word >> 8) & 0xFF)},
                                        {c.b, int(word & 0xFF)}};
            for (const auto& pair : channels)
                if (std::abs(pair[0] - pair[1]) > 1) {
                    ++off;
                    break;
                }
        }
    }
    return off;
}

constexpr EnumStereoType kMethods[] = {
    EnumStereoType::LeftOnly,
    EnumStereoType::RightOnly,
    EnumStereoType::Anagryph,
    EnumStereoType::HorizontallySplitted,
    EnumStereoType::VerticallySplitted,
    EnumStereoType::HorizontallyInterLeaved,
    EnumStereoType::VerticallyInterLeaved,
    EnumStereoType::Sharp3D,
    EnumStereoType::Checkerboard,
};

struct Shown {
    const char* name;
    bool pointer;  // over the play button
    bool panel;
};
constexpr Shown kShown[] = {
    {"the play control", false, false},
    {"the play control under the pointer", true, false},
    {"the play control and the panel", false, true},
};

TEST(CpuOverlay, ThePlayControlAndThePanelLookAsOnTheGLInEveryMethod) {
    testsupport::TempDir folder;
    const std::string movie = overlaytest::MakeTestMovie(folder);
    if (movie.empty()) GTEST_SKIP() << "cannot make the movie here";
    setenv("DUOVUE_COMPOSITOR", "cpu", 1);
    overlaytest::Scene scene(kWidth, kHeight);
    unsetenv("DUOVUE_COMPOSITOR");
    ASSERT_TRUE(scene.ok());
    StereoEngine& engine = scene.engine;
    ASSERT_EQ(engine.GetCompositorKind(), CompositorKind::Cpu);
    MemoryWindow window;
    engine.SetCpuPresenter(&window);
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), false));
    engine.Pause();
    engine.SetPosition(1.0);
    engine.SetPlayControl(ToInt(EnumPlayControl::Show));
    // Until the paused frame has come: two frames in a row alike.
    std::vector<std::uint32_t> before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int alike = 0;
    while (alike < 3 && std::chrono::steady_clock::now() < deadline) {
        engine.DrawFrame();
        alike = window.pixels == before && !before.empty() ? alike + 1 : 0;
        before = window.pixels;
    }
    for (const EnumStereoType method : kMethods) {
        for (const Shown& shown : kShown) {
            SCOPED_TRACE(std::to_string(ToInt(method)) + ", " + shown.name);
            engine.SetStereoType(ToInt(method));
            engine.SetStatistics(shown.panel);
            engine.MouseMove(shown.pointer ? 10 : kWidth / 2, shown.pointer ? kHeight - 10 : 10,
                             false);
            window.refuses = false;
            engine.DrawFrame();
            ASSERT_TRUE(engine.PresentedOnCpu());
            const std::vector<std::uint32_t> cpu = window.pixels;
            window.refuses = true;
            engine.DrawFrame();
            ASSERT_FALSE(engine.PresentedOnCpu());
            EXPECT_EQ(PixelsOffByMoreThanALevel(overlaytest::ReadBackBuffer(kWidth, kHeight), cpu,
                                                shown.panel),
                      0);
        }
    }
    engine.SetCpuPresenter(nullptr);
}

}  // namespace
