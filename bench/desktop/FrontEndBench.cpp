// Duovue's view against Duolite on the same sources in one run: the cost of a frame (draw and
// swap, median) and the process's processor time per frame, which takes in whatever the
// toolkit does around each frame; the processor time per second of running, which for a
// still picture is what showing it costs once it is up; and the time from starting the
// program to its first frame.
//
// Usage: frontend_bench [seconds per run, default 4]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/engine/PictureBench.h"
#include "platform/FrameLog.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"

namespace {

using namespace std::chrono;

using Figures = platform::FrameLogSummary;
constexpr auto ReadLog = &platform::ReadFrameLog;

// User and system time of a process, in milliseconds.
double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

long long NowUnixMs() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct Run {
    double fps, medianMs, cpuPerFrameMs, cpuPerSecond, startupMs;
};

Run Measure(const std::string& program, const std::string& logVariable, const std::string& source,
            const testsupport::TempDir& dir, double seconds) {
    const std::string log = dir.File("frames.txt");
    std::remove(log.c_str());
    std::fflush(stdout);  // or the child's copy of the buffer is printed again
    const long long started = NowUnixMs();
    pid_t pid = fork();
    if (pid == 0) {
        setenv(logVariable.c_str(), log.c_str(), 1);
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(program.c_str(), program.c_str(), source.c_str(), nullptr);
        _exit(127);
    }
    // Wait for the first frame and a moment of settling, then measure a window of steady
    // running. A still picture is swapped only when it changes, so its log may stay short.
    for (int i = 0; i < 400 && ReadLog(log).frames < 1; ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    const Figures from = ReadLog(log);
    const double cpuFrom = CpuMs(pid);
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(duration<double>(seconds));
    const Figures to = ReadLog(log);
    const double cpuTo = CpuMs(pid);
    const double elapsed = duration<double>(steady_clock::now() - t0).count();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    const long frames = to.frames - from.frames;
    return {frames / elapsed, to.medianMs, frames > 0 ? (cpuTo - cpuFrom) / frames : 0,
            (cpuTo - cpuFrom) / 1000.0 / elapsed,
            to.firstFrameUnixMs > 0 ? double(to.firstFrameUnixMs - started) : -1};
}

std::string MakeMovie(const testsupport::TempDir& dir) {
    const std::string movie = dir.File("bench.mkv");
    const std::string make =
        "gst-launch-1.0 -q videotestsrc num-buffers=600 pattern=ball ! "
        "video/x-raw,width=960,height=540,framerate=30/1 ! videoconvert ! vp8enc deadline=1 ! "
        "matroskamux ! filesink location='" +
        movie + "' >/dev/null 2>&1";
    return std::system(make.c_str()) == 0 ? movie : "";
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    if (!testsupport::EnsureDisplay()) {
        std::fprintf(stderr, "frontend_bench: no display\n");
        return 1;
    }
    testsupport::TempDir dir;
    std::vector<std::pair<std::string, std::string>> sources = {{"picture", SAMPLE}};
    // Photo-like JPEGs of 2 and 24 megapixels, where a still picture's cost shows.
    for (const auto& [name, w, h] :
         {std::tuple{"2MP", 1920, 1080}, std::tuple{"24MP", 6000, 4000}}) {
        const std::string path = dir.File(std::string(name) + ".jpg");
        if (testsupport::SavePicture(picturebench::Photo(w, h), path))
            sources.push_back({name, path});
    }
    const std::string movie = MakeMovie(dir);
    if (!movie.empty()) sources.push_back({"movie", movie});

    std::printf("%-8s %-8s %8s %12s %14s %10s %12s\n", "source", "program", "fps", "draw+swap ms",
                "cpu ms/frame", "cpu s/s", "start-up ms");
    for (const auto& [name, path] : sources) {
        Run lite = Measure(DUOLITE_PATH, "DUOLITE_FRAME_LOG", path, dir, seconds);
        Run vue = Measure(DUOVUE_PATH, "DUOVUE_FRAME_LOG", path, dir, seconds);
        for (const auto& [program, r] : {std::pair{"Duolite", lite}, std::pair{"Duovue", vue}})
            std::printf("%-8s %-8s %8.1f %12.3f %14.3f %10.3f %12.0f\n", name.c_str(), program,
                        r.fps, r.medianMs, r.cpuPerFrameMs, r.cpuPerSecond, r.startupMs);
        std::printf(
            "%-8s ratio Duovue/Duolite: draw+swap %.2fx, cpu per frame %.2fx, start-up "
            "%.2fx\n",
            name.c_str(), vue.medianMs / lite.medianMs, vue.cpuPerFrameMs / lite.cpuPerFrameMs,
            vue.startupMs / lite.startupMs);
    }
    return 0;
}
