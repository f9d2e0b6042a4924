// Two controls on one duvuhost page, each playing the same movie, against Duolite playing it
// in the same run: the cost of a frame (draw and swap, median) of each control and of
// Duolite, and the time from starting each program to its first frame.
//
// Usage: bench_control_page [seconds per run, default 4]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/FrameLog.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"

namespace {

using namespace std::chrono;

using Figures = platform::FrameLogSummary;
constexpr auto ReadLog = &platform::ReadFrameLog;

long long NowUnixMs() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Works on the calling process's own environment, which forked children and std::system commands
// inherit. Measure calls it in the child, and main calls it before registering the control, so
// both see the same three folders under `dir`.
void SetUser(const testsupport::TempDir& dir) {
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
}

// Runs the program until its logs have `seconds` of steady running; the figures of each log.
std::vector<Figures> Measure(const std::vector<std::string>& argv, const std::string& variable,
                             const std::string& value, const std::vector<std::string>& logs,
                             const testsupport::TempDir& dir, double seconds, long long& started) {
    // A log left from an earlier run would make allStarted true before this program had drawn.
    for (const std::string& log : logs) std::remove(log.c_str());
    // The child inherits unflushed stdout text, and its freopen would write that text out a second
    // time.
    std::fflush(stdout);
    // Taken before the fork, so the first-frame time includes process creation and loading. It is
    // wall-clock time because the log's firstFrameUnixMs is subtracted from it.
    started = NowUnixMs();
    pid_t pid = fork();
    if (pid == 0) {
        setenv(variable.c_str(), value.c_str(), 1);
        SetUser(dir);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        // execv wants a null-terminated array of mutable pointers. These point into the strings of
        // `argv`, which stay alive until the new program replaces the process.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit leaves without running the exit handlers copied
        // from the parent.
        _exit(127);
    }
    auto allStarted = [&] {
        for (const std::string& log : logs)
            if (ReadLog(log).frames < 1) return false;
        return true;
    };
    // Polls for at most 400 x 50 ms = 20 s, plus the time spent reading logs, then goes on even if
    // a log still has no frame.
    for (int i = 0; i < 400 && !allStarted(); ++i) std::this_thread::sleep_for(50ms);
    // With the default of 4 this sleeps 5 s, counted from when the slowest log has its first
    // frame.
    std::this_thread::sleep_for(duration<double>(seconds + 1.0));
    std::vector<Figures> figures;
    // Read while the program still runs; the figures keep the order of `logs`, which main relies
    // on when it numbers the controls.
    for (const std::string& log : logs) figures.push_back(ReadLog(log));
    kill(pid, SIGTERM);
    // Waiting for the end keeps this program from overlapping the next one measured.
    waitpid(pid, nullptr, 0);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    if (!testsupport::EnsureDisplay()) {
        std::fprintf(stderr, "bench_control_page: no display\n");
        return 1;
    }
    testsupport::TempDir dir;
    const std::string movie = dir.File("bench.mkv");
    // 600 frames at 30 per second make a 20 s movie, longer than the default run.
    const std::string make =
        "gst-launch-1.0 -q videotestsrc num-buffers=600 pattern=ball ! "
        "video/x-raw,width=960,height=540,framerate=30/1 ! videoconvert ! vp8enc deadline=1 ! "
        "matroskamux ! filesink location='" +
        movie + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "bench_control_page: cannot make the movie\n");
        return 1;
    }
    // Must come before the registration command, which inherits these folders.
    SetUser(dir);
    const std::string reg = std::string(DUVUREG_PATH) + " " + DUVUCTRL_PATH + " >/dev/null";
    if (std::system(reg.c_str()) != 0) return 1;
    const std::string page = dir.File("page.html");
    std::string html = "<html><body>";
    for (const char* id : {"one", "two"})
        html += std::string("<object id=") + id +
                " classid='progid:DUOVUE.DuovueCtrl.1' width=480 height=270>"
                "<param name=LeftFileName value='" +
                movie + "'></object>";
    testsupport::WriteBytes(page, html + "</body></html>");

    long long liteStart = 0, pageStart = 0;
    // The control log is a base name: the page's two logs are read from it with .1 and .2 added.
    const std::string liteLog = dir.File("lite.txt"), controlLog = dir.File("control");
    const Figures lite = Measure({DUOLITE_PATH, movie}, "DUOLITE_FRAME_LOG", liteLog, {liteLog},
                                 dir, seconds, liteStart)[0];
    const std::vector<Figures> controls =
        Measure({DUVUHOST_PATH, page}, "DUVUCTRL_FRAME_LOG", controlLog,
                {controlLog + ".1", controlLog + ".2"}, dir, seconds, pageStart);
    std::printf("%-10s %10s %14s %14s\n", "program", "frames", "draw+swap ms", "first frame ms");
    std::printf("%-10s %10ld %14.3f %14lld\n", "Duolite", lite.frames, lite.medianMs,
                lite.firstFrameUnixMs - liteStart);
    for (std::size_t i = 0; i < controls.size(); ++i)
        std::printf("control %zu  %10ld %14.3f %14lld\n", i + 1, controls[i].frames,
                    controls[i].medianMs, controls[i].firstFrameUnixMs - pageStart);
    for (std::size_t i = 0; i < controls.size(); ++i)
        std::printf("ratio control %zu/Duolite: draw+swap %.2fx\n", i + 1,
                    controls[i].medianMs / lite.medianMs);
    return 0;
}
