// Duolite's keys: one table drives both the key help and the dispatch.
#pragma once

class StereoEngine;

struct WindowSize {
    int width, height;
};

// What a key may do to the window around the engine.
class ConsoleWindow {
  public:
    virtual ~ConsoleWindow() = default;
    virtual void EnterFullScreen() = 0;
    virtual void Reshape(int width, int height) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void Exit() = 0;
    // The screen the window is on; 0 x 0 when unknown.
    virtual WindowSize ScreenSize() const { return {0, 0}; }
};

// The size Duolite's window is made with, before any source is open.
constexpr int kFirstWindowWidth = 640, kFirstWindowHeight = 480;

// The window size for the open sources: the engine's client size, or the first size when the
// sources give none (sound only, a pair one pixel wide). The X server refuses a window of no
// width or height, and that ends the program. A picture larger than the screen gets a window
// that fits it, in the picture's proportions: a window beyond the screen shows only a part of
// the picture, and composes every pixel of the rest for nothing.
WindowSize SourceWindowSize(const StereoEngine& engine, WindowSize screen = {0, 0});
// The same rule for a client size of width x height.
WindowSize SizeWithinScreen(unsigned width, unsigned height, WindowSize screen);

// `size` scaled down to fit within `limit`, proportions kept, at least 1 x 1; unchanged when
// it fits or when the limit is 0 x 0.
WindowSize FitWithin(WindowSize size, WindowSize limit);

struct ConsoleState {
    StereoEngine* engine = nullptr;
    ConsoleWindow* window = nullptr;
    bool fullScreen = false;
};

struct ConsoleKey {
    const char* shown;  // as the key help shows it
    const char* text;
    int code;      // character code, or the special key's code
    bool special;  // a special (function) key
    void (*action)(ConsoleState& state);
};

extern const ConsoleKey kConsoleKeys[];
extern const int kConsoleKeyCount;

// The keyboard callback: the code is taken modulo 256 and compared exactly. False when the
// key does nothing.
bool HandleKey(ConsoleState& state, int key);
// The special-key callback: only F1 acts.
bool HandleSpecialKey(ConsoleState& state, int key);
