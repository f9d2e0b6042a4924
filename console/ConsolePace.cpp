/*
 * Picks the loop's next pace; the first rule that matches wins.
 */
#include "console/ConsolePace.h"

#include "engine/TickNeed.h"

namespace console {

Pace ChoosePace(bool moviePlaying, int nextTickIn, bool scripted) {
    if (moviePlaying || scripted) return {PaceKind::Free, 0};
    if (nextTickIn == ticks::kNone) return {PaceKind::Resting, kWatchMs};
    // An overdue tick, say -5, gets a delay of 0.
    return {PaceKind::Timed, nextTickIn < 0 ? 0 : nextTickIn};
}

}  // namespace console
