#include "files/OptionsPath.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace files {

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "";
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            std::string::size_type slash = path.rfind('/');
            return slash == std::string::npos ? "" : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

OptionsLocation ChooseOptionsLocation(const std::string& executableFolder,
                                      const char* xdgConfigHome, const char* home) {
    const std::string beside = executableFolder + "options.xml";
    if (!executableFolder.empty() &&
        (::access(beside.c_str(), F_OK) == 0 || ::access(executableFolder.c_str(), W_OK) == 0))
        return {beside, false};
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return {std::string(xdgConfigHome) + "/duovue/options.xml", true};
    if (home != nullptr && home[0] != '\0')
        return {std::string(home) + "/.config/duovue/options.xml", true};
    return {beside, false};
}

OptionsLocation DefaultOptionsLocation() {
    return ChooseOptionsLocation(ExecutableFolder(), std::getenv("XDG_CONFIG_HOME"),
                                 std::getenv("HOME"));
}

}  // namespace files
