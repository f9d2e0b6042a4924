// Where the running program and its installed data are: the executable's own folder, and the
// data folder an install puts beside it the FHS way (prefix/bin and prefix/share/duovue).
#pragma once

#include <string>

namespace platform {

// The folder of the running executable with its trailing '/', empty when it cannot be told.
std::string ExecutableFolder();

// "<executable folder>../share/duovue/", empty when the executable's folder cannot be told.
std::string InstalledDataFolder();

}  // namespace platform
