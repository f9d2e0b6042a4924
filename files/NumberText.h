// Numbers as the XML files hold them: written with "%g" (or "%i"), read the way atoi and atof
// read. Always with a decimal point, whatever locale the program runs in, so that a file
// written under one locale reads the same under any other.
#pragma once

#include <string>

namespace files {

std::string FormatNumber(double value);  // "%g"
std::string FormatInteger(int value);    // "%i"

// Leading white space skipped, the longest valid prefix taken, 0 when there is none. An
// integer beyond the range of int is held at the nearest end of it.
int ParseInteger(const std::string& text);
double ParseNumber(const std::string& text);

}  // namespace files
