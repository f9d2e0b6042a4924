// How the console's loop is driven after each tick: without pause while a movie plays (the
// engine's wait for the movie's next frame paces it), on a one-shot timer while something
// else moves, or resting on a slow watch while the picture cannot change. The toolkit's
// redisplay request may not be made from a streaming thread, so a playing movie keeps the
// loop running instead of waking it.
#pragma once

namespace console {

enum class PaceKind {
    Free,     // the idle callback runs the next tick at once
    Timed,    // a timer runs the next tick after `ms`
    Resting,  // a watch after `ms` asks the engine again and looks for an end signal
};

struct Pace {
    PaceKind kind;
    int ms;
};

// The watch's period while resting: one wake-up a second for a still picture, and the
// longest an end signal waits to be seen.
constexpr int kWatchMs = 1000;

// moviePlaying: a movie of either slot runs; nextTickIn: the engine's NextTickIn; scripted:
// the first frames must come whatever the engine says (a script's keys or screenshot, the
// window's awaited size).
Pace ChoosePace(bool moviePlaying, int nextTickIn, bool scripted);

}  // namespace console
