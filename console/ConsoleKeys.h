// Duolite's keys: one table drives both the key help and the dispatch.
#pragma once

class StereoEngine;

// What a key may do to the window around the engine.
class ConsoleWindow {
  public:
    virtual ~ConsoleWindow() = default;
    virtual void EnterFullScreen() = 0;
    virtual void Reshape(int width, int height) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void Exit() = 0;
};

// The size Duolite's window is made with, before any source is open.
constexpr int kFirstWindowWidth = 640, kFirstWindowHeight = 480;

// The window size for the open sources: the engine's client size, or the first size when the
// sources give none (sound only, a pair one pixel wide). The X server refuses a window of no
// width or height, and that ends the program.
struct WindowSize {
    int width, height;
};
WindowSize SourceWindowSize(const StereoEngine& engine);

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
