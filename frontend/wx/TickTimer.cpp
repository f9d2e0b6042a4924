/*
 * Moves a view between two wake-up sources: a wxTimer while ticking and a GLib timeout while
 * resting. Tick and Rest each stop one source and make sure the other runs, and resting_ tells
 * which state holds.
 */
#include "frontend/wx/TickTimer.h"

#include <glib.h>

#include <utility>

#include "engine/TickNeed.h"
#include "platform/Trace.h"

namespace desktop {

TickTimer::TickTimer(wxEvtHandler* owner, int id, const char* name, std::function<int()> nextTickIn)
    : timer_(owner, id), name_(name), nextTickIn_(std::move(nextTickIn)) {}

TickTimer::~TickTimer() {
    Stop();
}

void TickTimer::Stop() {
    timer_.Stop();
    StopWatch();
    // Makes Due false for a tick event still queued, and lets a later Wake start the ticks again.
    resting_ = true;
}

void TickTimer::AfterTick(int nextTickIn) {
    if (nextTickIn == ticks::kNone)
        Rest();
    else
        Tick();
}

void TickTimer::Wake(int nextTickIn) {
    if (resting_ && nextTickIn != ticks::kNone) Tick();
}

int TickTimer::OnWatch(void* self) {
    auto* timer = static_cast<TickTimer*>(self);
    if (timer->nextTickIn_() == ticks::kNone) return G_SOURCE_CONTINUE;
    // Must precede Tick, whose StopWatch would otherwise remove the very source being dispatched.
    timer->watch_ = 0;  // the source ends with this return
    timer->Tick();
    return G_SOURCE_REMOVE;
}

void TickTimer::Tick() {
    if (resting_) platform::Trace("%s: the draw timer ticks again", name_);
    resting_ = false;
    StopWatch();
    // Starting a running wxTimer restarts its period, so one already at the right interval is left
    // alone.
    if (!timer_.IsRunning() || timer_.GetInterval() != ticks::kIntervalMs)
        timer_.Start(ticks::kIntervalMs);
}

void TickTimer::Rest() {
    if (!resting_) platform::Trace("%s: the draw timer rests", name_);
    resting_ = true;
    timer_.Stop();
    if (watch_ == 0) watch_ = g_timeout_add_seconds(kWatchSeconds, &TickTimer::OnWatch, this);
}

void TickTimer::StopWatch() {
    if (watch_ != 0) g_source_remove(watch_);
    watch_ = 0;
}

}  // namespace desktop
