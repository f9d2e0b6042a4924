// Duolite's command line: [-q] [-f] left-source [right-source], options anywhere.
#pragma once

#include <string>
#include <vector>

struct ConsoleOptions {
    // Kept whole: the engine refuses a name past the system's path limit, where a cut one
    // could open another file.
    std::string leftName = "none";
    std::string rightName = "none";
    bool fullScreen = false;
    bool quadBuffer = false;
    bool help = false;     // --help: the usage and the keys on standard output
    bool version = false;  // --version
};

// Options are matched exactly and case-sensitively; every other argument is a file name that
// goes into the first slot still reading "none", so a literal "none" leaves its slot empty.
// File names after the second are dropped. A file named like an option is reached through a
// path: ./--help.
ConsoleOptions ParseArguments(int argc, const char* const* argv);

// Every option as it is written on the command line, in the order the usage names them.
std::vector<std::string> ConsoleOptionTexts();
