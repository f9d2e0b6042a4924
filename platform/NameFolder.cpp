#include "platform/NameFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PathJoin.h"

namespace platform {

namespace {

// The innermost ScopedNameFolder's folder on this thread; none means the working directory.
// A plain pointer, so that no thread of a host program has anything to destroy at its exit.
thread_local const std::string* tFolderInForce = nullptr;

std::string InForce() {
    return tFolderInForce != nullptr ? *tFolderInForce : std::string();
}

// What changing into it would have allowed: a directory that may be searched.
bool CanEnter(const std::string& folder) {
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string FolderFor(const char* folder) {
    std::string inForce = InForce();
    if (folder == nullptr || folder[0] == '\0') return inForce;
    std::string joined = JoinPath(inForce, folder);
    return CanEnter(joined) ? joined : inForce;
}

}  // namespace

std::string ResolveName(const char* folder, const char* name) {
    if (name == nullptr) return std::string();
    if (name[0] == '\0' || name[0] == '/') return name;
    return JoinPath(FolderFor(folder), name);
}

ScopedNameFolder::ScopedNameFolder(const char* folder)
    : folder_(FolderFor(folder)), previous_(tFolderInForce) {
    tFolderInForce = &folder_;
}

ScopedNameFolder::~ScopedNameFolder() {
    tFolderInForce = previous_;
}

}  // namespace platform
