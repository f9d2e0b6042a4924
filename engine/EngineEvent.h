// What happened in the engine that a front end may want to tell its user: taken one at a time
// with StereoEngine::PollEvent on every tick, oldest first.
#pragma once

#include <cstddef>
#include <string>

#include "engine/SourceFailure.h"

enum class EngineEventKind {
    // A movie's pipeline failed while it played: the engine stopped the movie, and
    // GetMovieFailure keeps the reason until the slot opens again.
    MovieError,
    // A movie that does not loop reached the end of its stream and stopped on its last frame.
    EndOfStream,
    // OpenSource failed; the reason is the one GetOpenFailure gives.
    SourceFailed,
};

// How many unread events the engine keeps: a newer one pushes the oldest out.
constexpr std::size_t kEngineEventCapacity = 64;

struct EngineEvent {
    EngineEventKind kind = EngineEventKind::SourceFailed;
    unsigned slot = 0;
    SourceFailure failure = SourceFailure::None;  // None for EndOfStream
    std::string detail;  // for the trace: the media framework's own words, or the file name
};

// The kind in a few words, for trace lines: "movie error", "end of stream", "open failed".
const char* EngineEventName(EngineEventKind kind);
// The whole event in one line for the trace, as the front ends write it there:
// "Event: movie error in slot 0: its stream failed while playing (Internal data stream error.)"
std::string DescribeEngineEvent(const EngineEvent& event);
// Whether the event tells of a failure, which front ends show as an error.
inline bool IsEngineError(const EngineEvent& event) {
    return event.failure != SourceFailure::None;
}
