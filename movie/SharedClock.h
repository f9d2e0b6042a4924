// One clock for every movie pipeline in the process, and the instant at which the next movie
// starts. Two movies started together therefore run on the same clock from the same base
// time, which keeps a separated pair in step between seeks.
#pragma once

#include <gst/gst.h>

// The process's system clock (one reference for the caller).
GstClock* ObtainSharedClock();

// A start instant a little ahead of now. Movies that ask within that lead share the instant,
// so the two eyes of one Play start at the same moment.
GstClockTime NextStartInstant();
