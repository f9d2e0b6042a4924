// Whether a library may be loaded into the process: its code runs as the user the moment it is
// loaded, so it must be a file that nobody but the user (or root) could have written or put
// there. The rule ssh applies to its keys: the file and every folder above it belong to the
// user or root, and none is writable by group or others. A folder above the file's own may be
// writable by all when it has the sticky bit (/tmp): there nobody can move or replace what
// belongs to another. The check is made before the library is opened, so that a refused one
// never runs its constructors.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

namespace trusted {

inline std::string WhyNotOwned(const struct stat& info) {
    if (info.st_uid == 0 || info.st_uid == ::geteuid()) return "";
    return "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
}

}  // namespace trusted

// Empty when the library at `path` may be loaded, with the resolved path in `resolved`;
// otherwise why not, naming the file or folder at fault. Links are followed and the place they
// lead to is checked.
inline std::string WhyNotTrustedCode(const std::string& path, std::string* resolved = nullptr) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path + ": " + std::strerror(errno);
    const std::string file = real;
    ::free(real);
    struct stat info;
    if (::stat(file.c_str(), &info) != 0) return file + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return file + " is not a regular file";
    if (std::string why = trusted::WhyNotOwned(info); !why.empty()) return file + " " + why;
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return file + " is writable by group or others";
    bool own = true;
    for (std::string folder = file; folder != "/";) {
        const std::size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
        if (::stat(folder.c_str(), &info) != 0) return folder + ": " + std::strerror(errno);
        if (std::string why = trusted::WhyNotOwned(info); !why.empty())
            return "its folder " + folder + " " + why;
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) && (own || !(info.st_mode & S_ISVTX)))
            return "its folder " + folder + " is writable by group or others";
        own = false;
    }
    if (resolved) *resolved = file;
    return "";
}

}  // namespace platform
