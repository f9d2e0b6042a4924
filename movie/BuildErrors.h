// Which step of building a movie pipeline a GStreamer error stands for, and the kind of error
// it is reported as. The step decides the diagnostic line; the kind fills its hr field.
#pragma once

#include <gst/gst.h>

#include "engine/SourceFailure.h"
#include "movie/MovieError.h"

enum class BuildStep {
    SourceFilter,  // the file cannot be opened, or no demuxer knows its contents
    Render,        // the streams cannot be brought to the renderers
};

struct BuildFailure {
    BuildStep step;
    MovieError error;
    SourceFailure reason;  // what the user is told
};

BuildFailure ClassifyBuildError(const GError* error);
