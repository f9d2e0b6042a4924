/*
 * Derives folders from the running executable's path, which Linux gives as the link
 * /proc/self/exe.
 */
#include "platform/ProgramFolders.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "";
        // readlink cuts a long path without an error, so a full buffer may hold only part of it:
        // 4096 bytes returned means trying again with 8192.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            std::string::size_type slash = path.rfind('/');
            return slash == std::string::npos ? "" : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string InstalledDataFolder() {
    const std::string folder = ExecutableFolder();
    return folder.empty() ? folder : folder + "../share/duovue/";
}

}  // namespace platform
