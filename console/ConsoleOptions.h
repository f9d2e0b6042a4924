// Duolite's command line: [-q] [-f] left-source [right-source], options anywhere.
#pragma once

#include "engine/Types.h"

struct ConsoleOptions {
    char leftName[kMaxPath] = "none";
    char rightName[kMaxPath] = "none";
    bool fullScreen = false;
    bool quadBuffer = false;
};

// Options are matched exactly and case-sensitively; every other argument is a file name that
// goes into the first slot still reading "none", so a literal "none" leaves its slot empty.
// Names are cut to 259 characters; file names after the second are dropped.
ConsoleOptions ParseArguments(int argc, const char* const* argv);
