// Movie pipeline benchmarks, printed as tables and ratios:
//   throughput: a 10 s 1920x1080 H.264 movie decoded and handed to a texture as fast as it
//     goes, against GStreamer alone doing the least the RGBA frame contract allows (decode and
//     convert into a fake sink; the rows are turned over as they are converted) and against
//     decoding alone;
//   hand-over latency: frame callback to texture upload while DrawFrame runs at 60 Hz;
//   left/right drift: two movies of a separated pair over 30 s of looping playback.
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/MoviePlayback.h"
#include "engine/StereoEngine.h"
#include "platform/UsableCores.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Renders a test pattern through the ffmpeg command line at 25 frames a second, so 10 seconds make
// 250 frames. The path stands between single quotes in the shell command and so must not contain
// one itself. True means that the shell reported exit status 0.
bool MakeMovie(const std::string& path, const char* size, int seconds) {
    char command[1024];
    std::snprintf(command, sizeof command,
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=%s:rate=25 -t %d "
                  "-c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p '%s'",
                  size, seconds, path.c_str());
    return std::system(command) == 0;
}

// Frames per second of a GStreamer-only pipeline run to its end.
double PipelineRate(const std::string& description, int frames) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (pipeline == nullptr) {
        std::printf("cannot build %s: %s\n", description.c_str(), error ? error->message : "");
        return 0.0;
    }
    // The clock starts before the state change, so the time to build up and preroll the decoder
    // counts as part of the run.
    auto start = Clock::now();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Only end of stream or an error ends the wait early; other messages are dropped by the
    // filter. After 120 seconds the call gives up and returns null, which is why the message is
    // tested before each use.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    double elapsed = Seconds(Clock::now() - start);
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        std::printf("%s: %s\n", description.c_str(), failure ? failure->message : "");
        if (failure) g_error_free(failure);
        // A failed run gets an absurdly long time, so its rate prints as 0.0 fps (250 / 1e30)
        // without a separate error path, and the ratios still have a nonzero divisor.
        elapsed = 1e30;
    }
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // GStreamer wants an element back in the NULL state before its last reference goes; this also
    // ends the streaming threads.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return frames / elapsed;
}

struct Timing {
    StereoEngine* engine = nullptr;
    std::mutex mutex;
    std::vector<double> latencies;  // ms from the callback to the end of the upload
    std::atomic<int> frames{0};
    bool record = true;
    // The streaming thread's time between two hand-overs (its own work: converting, waiting
    // for the decoder), summed; only that thread touches these.
    Clock::time_point lastReturn{};
    double outsideSeconds = 0.0;
};
Timing timing;

// Wraps the engine's callback: the engine's own wait returns when the upload is done.
void TimedCallback(void* context, const MovieFrame& frame, int slot) {
    auto start = Clock::now();
    if (timing.lastReturn != Clock::time_point{})
        timing.outsideSeconds += Seconds(start - timing.lastReturn);
    StereoEngine::FrameCallback(context, frame, slot);
    timing.lastReturn = Clock::now();
    double ms = Seconds(timing.lastReturn - start) * 1000.0;
    ++timing.frames;
    std::lock_guard lock(timing.mutex);
    if (timing.record) timing.latencies.push_back(ms);
}

// Takes its own copy to sort and picks the nearest rank, without interpolating. For 100 values and
// p = 0.99, 99 * 0.99 + 0.5 is 98.51, so index 98 is returned; p = 1.0 gives the largest value. An
// empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    std::size_t i = std::min(values.size() - 1, std::size_t(p * (values.size() - 1) + 0.5));
    return values[i];
}

void Throughput(testsupport::GLTestWindow& window, const std::string& movie) {
    const int frames = 250;
    std::string source = "filesrc location=\"" + movie + "\" ! decodebin ! ";
    double decodeOnly = PipelineRate(source + "fakesink sync=false", frames);
    double least = PipelineRate(source + "videoconvert n-threads=" +
                                    std::to_string(platform::UsableSizes().converterThreads) +
                                    " ! "
                                    "video/x-raw,format=RGBA ! fakesink sync=false",
                                frames);

    StereoEngine engine;
    engine.InitGL();
    engine.Resize(window.width(), window.height());
    engine.SetPlayOnLoad(false);
    engine.SetLoop(false);
    if (!engine.OpenSource(0, movie.c_str(), false)) {
        std::printf("cannot open %s\n", movie.c_str());
        return;
    }
    MoviePlayback* source0 = Inspect(engine).GetMovie(0);
    source0->SetFrameCallback(&TimedCallback, &engine, 0);
    source0->SetFreeRunning(true);
    timing.frames = 0;
    auto start = Clock::now();
    engine.Play();
    double drawing = 0.0, swapping = 0.0;
    while (engine.IsPlaying(0) && Seconds(Clock::now() - start) < 120) {
        auto drawStart = Clock::now();
        engine.DrawFrame();
        auto swapStart = Clock::now();
        window.SwapBuffers();
        drawing += Seconds(swapStart - drawStart);
        swapping += Seconds(Clock::now() - swapStart);
    }
    double ours = timing.frames / Seconds(Clock::now() - start);
    std::printf("\nThroughput, 1920x1080 H.264, %d frames, %u cores to run on (of %u)\n", frames,
                platform::UsableCores(), std::thread::hardware_concurrency());
    std::printf("  %-52s %8.1f fps\n", "decode only (fakesink)", decodeOnly);
    std::printf("  %-52s %8.1f fps\n", "decode + RGBA (fakesink), the least work", least);
    std::printf("  %-52s %8.1f fps\n", "MovieSource -> FrameCallback -> texture upload", ours);
    std::printf("  ratio to the least work: %.2f   ratio to decode only: %.2f\n", ours / least,
                ours / decodeOnly);
    // The hand-over makes the two threads take turns: the streaming thread waits while the GUI
    // thread uploads, so the slower of the two sets the rate.
    const double handed = std::max(1, timing.frames.load());
    std::printf(
        "  ms a frame: the least work %.2f; GUI thread %.2f (DrawFrame: wait, upload, "
        "compose %.2f; swap %.2f); streaming thread between hand-overs %.2f\n",
        1000.0 / least, (drawing + swapping) * 1000.0 / handed, drawing * 1000.0 / handed,
        swapping * 1000.0 / handed, timing.outsideSeconds * 1000.0 / handed);
}

void Latency(testsupport::GLTestWindow& window, const std::string& movie) {
    StereoEngine engine;
    engine.InitGL();
    engine.Resize(window.width(), window.height());
    engine.SetPlayOnLoad(false);
    if (!engine.OpenSource(0, movie.c_str(), false)) return;
    Inspect(engine).GetMovie(0)->SetFrameCallback(&TimedCallback, &engine, 0);
    {
        std::lock_guard lock(timing.mutex);
        timing.latencies.clear();
    }
    engine.Play();
    const auto tick = std::chrono::microseconds(16667);
    auto next = Clock::now();
    auto end = Clock::now() + std::chrono::seconds(6);
    while (Clock::now() < end) {
        engine.DrawFrame();
        window.SwapBuffers();
        next += tick;
        std::this_thread::sleep_until(next);
    }
    std::lock_guard lock(timing.mutex);
    std::printf("\nHand-over latency, callback to upload done, DrawFrame at 60 Hz, %zu frames\n",
                timing.latencies.size());
    std::printf("  median %.2f ms   99th percentile %.2f ms\n", Percentile(timing.latencies, 0.5),
                Percentile(timing.latencies, 0.99));
}

void Drift(testsupport::GLTestWindow& window, const std::string& movie) {
    StereoEngine engine;
    engine.InitGL();
    engine.Resize(window.width(), window.height());
    engine.SetForceSync(true);
    engine.SetLoop(true);
    if (!engine.OpenSource(0, movie.c_str(), true) || !engine.OpenSource(1, movie.c_str(), true))
        return;
    std::vector<double> differences;
    auto start = Clock::now();
    auto nextSample = start;
    while (Seconds(Clock::now() - start) < 30.0) {
        engine.DrawFrame();
        window.SwapBuffers();
        if (Clock::now() >= nextSample) {
            nextSample += std::chrono::milliseconds(50);
            double l = 0, r = 0;
            Inspect(engine).GetMovie(0)->GetPosition(&l);
            Inspect(engine).GetMovie(1)->GetPosition(&r);
            // Around a loop restart one eye may already be back at 0: not a drift.
            if (std::fabs(l - r) < 1.0) differences.push_back(std::fabs(l - r) * 1000.0);
        }
    }
    std::printf(
        "\nLeft/right position difference, one file in both eyes, 30 s with loops, "
        "%zu samples\n",
        differences.size());
    std::printf("  median %.3f ms   99th percentile %.3f ms   max %.3f ms   (one frame: 40 ms)\n",
                Percentile(differences, 0.5), Percentile(differences, 0.99),
                Percentile(differences, 1.0));
}

}  // namespace

int main() {
    // Needed before PipelineRate, which uses GStreamer directly before any engine exists.
    gst_init(nullptr, nullptr);
    testsupport::TempDir dir;
    std::string big = dir.File("big.mp4"), small = dir.File("small.mp4");
    std::printf("making movies...\n");
    if (!MakeMovie(big, "1920x1080", 10) || !MakeMovie(small, "640x360", 10)) {
        std::printf("ffmpeg failed\n");
        return 1;
    }
    // The window supplies the GL context that each engine's InitGL needs, and it outlives all
    // three engines.
    testsupport::GLTestWindow window(640, 360);
    if (!window.ok()) {
        std::printf("no GL window\n");
        return 1;
    }
    Throughput(window, big);
    Latency(window, small);
    Drift(window, small);
    return 0;
}
