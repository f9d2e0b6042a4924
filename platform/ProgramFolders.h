// Where the running program and its installed files are: the executable's own folder, and the
// folders an install puts beside the binary this code is linked into (a program, or the
// control module in a host) as the build was configured to lay them out in the GNU install
// folders: the programs in BINDIR, the module in LIBDIR/duovue, the picture helper in
// LIBEXECDIR/duovue, the artwork and icon in DATADIR/duovue.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable with its trailing '/', empty when it cannot be told.
std::string ExecutableFolder();

// The install's data folder with its trailing '/': the one the install laid out beside the
// program or module this code is in, wherever the install went; when there is none, the
// folder the build was configured to install into.
std::string InstalledDataFolder();

// The picture helper's folder of the install, found as InstalledDataFolder is.
std::string InstalledHelperFolder();

// `folder` + `name` when that file exists (a build tree keeps its data beside the programs),
// else the same name in the install's data folder.
std::string DataFile(const std::string& folder, const char* name);

}  // namespace platform
