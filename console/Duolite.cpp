// Duolite: the console stereo player. GLUT callbacks take no user pointer, so the program's
// state lives in this file.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <png.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "console/ConsoleKeys.h"
#include "console/ConsoleOptions.h"
#include "console/ConsolePace.h"
#include "console/ConsoleTexts.h"
#include "console/ScreenWorkArea.h"
#include "engine/PicturePrefetch.h"
#include "engine/StereoEngine.h"
#include "engine/TickNeed.h"
#include "frontend/x11/ShmPresenter.h"
#include "platform/FrameLog.h"
#include "platform/Trace.h"

namespace {

StereoEngine* engine = nullptr;
ConsoleOptions options;

// The window's first place, where it fits there.
constexpr int kFirstWindowX = 100, kFirstWindowY = 100;
// More than a window manager's frame adds to a window's width or height.
constexpr int kFrameRoom = 64;

// Every size the window is given for the sources fits the work area (ScreenSize), and every
// place keeps the whole window in it.
class GlutWindow : public ConsoleWindow {
  public:
    void EnterFullScreen() override { glutFullScreen(); }
    void Reshape(int width, int height) override {
        asked_ = {width, height};
        glutReshapeWindow(width, height);
    }
    void MoveTo(int x, int y) override {
        const platform::Placement at = Place(asked_, x, y);
        glutPositionWindow(at.x, at.y);
    }
    void Exit() override;
    // What the work area leaves for the window's inside once its frame has its room.
    WindowSize ScreenSize() const override {
        const platform::Area area = ScreenWorkArea();
        if (area.width <= 0 || area.height <= 0) return {0, 0};
        const platform::Extent frame = CurrentWindowFrame();
        return {std::max(1, area.width - frame.width), std::max(1, area.height - frame.height)};
    }
    // Where a window whose inside is `size` goes when asked for x, y: GLUT's sizes are the
    // inside, its places the whole window's.
    static platform::Placement Place(WindowSize size, int x, int y) {
        return platform::FitWindow({size.width, size.height}, CurrentWindowFrame(), x, y,
                                   ScreenWorkArea());
    }

  private:
    WindowSize asked_ = {kFirstWindowWidth, kFirstWindowHeight};
};

GlutWindow window;
ConsoleState state;

// Automation for the demo and the end-to-end tests: DUOLITE_KEYS is typed once the first
// frame is up, and DUOLITE_SNAPSHOT names a PNG that receives the window's picture a few
// frames later, after which the program ends as if Esc had been pressed.
const char* scriptedKeys = nullptr;
const char* snapshotPath = nullptr;
int framesDrawn = 0;
// The size the window was asked to take for the sources, until it has it: a frame composed at
// the first size before that is thrown away at once, and for a large picture it costs as much
// as a real one. A window manager may give another size, so the wait is bounded.
WindowSize awaitedSize = {0, 0};
std::chrono::steady_clock::time_point awaitedSince;
constexpr auto kSizeWait = std::chrono::milliseconds(500);
// Mesa's software renderer takes a window's new size only at a swap, so the first frame
// composed after a size change is drawn at the old size. That frame is composed once more
// after its swap; before the very first frame, when the window shows nothing yet, an empty
// frame is swapped instead, which costs next to nothing where a wasted compose of a large
// picture would not.
bool sizeChanged = false;
bool swappedOnce = false;
WindowSize windowSize = {kFirstWindowWidth, kFirstWindowHeight};  // as last made or reshaped
// Where the engine's processor frames go, when it composes on the processor.
std::unique_ptr<ShmPresenter> presenter;
// Frame timings for the benchmarks, when DUOLITE_FRAME_LOG names a file.
std::unique_ptr<platform::FrameLog> frameLog;

// A session's end (SIGTERM), Ctrl+C (SIGINT) or a closed terminal (SIGHUP), as the signal's
// number: the handler only sets it, and the next tick ends the program as Esc does.
volatile std::sig_atomic_t endSignal = 0;

void OnEndSignal(int number) {
    endSignal = number;
}

void CatchEndSignals() {
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

// The engine's GL objects go while the window and its context are still there: every way
// out of the program that has a window comes through here first (a window the user closes
// through GLUT's close callback), because by the time the exit handlers run GLUT may have
// taken the context away.
void ReleaseEngineGL() {
    if (engine != nullptr) {
        engine->SetCpuPresenter(nullptr);
        engine->ReleaseGL();
    }
    presenter.reset();  // while the display is still open
}

[[noreturn]] void Quit(int status) {
    ReleaseEngineGL();
    std::exit(status);
}

void GlutWindow::Exit() {
    Quit(0);
}

void ExitRoutine() {
    frameLog.reset();
    delete engine;
    engine = nullptr;
}

// The picture of a frame composed on the GL is read from its back buffer, that of one the
// processor composed from the window, as the server shows it.
bool WriteSnapshot(const char* path) {
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    std::string pixels;
    int stride = -width * 3;  // GL rows come bottom first: a negative stride writes them top first
    unsigned shownWidth = 0, shownHeight = 0;
    if (presenter && engine->PresentedOnCpu()) {
        if (!presenter->ReadWindow(pixels, shownWidth, shownHeight)) return false;
        width = int(shownWidth);
        height = int(shownHeight);
        stride = width * 3;
    } else {
        pixels.assign(std::size_t(width) * height * 3, '\0');
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, path, 0, pixels.data(), stride, nullptr);
    png_image_free(&image);
    return ok;
}

// What the engine has to tell, on standard error as a failed open is told. `errorLines` false
// leaves only the trace: the opens of the command line print their own lines.
void TellEvents(bool errorLines) {
    // With the trace off, the reason the trace would have given is told in words.
    const bool sayWhy = !platform::TraceEnabled();
    EngineEvent event;
    while (engine->PollEvent(event))
        ReportEngineEvent(errorLines ? stderr : nullptr, event, options.leftName.c_str(),
                          options.rightName.c_str(), sayWhy);
}

// The loop's pace (ConsolePace.h). A one-shot timer cannot be taken back: each carries the
// number it was armed with, and one that a later arming replaced does nothing when it fires.
console::PaceKind pace = console::PaceKind::Free;
int armedTimer = 0;  // the number of the timer that counts; 0 for none
std::chrono::steady_clock::time_point armedDue;

void Display();

void OnPaceTimer(int number) {
    if (number != armedTimer) return;
    armedTimer = 0;
    if (endSignal != 0) Quit(0);
    if (pace == console::PaceKind::Resting && engine->NextTickIn() == ticks::kNone) {
        armedDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(console::kWatchMs);
        static int numbers = 0;
        armedTimer = ++numbers > 0 ? numbers : (numbers = 1);
        glutTimerFunc(console::kWatchMs, OnPaceTimer, armedTimer);
        return;
    }
    Display();
}

void ArmPaceTimer(int ms) {
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (armedTimer != 0 && armedDue <= due) return;  // one that comes sooner is armed already
    static int numbers = 0;
    armedTimer = ++numbers > 0 ? numbers : (numbers = 1);
    armedDue = due;
    glutTimerFunc(static_cast<unsigned>(ms), OnPaceTimer, armedTimer);
}

// After a tick or an event: how the next tick comes.
void Schedule() {
    const console::Pace next = console::ChoosePace(
        engine->IsPlaying(0) || engine->IsPlaying(1), engine->NextTickIn(),
        snapshotPath != nullptr || scriptedKeys != nullptr || awaitedSize.width > 0);
    const bool free = next.kind == console::PaceKind::Free;
    if (free != (pace == console::PaceKind::Free)) glutIdleFunc(free ? Display : nullptr);
    if ((next.kind == console::PaceKind::Resting) != (pace == console::PaceKind::Resting))
        platform::Trace(next.kind == console::PaceKind::Resting ? "Duolite: the loop rests"
                                                                : "Duolite: the loop ticks again");
    pace = next.kind;
    if (free)
        armedTimer = 0;
    else
        ArmPaceTimer(next.ms);
}

// One tick. A picture that did not change is neither composed nor swapped, so a still
// picture costs next to nothing once shown; the engine's wait for movie frames paces the loop
// while a movie plays, and the loop rests while nothing can change. False while the window
// has yet to take its size: the loop then goes on as it is.
bool Tick();

void Display() {
    if (Tick()) Schedule();
}

bool Tick() {
    if (endSignal != 0) Quit(0);
    if (awaitedSize.width > 0) {
        if (std::chrono::steady_clock::now() - awaitedSince < kSizeWait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return false;
        }
        awaitedSize = {0, 0};
    }
    if (frameLog) frameLog->FrameBegins();
    // The snapshot reads the back buffer, which a skipped frame leaves as the last swap did.
    if (snapshotPath != nullptr && framesDrawn == 7) engine->Invalidate();
    if (!swappedOnce && sizeChanged) {
        glClear(GL_COLOR_BUFFER_BIT);
        glutSwapBuffers();
        sizeChanged = false;
    }
    const bool composed = engine->DrawFrame();
    TellEvents(true);
    ++framesDrawn;
    if (scriptedKeys != nullptr && framesDrawn == 1) {
        for (const char* k = scriptedKeys; *k; ++k)
            HandleKey(state, static_cast<unsigned char>(*k));
        scriptedKeys = nullptr;
    }
    if (snapshotPath != nullptr && framesDrawn == 8) {
        if (WriteSnapshot(snapshotPath)) {
            std::printf("Screenshot written to %s (%i x %i)\n", snapshotPath,
                        glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
            Quit(0);
        }
        std::fprintf(stderr, "ERROR: Can't write the screenshot %s.\n", snapshotPath);
        Quit(1);
    }
    if (!composed) return true;
    // A frame the processor composed is in the window already: there is no back buffer to swap.
    const bool onCpu = engine->PresentedOnCpu();
    if (!onCpu) glutSwapBuffers();
    swappedOnce = true;
    if (sizeChanged && !onCpu) {
        sizeChanged = false;
        engine->Invalidate();
    }
    if (frameLog) frameLog->FrameEnds();
    return true;
}

// The window system asks for the picture again (an expose): it is composed whatever changed.
void Expose() {
    engine->Invalidate();
    Display();
}

// Where the window's pixels are on the screen, for the interleaves that keep to the screen's
// rows and columns: the toolkit asks the server for the window's place on the root, whatever
// frame the window manager put round it.
void TellScreenOrigin() {
    engine->SetScreenOrigin(glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y));
}

// A move to the other parity builds the pattern again, and the next tick composes it.
void Moved(int, int) {
    TellScreenOrigin();
    Schedule();
}

// Every event may change the picture or start something moving: the loop's pace is chosen
// again after it (a resting loop ticks again).
void Reshape(int width, int height) {
    TellScreenOrigin();
    if (width != windowSize.width || height != windowSize.height) sizeChanged = true;
    windowSize = {width, height};
    engine->Resize(width, height);
    if (width == awaitedSize.width && height == awaitedSize.height) awaitedSize = {0, 0};
    Schedule();
}

void Mouse(int, int buttonState, int x, int y) {
    if (buttonState == GLUT_UP) engine->MouseUp(x, y);
    Schedule();
}

void Motion(int x, int y) {
    engine->MouseMove(x, y, true);
    Schedule();
}
void PassiveMotion(int x, int y) {
    engine->MouseMove(x, y, false);
    Schedule();
}
void Keyboard(unsigned char key, int, int) {
    HandleKey(state, key);
    Schedule();
}
void Special(int key, int, int) {
    HandleSpecialKey(state, key);
    Schedule();
}

}  // namespace

int main(int argc, char** argv) {
    std::atexit(ExitRoutine);
    options = ParseArguments(argc, argv);
    if (options.help || options.version) {
        if (options.help) PrintHelp(stdout);
        if (options.version) PrintVersion(stdout);
        return 0;
    }
    if (options.leftName == "none") {
        std::fputs(kUsageText, stderr);
        return 0;
    }
    // Caught from here on; one that comes while the sources open ends the first tick.
    CatchEndSignals();
    scriptedKeys = std::getenv("DUOLITE_KEYS");
    snapshotPath = std::getenv("DUOLITE_SNAPSHOT");
    frameLog = platform::FrameLog::FromEnvironment("DUOLITE_FRAME_LOG");

    // The picture decodes, and the overlay's fonts are rasterised, while the GL driver loads
    // and the window comes up.
    PrefetchPicture(options.leftName.c_str());
    engine = new StereoEngine();
    engine->PrepareFonts();
    glutInit(&argc, argv);
    unsigned mode = GLUT_DOUBLE | GLUT_RGBA | GLUT_STENCIL;
    if (options.quadBuffer) mode |= GLUT_STEREO;
    glutInitDisplayMode(mode);
    if (options.quadBuffer && !glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) {
        // The toolkit would stop the process with an internal error; say what is wrong.
        std::fputs(
            "ERROR: -q needs a quad-buffered stereo display mode, and this display has none.\n",
            stderr);
        return 1;
    }
    // A picture decoded by now, or whose header says its size, gives the first window its
    // size: no resize, and no frame at another size. Where a window manager frames windows,
    // not one that would fill the work area, though: the frame is known only once the window
    // exists, and a window sized without it would reach past the work area. Should the
    // sources come to another size, the window follows below.
    unsigned pictureWidth = 0, pictureHeight = 0;
    if (!options.fullScreen && PrefetchedFlatPictureSize(pictureWidth, pictureHeight)) {
        const WindowSize screen = window.ScreenSize();
        if ((int(pictureWidth) + kFrameRoom <= screen.width &&
             int(pictureHeight) + kFrameRoom <= screen.height) ||
            !WindowManagerRuns())
            windowSize = SizeWithinScreen(pictureWidth, pictureHeight, screen);
    }
    glutInitWindowSize(windowSize.width, windowSize.height);
    const platform::Placement first = GlutWindow::Place(windowSize, kFirstWindowX, kFirstWindowY);
    glutInitWindowPosition(first.x, first.y);
    glutCreateWindow("Duolite");

    if (options.quadBuffer) {
        GLboolean stereo = GL_FALSE;
        glGetBooleanv(GL_STEREO, &stereo);
        engine->SetQuadBufferAvailable(stereo == GL_TRUE);
    }
    engine->InitGL();
    // Where InitGL chose the processor compositor (DUOVUE_COMPOSITOR=gl|cpu|auto, auto by the
    // renderer), its frames go to the window through the X server, past the GL.
    if (engine->GetCompositorKind() == CompositorKind::Cpu) {
        presenter = std::make_unique<ShmPresenter>();
        engine->SetCpuPresenter(presenter.get());
    }
    engine->SetComposeOnlyChanges(true);
    TellScreenOrigin();
    state.engine = engine;
    state.window = &window;
    state.fullScreen = options.fullScreen;

    // With the trace off, the reason the trace would have given is told in words.
    const bool sayWhy = !platform::TraceEnabled();
    if (!engine->OpenSource(0, options.leftName.c_str(), true)) {
        PrintLeftError(stderr, options.leftName.c_str());
        if (sayWhy) PrintFailureReason(stderr, engine->GetOpenFailure(0));
        // Nothing is shown, so a script must not take it for success.
        Quit(1);
    }
    if (!engine->OpenSource(1, options.rightName.c_str(), true)) {
        PrintRightError(stderr, options.rightName.c_str());
        if (sayWhy) PrintFailureReason(stderr, engine->GetOpenFailure(1));
    }
    TellEvents(false);

    const WindowSize size = SourceWindowSize(*engine, window.ScreenSize());
    if (options.fullScreen) {
        glutFullScreen();
    } else {
        if (size.width != windowSize.width || size.height != windowSize.height) {
            window.Reshape(size.width, size.height);
            const platform::Placement at = GlutWindow::Place(size, first.x, first.y);
            if (at.x != first.x || at.y != first.y) glutPositionWindow(at.x, at.y);
            awaitedSize = size;
            awaitedSince = std::chrono::steady_clock::now();
        }
    }

    PrintSourcesAndKeys(stdout, options.leftName.c_str(), options.rightName.c_str());
    std::fflush(stdout);

    glutCloseFunc(ReleaseEngineGL);
    glutDisplayFunc(Expose);
    glutIdleFunc(Display);
    glutReshapeFunc(Reshape);
    glutPositionFunc(Moved);
    glutMouseFunc(Mouse);
    glutMotionFunc(Motion);
    glutPassiveMotionFunc(PassiveMotion);
    glutKeyboardFunc(Keyboard);
    glutSpecialFunc(Special);
    glutMainLoop();
    return 0;
}
