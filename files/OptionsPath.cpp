/*
 * Picks the path of options.xml by testing the executable's folder first and then the two
 * environment values; the first usable one wins.
 */
#include "files/OptionsPath.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/ProgramFolders.h"

namespace files {

std::string ExecutableFolder() {
    return platform::ExecutableFolder();
}

OptionsLocation ChooseOptionsLocation(const std::string& executableFolder,
                                      const char* xdgConfigHome, const char* home) {
    const std::string beside = executableFolder + "options.xml";
    // An empty folder would make `beside` relative to the working directory, so it is not tested.
    // An existing file wins even where the folder is read-only.
    if (!executableFolder.empty() &&
        (::access(beside.c_str(), F_OK) == 0 || ::access(executableFolder.c_str(), W_OK) == 0))
        return {beside, false};
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return {std::string(xdgConfigHome) + "/duovue/options.xml", true};
    if (home != nullptr && home[0] != '\0')
        return {std::string(home) + "/.config/duovue/options.xml", true};
    // Last resort when there is no usable environment value, although the tests above did not
    // hold.
    return {beside, false};
}

OptionsLocation DefaultOptionsLocation() {
    return ChooseOptionsLocation(ExecutableFolder(), std::getenv("XDG_CONFIG_HOME"),
                                 std::getenv("HOME"));
}

}  // namespace files
