/*
 * Formats messages and passes each to the installed sink or, without one, to the target named by
 * an environment variable. One mutex guards both the sink and its calls, so messages from several
 * threads do not mix.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex traceMutex;
TraceSink installedSink;

void DefaultSink(const std::string& line) {
    // Also ensures that target below is not null.
    if (!TraceEnabled()) return;
    const char* target = std::getenv("DUOVUE_TRACE");
    bool toStderr = std::strcmp(target, "1") == 0 || std::strcmp(target, "stderr") == 0;
    FILE* out = toStderr ? stderr : std::fopen(target, "a");
    if (out == nullptr) return;
    std::fputs(line.c_str(), out);
    if (line.empty() || line.back() != '\n') std::fputc('\n', out);
    if (!toStderr) std::fclose(out);
}

}  // namespace

bool TraceEnabled() {
    const char* target = std::getenv("DUOVUE_TRACE");
    return target != nullptr && target[0] != '\0' && std::strcmp(target, "0") != 0;
}

void Trace(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters and the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Held while the sink runs, so a sink must not call Trace or SetTraceSink.
    std::lock_guard lock(traceMutex);
    if (installedSink)
        installedSink(buffer);
    else
        DefaultSink(buffer);
}

TraceSink SetTraceSink(TraceSink sink) {
    std::lock_guard lock(traceMutex);
    TraceSink previous = std::move(installedSink);
    installedSink = std::move(sink);
    return previous;
}

}  // namespace platform
