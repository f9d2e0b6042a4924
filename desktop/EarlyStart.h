// What Duovue starts before the toolkit: loading its libraries, opening its display and
// reading its theme take tens of milliseconds, in which the picture named on the command line
// can decode. Only a command line that holds nothing but a file name starts it: an option may
// hand the file to a program already running, and the start-up then goes as before.
#pragma once

#include <string>

namespace desktop {

// True when the arguments after the program's name are at most one, and that one no option;
// `file` is told it (empty for none).
bool PlainCommandLine(int argc, const char* const* argv, std::string& file);

}  // namespace desktop
