// Joining a relative file name onto the folder it is relative to, as text alone: the file
// system is not asked, and nothing is normalised, so that `..` and symbolic links are
// resolved by the kernel at the open exactly as they would be from inside the folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// An absolute or empty name, or an empty folder (the current directory), gives the name as
// it is; otherwise the folder, one slash, and the name.
inline std::string JoinPath(std::string_view folder, std::string_view name) {
    if (name.empty() || name.front() == '/' || folder.empty()) return std::string(name);
    std::string joined(folder);
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

}  // namespace platform
