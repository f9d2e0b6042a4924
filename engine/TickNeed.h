// Whether the picture can change without a call from the front end, and how soon: what lets
// a front end stop its repeating timer while nothing moves. Plain arithmetic over what the
// engine knows; the engine gathers the inputs (StereoEngine::NextTickIn).
#pragma once

#include <cstdint>

namespace ticks {

// A tick is wanted at once: something changed that the next tick composes.
constexpr int kNow = 0;
// The pace of a front end's ticks while something moves (a movie, a fade).
constexpr int kIntervalMs = 10;
// Nothing can change the picture until the front end calls the engine again (an input
// event, a command, a setting) or a movie's streaming thread offers a frame.
constexpr int kNone = -1;
// After a call that makes a movie send a frame of its own accord (a seek, a stop, an open),
// ticks go on for this long, or until the frame came: a paused movie's frame arrives on its
// streaming thread, which no front end's loop hears.
constexpr std::uint32_t kAwaitFrameMs = 1000;

struct TickInputs {
    bool pictureChanged = false;  // the next tick would compose a different picture
    bool framePending = false;    // a movie frame waits for its upload
    bool moviePlaying = false;    // a movie runs: its frames and position move on
    bool fading = false;          // the fade to a newly opened source runs
    bool controlFading = false;   // the play control fades in or out
    // Milliseconds left of the wait for a movie's own frame after a call (0: none).
    std::uint32_t awaitingFrameMs = 0;
    // Milliseconds until the statistics panel's frame-rate window closes with a rate other
    // than the one shown; negative when no window will change what is shown.
    std::int64_t rateWindowMs = -1;
};

// Milliseconds until the next tick is wanted: kNow, kIntervalMs while something moves, the
// time to the next due change, or kNone.
int NextTickIn(const TickInputs& in);

}  // namespace ticks
