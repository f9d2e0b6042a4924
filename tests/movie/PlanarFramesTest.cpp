// A movie on the processor compositor comes as the decoder's planes: the processor shows each
// frame without the GL's texture, with the statistics panel over it or not, and the GL,
// drawing while the presenter has no frame to give, gets the frame it draws into its texture;
// turned on and off around paused seeks, either way shows the frame asked for. Real pipelines, a
// real GL context, pixels read back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/MemoryPresenter.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/movie/TraceCapture.h"

using namespace moviefixtures;

namespace {

// The frame number the presenter's last frame shows, or -1.
int ShownFrame(const MemoryPresenter& presenter) {
    if (presenter.Width() != unsigned(kWidth) || presenter.Height() != unsigned(kHeight)) return -1;
    std::vector<unsigned char> rgba(std::size_t(kStride) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t word = presenter.pixels[std::size_t(kHeight - 1 - y) * kWidth + x];
            unsigned char* p = &rgba[std::size_t(y) * kStride + x * 4];
            p[0] = (word >> 16) & 0xFF, p[1] = (word >> 8) & 0xFF, p[2] = word & 0xFF;
            p[3] = 255;
        }
    if (!BottomRowIsRed(rgba.data(), kStride)) return -1;
    return FrameNumber(rgba.data(), kWidth, kHeight, kStride);
}

bool DrawUntil(StereoEngine& engine, testsupport::GLTestWindow& window,
               const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        engine.DrawFrame();
        if (!engine.PresentedOnCpu()) window.SwapBuffers();
        if (done()) return true;
    }
    return false;
}

struct Step {
    const char* what;
    bool statistics;
    bool onGL;  // the presenter gives no frame
    int frame;  // paused on
};
constexpr Step kSteps[] = {
    {"on the processor", false, false, 31},
    {"the panel shown over the same frame", true, false, 31},
    {"the same frame on the GL", true, true, 31},
    {"a seek on the GL", true, true, 57},
    {"back on the processor", false, false, 57},
    {"a seek on the processor", false, false, 12},
    {"the GL on that frame", false, true, 12},
    {"a seek under the panel", true, false, 40},
};

TEST(PlanarFrames, EitherCompositorShowsTheFrameAskedForAsThePanelComesAndGoes) {
    testsupport::GLTestWindow window(kWidth, kHeight);
    ASSERT_TRUE(window.ok());
    const std::string movie = Path(kMp4);
    ASSERT_FALSE(movie.empty()) << "ffmpeg failed";
    TraceCapture trace;
    StereoEngine engine;
    setenv("DUOVUE_COMPOSITOR", "cpu", 1);
    engine.InitGL();
    unsetenv("DUOVUE_COMPOSITOR");
    ASSERT_EQ(engine.GetCompositorKind(), CompositorKind::Cpu);
    engine.Resize(kWidth, kHeight);
    engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    engine.SetStereoType(ToInt(EnumStereoType::LeftOnly));
    MemoryPresenter presenter;
    engine.SetCpuPresenter(&presenter);
    ASSERT_TRUE(engine.OpenSource(0, movie.c_str(), false));
    EXPECT_TRUE(trace.Contains("Video frames go to the sink as the decoder's I420 planes"))
        << trace.All();
    engine.Pause();
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        engine.SetStatistics(step.statistics);
        presenter.refuses = step.onGL;
        engine.SetPosition((step.frame + 0.5) / kFramesPerSecond);
        const bool onCpu = !step.onGL;
        EXPECT_TRUE(DrawUntil(engine, window,
                              [&] {
                                  return engine.PresentedOnCpu() == onCpu &&
                                         (onCpu ? ShownFrame(presenter) : TextureFrame(engine)) ==
                                             step.frame;
                              }))
            << "the processor shows " << ShownFrame(presenter) << ", the texture "
            << TextureFrame(engine);
    }
    engine.SetCpuPresenter(nullptr);
    engine.ReleaseGL();
}

}  // namespace
