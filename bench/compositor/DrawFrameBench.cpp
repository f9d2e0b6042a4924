// DrawFrame at 1920 x 1080 with a 1920 x 1080 side-by-side picture, for every presentation
// method. Prints a table; each frame is finished (glFinish) so that the rendering is counted.
//
// Two figures per method: the frame as a front end calls it, which includes the frame
// hand-over's wait of up to 16 ms for a movie frame that a still picture never sends, and the
// composition alone, with a stand-in streaming thread keeping the hand-over signalled so the
// wait returns at once.
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/StereoEngine.h"
#include "tests/compositor/MethodNames.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median milliseconds per finished frame.
double MedianFrameMs(StereoEngine& engine, int frames) {
    std::vector<double> times;
    times.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        engine.DrawFrame();
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + frames / 2, times.end());
    return times[frames / 2];
}

// Offers empty frames for slot 1, which holds no movie: the engine's wait for a frame sees
// the hand-over signalled and returns, and nothing is uploaded.
class HandOverFeeder {
  public:
    explicit HandOverFeeder(StereoEngine& engine)
        : thread_([this, &engine] {
              while (!stop_) StereoEngine::FrameCallback(&engine, nullptr, 1);
          }) {}
    ~HandOverFeeder() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

int main() {
    constexpr int kWidth = 1920, kHeight = 1080;
    testsupport::GLTestWindow window(kWidth, kHeight);
    if (!window.ok()) {
        std::fprintf(stderr, "no GL window\n");
        return 1;
    }
    testsupport::TempDir dir;
    testsupport::Picture side(kWidth, kHeight, {});
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            side.at(x, y) = {std::uint8_t(x * 255 / kWidth), std::uint8_t(y * 255 / kHeight),
                             std::uint8_t(x < kWidth / 2 ? 200 : 60)};
    const std::string file = dir.File("side.png");
    if (!testsupport::SavePicture(side, file)) return 1;

    StereoEngine engine;
    engine.SetPlayControl(Hide);
    engine.InitGL();
    engine.Resize(kWidth, kHeight);
    if (!engine.OpenSource(0, file.c_str(), false)) return 1;
    engine.SetFormat(HorizontallyCombined);

    std::printf("DrawFrame, %d x %d window, %d x %d side-by-side picture, %s\n", kWidth, kHeight,
                kWidth, kHeight, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("| %-24s | %12s | %12s | %19s |\n", "method", "compose ms", "compose fps",
                "fps with frame wait");
    std::printf("|%s|%s|%s|%s|\n", std::string(26, '-').c_str(), std::string(14, '-').c_str(),
                std::string(14, '-').c_str(), std::string(21, '-').c_str());
    for (std::int32_t type = LeftOnly; type <= QuadBuffer; ++type) {
        engine.SetStereoType(type);
        double composeMs;
        {
            HandOverFeeder feeder(engine);
            MedianFrameMs(engine, 5);  // pattern, driver shader variants
            composeMs = MedianFrameMs(engine, 40);
        }
        const double calledMs = MedianFrameMs(engine, 20);
        std::printf("| %-24s | %12.2f | %12.1f | %19.1f |\n", compositortest::MethodName(type),
                    composeMs, 1000.0 / composeMs, 1000.0 / calledMs);
    }
    engine.ReleaseGL();
    return 0;
}
