// Where options.xml lives: beside the executable when it is there or can be made there (a
// build tree, a portable install), else in the user's configuration folder, because an
// installed program's folder cannot be written by its users.
#pragma once

#include <string>

namespace files {

struct OptionsLocation {
    std::string path;
    bool inUserFolder = false;  // the folder may still have to be made
};

// The folder of the running executable with its trailing '/', empty when it cannot be told.
std::string ExecutableFolder();

// From the executable's folder and the values of XDG_CONFIG_HOME and HOME (either may be
// null): the executable's folder when options.xml exists there or the folder is writable,
// else $XDG_CONFIG_HOME/duovue/options.xml, else $HOME/.config/duovue/options.xml.
OptionsLocation ChooseOptionsLocation(const std::string& executableFolder,
                                      const char* xdgConfigHome, const char* home);

// ChooseOptionsLocation for this process.
OptionsLocation DefaultOptionsLocation();

}  // namespace files
