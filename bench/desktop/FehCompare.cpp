// Still pictures from start to the first correctly sized frame: Duolite and Duovue against
// feh on the same generated photo-like JPEGs of 2, 24 and 48 megapixels, in alternating
// rounds, with the ratios to feh. Every program is watched the same way from outside: the
// time from its start until the screen shows the whole picture fitted into the window it
// finally has (sampled at a grid of points and compared with the picture's known colours).
// feh is a program to compare against and nothing more (scripts/setup installs it).
//
// Usage: feh_compare [rounds, default 5] [sizes, default "2 24 48"]
// FEH_COMPARE_PICTURES=<folder> keeps the generated pictures there; DUOLITE and DUOVUE name
// other builds of the programs to time in their place, and DUOLITE_BEFORE an earlier build of
// Duolite to time beside them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine/PictureBench.h"
#include "platform/FrameLog.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"

namespace {

using namespace std::chrono;

struct Program {
    const char* name;
    std::vector<std::string> arguments;  // the picture's path is appended
    const char* frameLog;                // its frame-log variable, or null
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The picture fitted into the rectangle with its proportions, centred.
Rect Fitted(const Rect& area, int width, int height) {
    const double scale = std::min(double(area.width) / width, double(area.height) / height);
    Rect r;
    r.width = int(std::lround(width * scale));
    r.height = int(std::lround(height * scale));
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

// Where a window lies on the screen, if it is viewable.
bool ScreenRect(Display* display, Window window, Rect& rect) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return false;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y,
                          &child);
    rect.width = a.width;
    rect.height = a.height;
    return true;
}

// The largest viewable window at or below `window`: the picture's own area (a toolkit's
// frame keeps it in a child window).
bool PictureArea(Display* display, Window window, Rect& best) {
    Rect own;
    if (!ScreenRect(display, window, own)) return false;
    best = own;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Rect r;
            if (PictureArea(display, children[i], r) &&
                (r.width * r.height > best.width * best.height / 3 || best.width == 0) &&
                r.width * r.height < best.width * best.height)
                best = r;
        }
        if (children) XFree(children);
    }
    return true;
}

// Does the screen show the picture (picturebench::Photo of width x height) fitted into the
// area? Red and green run smoothly from 0 to 255 across and down the picture, so a grid of
// points tells a whole, rightly placed and proportioned picture from a part of one, a stale
// frame of another size or an empty window.
bool ShowsPicture(Display* display, const Rect& area, int width, int height) {
    // Correctly sized: the whole window fits the screen, though it may lie partly past its edge.
    if (area.width < 16 || area.height < 16 || area.width > DisplayWidth(display, 0) ||
        area.height > DisplayHeight(display, 0))
        return false;
    const Rect p = Fitted(area, width, height);
    constexpr int kGrid = 5, kTolerance = 28;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            const double u = 0.1 + 0.8 * i / (kGrid - 1), v = 0.1 + 0.8 * j / (kGrid - 1);
            const int x = p.x + int(u * (p.width - 1)), y = p.y + int(v * (p.height - 1));
            // Without a window manager a window may reach past the screen's edge.
            if (x < 0 || y < 0 || x >= DisplayWidth(display, 0) || y >= DisplayHeight(display, 0))
                continue;
            XImage* image =
                XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image) return false;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF);
            if (std::abs(r - int(u * 255)) > kTolerance || std::abs(g - int(v * 255)) > kTolerance)
                return false;
        }
    return true;
}

struct Result {
    double ms = -1;     // start to the picture seen on the screen; -1: never
    double logMs = -1;  // start to the first swap the program logged itself
    Rect window;        // the area that showed it
};

// A window that goes away while it is looked at is no fault of the bench.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

long long NowUnixMs() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Result Measure(Display* display, const Program& program, const std::string& picture, int width,
               int height, const testsupport::TempDir& dir) {
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);  // events of earlier runs are dropped
    const std::string log = dir.File("frames.txt");
    std::remove(log.c_str());
    std::vector<std::string> args = program.arguments;
    args.push_back(picture);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const long long startedUnix = NowUnixMs();
    const auto started = steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (program.frameLog) setenv(program.frameLog, log.c_str(), 1);
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        // As a user's second start finds it: the GL driver's compiled shaders kept from the
        // first (the test display script turns the cache off).
        setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Result result;
    std::vector<Window> mapped;
    while (steady_clock::now() - started < 20s) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && e.xmap.event == root) mapped.push_back(e.xmap.window);
        }
        for (Window w : mapped) {
            Rect area;
            if (PictureArea(display, w, area) && ShowsPicture(display, area, width, height)) {
                result.ms = duration<double, std::milli>(steady_clock::now() - started).count();
                result.window = area;
                break;
            }
        }
        if (result.ms >= 0) break;
        std::this_thread::sleep_for(1ms);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    const platform::FrameLogSummary figures = platform::ReadFrameLog(log);
    if (program.frameLog && figures.firstFrameUnixMs > 0)
        result.logMs = double(figures.firstFrameUnixMs - startedUnix);
    return result;
}

const char* Or(const char* given, const char* otherwise) {
    return given != nullptr && *given ? given : otherwise;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    return picturebench::Median(std::move(v));
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<int> megapixels;
    std::istringstream sizes(argc > 2 ? argv[2] : "2 24 48");
    for (int m; sizes >> m;) megapixels.push_back(m);
    if (std::system("command -v feh >/dev/null") != 0) {
        std::fprintf(stderr, "feh_compare: feh is not installed (scripts/setup)\n");
        return 1;
    }
    if (!testsupport::EnsureDisplay()) {
        std::fprintf(stderr, "feh_compare: no display\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSetErrorHandler(IgnoreErrors);
    testsupport::TempDir dir;
    // The pictures may be kept in a folder of one's own, to time the programs by hand.
    const char* kept = std::getenv("FEH_COMPARE_PICTURES");
    // feh shows the whole picture scaled down into a window no larger than the screen, as our
    // programs do, and reads no settings of the user's.
    std::vector<Program> programs = {
        {"feh", {"feh", "--no-fehbg", "--scale-down", "--no-menus"}, nullptr},
        {"Duolite", {Or(std::getenv("DUOLITE"), DUOLITE_PATH)}, "DUOLITE_FRAME_LOG"},
        {"Duovue", {Or(std::getenv("DUOVUE"), DUOVUE_PATH)}, "DUOVUE_FRAME_LOG"},
    };
    if (const char* before = std::getenv("DUOLITE_BEFORE"); before != nullptr && *before)
        programs.push_back({"before", {before}, "DUOLITE_FRAME_LOG"});
    std::printf(
        "%d rounds; each time is the median, from start to the picture on the screen "
        "(in brackets: to the program's own first swap)\n",
        rounds);
    std::printf("%-6s %-9s %-8s %8s %8s %7s %10s\n", "size", "picture", "program", "ms", "(swap)",
                "to feh", "window");
    for (int mp : megapixels) {
        // 16:9 at 2 MP as a screen shot is, 3:2 above as a camera's.
        const int width = mp <= 2 ? 1920 : int(std::lround(std::sqrt(mp * 1e6 * 1.5)));
        const int height = mp <= 2 ? 1080 : width * 2 / 3;
        const std::string picture =
            (kept ? std::string(kept) : dir.path().string()) + "/" + std::to_string(mp) + "MP.jpg";
        if (!testsupport::SavePicture(picturebench::Photo(width, height), picture)) {
            std::fprintf(stderr, "feh_compare: cannot write %s\n", picture.c_str());
            return 1;
        }
        std::vector<std::vector<double>> times(programs.size()), logged(programs.size());
        std::vector<Rect> windows(programs.size());
        std::vector<int> misses(programs.size(), 0);
        // One run each first, not counted: the file in the page cache, the shaders compiled.
        for (const Program& program : programs)
            Measure(display, program, picture, width, height, dir);
        for (int round = 0; round < rounds; ++round)
            for (std::size_t k = 0; k < programs.size(); ++k) {
                // Alternating the order, so that no program always runs on a warmer cache.
                const std::size_t p = round % 2 == 0 ? k : programs.size() - 1 - k;
                const Result r = Measure(display, programs[p], picture, width, height, dir);
                if (r.ms < 0) {
                    ++misses[p];
                    continue;
                }
                times[p].push_back(r.ms);
                if (r.logMs >= 0) logged[p].push_back(r.logMs);
                windows[p] = r.window;
            }
        const double feh = Median(times[0]);
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const double t = Median(times[p]), l = Median(logged[p]);
            char window[32], swap[32];
            std::snprintf(window, sizeof window, "%dx%d", windows[p].width, windows[p].height);
            std::snprintf(swap, sizeof swap, l >= 0 ? "(%.0f)" : "", l);
            std::printf("%-6s %-9s %-8s %8.0f %8s %7.2f %10s", (std::to_string(mp) + "MP").c_str(),
                        (std::to_string(width) + "x" + std::to_string(height)).c_str(),
                        programs[p].name, t, swap, feh > 0 && t > 0 ? t / feh : 0.0, window);
            if (misses[p]) std::printf("  (%d runs never showed it)", misses[p]);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
