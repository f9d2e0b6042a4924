// Everything Duolite prints on the console.
#pragma once

#include <cstdio>

extern const char kUsageText[];

void PrintLeftError(std::FILE* out, const char* name);
void PrintRightError(std::FILE* out, const char* name);
// The source names, a blank line and the key help, as printed once the window is up.
void PrintSourcesAndKeys(std::FILE* out, const char* left, const char* right);
