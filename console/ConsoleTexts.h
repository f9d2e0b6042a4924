// Everything Duolite prints on the console.
#pragma once

#include <cstdio>

#include "engine/EngineEvent.h"
#include "engine/SourceFailure.h"

extern const char kUsageText[];

void PrintLeftError(std::FILE* out, const char* name);
void PrintRightError(std::FILE* out, const char* name);
// The line after an error line that says why, in words.
void PrintFailureReason(std::FILE* out, SourceFailure failure);
// An event of the engine, as the console tells it: a trace line for every event, and for an
// error its error line, with the reason line when `sayWhy` (the trace is off), as a failed
// open prints them; with `out` null, the trace line only. `left` and `right` are the
// sources' names.
void ReportEngineEvent(std::FILE* out, const EngineEvent& event, const char* left,
                       const char* right, bool sayWhy);
// --help: the usage and the key help. --version: the program's name and version.
void PrintHelp(std::FILE* out);
void PrintVersion(std::FILE* out);
// The source names, a blank line and the key help, as printed once the window is up.
void PrintSourcesAndKeys(std::FILE* out, const char* left, const char* right);
