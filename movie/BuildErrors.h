// Which step of building a movie pipeline a GStreamer error stands for, and the status code
// it is reported with. The step decides the diagnostic line; the code fills its hr field.
#pragma once

#include <gst/gst.h>

#include "engine/SourceFailure.h"
#include "platform/Status.h"

enum class BuildStep {
    SourceFilter,  // the file cannot be opened, or no demuxer knows its contents
    Render,        // the streams cannot be brought to the renderers
};

struct BuildFailure {
    BuildStep step;
    HRESULT code;
    SourceFailure reason;  // what the user is told
};

BuildFailure ClassifyBuildError(const GError* error);
