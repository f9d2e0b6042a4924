/*
 * Writes the console's messages to the stream the caller passes, sharing the wording of failed
 * opens and their reasons with the commands helpers. An engine event is traced first and then, if
 * it is an error, told either as a failed open or through a table of playback errors. The key help
 * is built from kConsoleKeys and serves both --help and the start-up text.
 */
#include "console/ConsoleTexts.h"

#include "console/ConsoleKeys.h"
#include "frontend/FailureTexts.h"
#include "platform/Trace.h"

const char kUsageText[] =
    "\nUSAGE: Duolite.exe [-q] [-f] <left source> [<right source>]\n\n"
    "options: -q : Enable QuadBuffer stereo.\n"
    "options: -f : Launch in the full screen mode.\n"
    "options: --help : Show this usage and the keys.\n"
    "options: --version : Show the version.\n"
    "example: Duolite.exe -f left.avi right.avi\n"
    "         Duolite.exe left.bmp\n";

// The reason stays empty and switched off here; a caller that wants it told calls
// PrintFailureReason afterwards.
void PrintLeftError(std::FILE* out, const char* name) {
    commands::PrintOpenFailure(out, {commands::FailedFile::LeftSource, name, ""}, false);
}

void PrintRightError(std::FILE* out, const char* name) {
    commands::PrintOpenFailure(out, {commands::FailedFile::RightSource, name, ""}, false);
}

void PrintFailureReason(std::FILE* out, SourceFailure failure) {
    std::fprintf(out, "%s\n", commands::ReasonLine(SourceFailureReason(failure)).c_str());
}

namespace {

struct ErrorLine {
    EngineEventKind kind;
    unsigned slot;
    const char* format;  // takes the source's name
};

// Each format must take exactly one string, since the loop that prints it passes only the source's
// name.
const ErrorLine kErrorLines[] = {
    {EngineEventKind::MovieError, 0, "ERROR: Can't go on playing the left source file %s.\n"},
    {EngineEventKind::MovieError, 1, "ERROR: Can't go on playing the right source file %s.\n"},
};

}  // namespace

void ReportEngineEvent(std::FILE* out, const EngineEvent& event, const char* left,
                       const char* right, bool sayWhy) {
    // Comes before the early return, so events that are not errors are traced too.
    platform::Trace("%s", DescribeEngineEvent(event).c_str());
    if (out == nullptr || !IsEngineError(event)) return;
    const char* name = event.slot == 0 ? left : right;
    // A failed open is told as the command line's opens tell it.
    if (event.kind == EngineEventKind::SourceFailed) {
        commands::PrintOpenFailure(
            out, {commands::SourceOfSlot(event.slot), name, SourceFailureReason(event.failure)},
            sayWhy);
        return;
    }
    // Kind and slot must both match; an error without a row here leaves only its trace line.
    for (const ErrorLine& line : kErrorLines) {
        if (line.kind != event.kind || line.slot != event.slot) continue;
        std::fprintf(out, line.format, name);
        if (sayWhy) PrintFailureReason(out, event.failure);
    }
}

namespace {

void PrintKeyHelp(std::FILE* out) {
    for (int i = 0; i < kConsoleKeyCount; ++i) {
        char shown[16];
        std::snprintf(shown, sizeof shown, "[%s]", kConsoleKeys[i].shown);
        // Padding to six columns lines the texts up: "[F1]" gets two spaces. Rows after the first
        // start with seven blanks, the width of "USAGE: ".
        std::fprintf(out, "%s%-6s%s\n", i == 0 ? "USAGE: " : "       ", shown,
                     kConsoleKeys[i].text);
    }
}

}  // namespace

void PrintSourcesAndKeys(std::FILE* out, const char* left, const char* right) {
    std::fprintf(out, "\n");
    std::fprintf(out, "Left source:  %s\n", left);
    std::fprintf(out, "Right source: %s\n", right);
    std::fprintf(out, "\n");
    PrintKeyHelp(out);
}

void PrintHelp(std::FILE* out) {
    std::fputs(kUsageText, out);
    std::fputs("\n", out);
    PrintKeyHelp(out);
}

void PrintVersion(std::FILE* out) {
    std::fprintf(out, "Duolite %s\n", DUOVUE_VERSION);
}
