// Diagnostic lines of the engine and the movie pipeline. They are discarded unless the
// environment variable DUOVUE_TRACE is set (to "1" or "stderr" for standard error, or to a
// file name to append to), or a test installs a sink to read them.
#pragma once

#include <functional>
#include <string>

namespace platform {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether DUOVUE_TRACE sends the lines anywhere; front ends say in words what the trace
// would otherwise have told.
bool TraceEnabled();

// Replaces the destination of trace lines; an empty function restores the default.
// Returns the previous sink.
using TraceSink = std::function<void(const std::string& line)>;
TraceSink SetTraceSink(TraceSink sink);

}  // namespace platform
