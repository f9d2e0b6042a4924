// What a GStreamer error posted while a movie plays means to the user. A file that built can
// still fail later: its data cannot be read any more, a stream appears that no decoder
// takes, or a stream stops that the pipeline needs.
#pragma once

#include <gst/gst.h>

#include "engine/SourceFailure.h"

SourceFailure ClassifyPlaybackError(const GError* error);
