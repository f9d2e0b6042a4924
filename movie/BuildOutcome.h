// What building a movie pipeline came to: the step that failed (none on success), the kind of
// error it failed with, what the user is told, and a note (GStreamer's own words, or what
// was found instead of a movie). The one diagnostic line of a failed build is made from it.
#pragma once

#include <optional>
#include <string>

#include "engine/SourceFailure.h"
#include "movie/MovieError.h"

struct BuildOutcome {
    enum class Step {
        None,          // built
        Setup,         // GStreamer or the pipeline itself could not be had: no line is written
        Renderer,      // the frame sink could not be made
        RendererJoin,  // the frame sink could not join the pipeline
        SourceFilter,  // the file cannot be read, or no demuxer knows its contents
        OutputPin,
        InputPin,
        Render,   // the streams could not be brought to the renderers (with sound)
        Connect,  // the video stream could not be brought to the frame sink (without sound)
    };

    Step step = Step::None;
    MovieError error = MovieError::None;
    SourceFailure reason = SourceFailure::None;
    std::optional<std::string> note;

    bool Failed() const { return step != Step::None; }
    static BuildOutcome Built() { return {}; }
    static BuildOutcome Failure(Step step, MovieError error,
                                SourceFailure reason = SourceFailure::CannotPlay,
                                std::optional<std::string> note = {}) {
        return {step, error, reason, std::move(note)};
    }
};

// "Could not add source filter to graph!  hr=0x80070002: <note>", and the like; empty for a
// build that succeeded or failed before a pipeline existed.
std::string DescribeBuildOutcome(const BuildOutcome& outcome);
