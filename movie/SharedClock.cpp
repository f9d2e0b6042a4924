#include "movie/SharedClock.h"

#include <mutex>

namespace {

// Long enough for a second movie's state change to follow the first one's, short enough
// that nobody notices the wait before the first frame.
constexpr GstClockTime kStartLead = 40 * GST_MSECOND;
// A shared instant closer than this is taken as gone: the caller could not make it in time.
constexpr GstClockTime kLatestJoin = 5 * GST_MSECOND;

std::mutex instantMutex;
GstClockTime pendingInstant = 0;

}  // namespace

GstClock* ObtainSharedClock() {
    return gst_system_clock_obtain();
}

GstClockTime NextStartInstant() {
    GstClock* clock = ObtainSharedClock();
    GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    std::lock_guard lock(instantMutex);
    if (pendingInstant != 0 && now + kLatestJoin < pendingInstant) return pendingInstant;
    pendingInstant = now + kStartLead;
    return pendingInstant;
}
