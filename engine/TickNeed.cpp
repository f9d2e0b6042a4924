/*
 * Tests the inputs from most to least urgent; the first that holds decides the wait.
 */
#include "engine/TickNeed.h"

#include <algorithm>

namespace ticks {

int NextTickIn(const TickInputs& in) {
    if (in.pictureChanged || in.framePending) return kNow;
    if (in.moviePlaying || in.fading || in.controlFading || in.awaitingFrameMs > 0)
        return kIntervalMs;
    // Capped at 2^30 before narrowing, so a long 64-bit wait cannot turn negative and read as
    // kNone.
    if (in.rateWindowMs >= 0)
        return static_cast<int>(std::min<std::int64_t>(in.rateWindowMs, 1 << 30));
    return kNone;
}

}  // namespace ticks
