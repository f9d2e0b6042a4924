// A view's draw timer that stops ticking while its engine's picture cannot change: it ticks
// at the engine's pace while something moves, and otherwise keeps only a slow watch (for a
// movie frame that came of its own accord later than the engine waited for it). Whatever may
// have changed the picture (an input event, a command, a call from a host) wakes it.
//
// The watch is a whole-second timeout of the toolkit's main loop, which fires together with
// every other such timeout of the process: a page of many resting controls wakes once a second,
// not once for each, and the toolkit's idle work does not run for it.
//
// GUI thread only. The owner binds the timer's events (wxEVT_TIMER with the given id) and asks
// Due on each; after every tick it passes the engine's NextTickIn to AfterTick.
#pragma once

#include <wx/timer.h>

#include <functional>

namespace desktop {

class TickTimer {
  public:
    // The watch's period while resting, in seconds.
    static constexpr unsigned kWatchSeconds = 1;

    // nextTickIn: the engine's NextTickIn, asked by the watch; name: the program's, for the
    // trace lines that tell when the timer rests and ticks again.
    TickTimer(wxEvtHandler* owner, int id, const char* name, std::function<int()> nextTickIn);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    void Start() { Tick(); }
    // Neither ticks nor watches.
    void Stop();
    // After a tick, with the engine's NextTickIn: ticks go on while something moves.
    void AfterTick(int nextTickIn);
    // On a timer event: whether to draw now (a tick left over from before a rest is not).
    bool Due() const { return !resting_; }
    // Something may have changed the picture: ticking starts again if the engine wants a tick.
    void Wake(int nextTickIn);
    bool Resting() const { return resting_; }
    // The ticks' period in milliseconds, 0 while not ticking.
    int Interval() const { return timer_.IsRunning() ? timer_.GetInterval() : 0; }
    bool Watching() const { return watch_ != 0; }

  private:
    static int OnWatch(void* self);
    void Tick();
    void Rest();
    void StopWatch();

    wxTimer timer_;
    const char* name_;
    std::function<int()> nextTickIn_;
    unsigned watch_ = 0;  // the main loop's source id of the watch, 0 for none
    bool resting_ = false;
};

}  // namespace desktop
