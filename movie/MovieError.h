// What went wrong in a step of building a movie pipeline, in the pipeline's own terms. The
// user is told a SourceFailure; the diagnostic line shows the kind as the status number such
// lines have always carried (BuildOutcome.cpp), so that reports and the tools that read them
// stay as they were. Nothing else sees these numbers.
#pragma once

enum class MovieError {
    None,
    Failed,  // nothing more precise to say
    OutOfMemory,
    FileNotFound,   // the named file does not exist
    NotFound,       // no element, pad or demuxer where one was needed
    CannotConnect,  // the video stream cannot be brought to the frame sink
    CannotRender,   // the streams cannot be brought to their renderers
    TimedOut,       // the first frame did not come in time
};
