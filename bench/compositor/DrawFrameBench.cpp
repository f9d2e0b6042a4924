// DrawFrame at 1920 x 1080 with a 1920 x 1080 side-by-side picture, for every presentation
// method: once as a movie's half side by side, each eye stretched to the window, and once as a
// full side by side, each eye at its own size. Prints a table for each; each frame is finished
// (glFinish) so that the rendering is counted.
//
// Per method: the composition alone, with a stand-in streaming thread keeping the hand-over
// signalled so the wait returns at once, both as the engine draws it (in one pass where the
// context allows) and pass by pass as a context without combiners draws it, each with its
// ratio to the left eye alone; then the frame as a front end calls it, which includes the
// frame hand-over's wait of up to 16 ms for a movie frame that a still picture never sends.
// The machine is shared: the figures are medians over rounds that alternate the methods.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/MethodNames.h"
#include "testkit/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Median milliseconds per finished frame; `cpuMs`, if given, gets the CPU time of the whole
// process (the driver's rendering threads included) per frame.
double MedianFrameMs(StereoEngine& engine, int frames, double* cpuMs = nullptr) {
    std::vector<double> times;
    times.reserve(frames);
    const double cpuStart = ProcessCpuMs();
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        engine.DrawFrame();
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (cpuMs != nullptr) *cpuMs = (ProcessCpuMs() - cpuStart) / frames;
    std::nth_element(times.begin(), times.begin() + frames / 2, times.end());
    return times[frames / 2];
}

// Offers empty frames for slot 1, which holds no movie: the engine's wait for a frame sees
// the hand-over signalled and returns, and nothing is uploaded.
class HandOverFeeder {
  public:
    explicit HandOverFeeder(StereoEngine& engine)
        : thread_([this, &engine] {
              while (!stop_) StereoEngine::FrameCallback(&engine, MovieFrame{}, 1);
          }) {}
    ~HandOverFeeder() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A line of the tables: every method with the anaglyph through its colour masks, then the
// anaglyph through the least-squares matrices (the default red and blue eyes take the red-cyan
// pair), once as the software renderer draws a still picture (mixed at its texels once) and once
// through the shader, as every frame of a movie or a hardware renderer draws it.
struct BenchRow {
    std::int32_t type;
    std::int32_t anaglyph;
    std::string name;
    bool mix = true;
};

std::vector<BenchRow> BenchRows() {
    std::vector<BenchRow> rows;
    for (std::int32_t type = ToInt(EnumStereoType::LeftOnly); type < kStereoTypeCount; ++type)
        rows.push_back({type, 0, compositortest::MethodName(type)});
    const std::string anaglyph = compositortest::MethodName(ToInt(EnumStereoType::Anagryph));
    rows.push_back({ToInt(EnumStereoType::Anagryph), 1, anaglyph + ", Dubois"});
    rows.push_back({ToInt(EnumStereoType::Anagryph), 1, anaglyph + ", Dubois, shader", false});
    return rows;
}

void Choose(StereoEngine& engine, const BenchRow& row, bool mixAllowed) {
    engine.SetStereoType(row.type);
    engine.SetAnaglyphMethod(row.anaglyph);
    Inspect(engine).SetMixAllowed(mixAllowed && row.mix);
}

// One table for the picture in `format`.
void PrintTable(StereoEngine& engine, std::int32_t format, const char* label) {
    engine.SetFormat(format);
    std::printf("DrawFrame, %d x %d window, %d x %d side-by-side picture %s, %s\n", kWidth, kHeight,
                kWidth, kHeight, label, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // Short blocks in many rounds: the load of a shared machine changes within seconds, so
    // each method's blocks lie close in time to the left eye's.
    constexpr int kRounds = 15;
    const std::vector<BenchRow> rows = BenchRows();
    const bool mixAllowed = Inspect(engine).IsMixAllowed();
    const std::size_t kRows = rows.size();
    // [row][one pass or pass by pass][round]
    std::vector<std::array<std::vector<double>, 2>> compose(kRows), cpu(kRows);
    std::vector<std::array<unsigned, 2>> quads(kRows);
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t type = 0; type < kRows; ++type) {
            Choose(engine, rows[type], mixAllowed);
            for (int passes = 0; passes < 2; ++passes) {
                Inspect(engine).SetOnePassAllowed(passes == 0);
                HandOverFeeder feeder(engine);
                MedianFrameMs(engine, 2);  // pattern, driver shader variants
                double cpuMs = 0.0;
                compose[type][passes].push_back(MedianFrameMs(engine, 9, &cpuMs));
                cpu[type][passes].push_back(cpuMs);
                quads[type][passes] = Inspect(engine).GetEyeQuads();
            }
        }
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double leftOnly[2] = {median(compose[ToInt(EnumStereoType::LeftOnly)][0]),
                                median(compose[ToInt(EnumStereoType::LeftOnly)][1])};
    const double leftCpu[2] = {median(cpu[ToInt(EnumStereoType::LeftOnly)][0]),
                               median(cpu[ToInt(EnumStereoType::LeftOnly)][1])};

    std::printf(
        "%d rounds; wall: median ms per finished frame; CPU: ms of the whole process "
        "per frame; ratios to the left eye alone on the same path\n",
        kRounds);
    std::printf("| %-24s | %5s | %7s | %5s | %7s | %5s | %5s | %7s | %5s | %7s | %5s | %6s |\n",
                "method", "quads", "wall", "ratio", "CPU", "ratio", "quads", "wall", "ratio", "CPU",
                "ratio", "fps");
    std::printf("| %-24s | %-37s | %-37s | %6s |\n", "", "one pass where the context allows",
                "pass by pass", "w.wait");
    std::printf("|%s|%s|%s|%s|\n", std::string(26, '-').c_str(), std::string(39, '-').c_str(),
                std::string(39, '-').c_str(), std::string(8, '-').c_str());
    Inspect(engine).SetOnePassAllowed(true);
    for (std::size_t type = 0; type < kRows; ++type) {
        Choose(engine, rows[type], mixAllowed);
        const double calledMs = MedianFrameMs(engine, 20);
        std::printf("| %-24s |", rows[type].name.c_str());
        for (int passes = 0; passes < 2; ++passes) {
            const double wall = median(compose[type][passes]), used = median(cpu[type][passes]);
            std::printf(" %5u | %7.2f | %5.2f | %7.2f | %5.2f |", quads[type][passes], wall,
                        wall / leftOnly[passes], used, used / leftCpu[passes]);
        }
        std::printf(" %6.1f |\n", 1000.0 / calledMs);
    }
    Inspect(engine).SetMixAllowed(mixAllowed);
}

}  // namespace

int main() {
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
    engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    engine.InitGL();
    engine.Resize(kWidth, kHeight);
    if (!engine.OpenSource(0, file.c_str(), false)) return 1;

    // A movie's half side by side is stretched to the window, every pixel filtered from four
    // texels; the full side by side is shown at its own size, texel for texel.
    PrintTable(engine, ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
               "(half side by side, each eye stretched to the window)");
    std::printf("\n");
    PrintTable(engine, ToInt(EnumFormat::HorizontallyCombined),
               "(each eye at its own size, texel for texel)");
    engine.ReleaseGL();
    return 0;
}
