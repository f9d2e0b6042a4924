// Everything Duolite prints on the console.
#pragma once

#include <cstdio>

#include "engine/SourceFailure.h"

extern const char kUsageText[];

void PrintLeftError(std::FILE* out, const char* name);
void PrintRightError(std::FILE* out, const char* name);
// The line after an error line that says why, in words.
void PrintFailureReason(std::FILE* out, SourceFailure failure);
// --help: the usage and the key help. --version: the program's name and version.
void PrintHelp(std::FILE* out);
void PrintVersion(std::FILE* out);
// The source names, a blank line and the key help, as printed once the window is up.
void PrintSourcesAndKeys(std::FILE* out, const char* left, const char* right);
