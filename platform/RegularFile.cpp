/*
 * Classifies paths and open descriptors by the file mode the system reports, without reading any
 * contents.
 */
#include "platform/RegularFile.h"

#include <sys/stat.h>

namespace platform {

PathKind KindOfPath(const char* path) {
    struct stat info;
    // stat follows links, so a dangling link counts as Missing.
    if (path == nullptr || ::stat(path, &info) != 0) return PathKind::Missing;
    return S_ISREG(info.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

bool IsRegularFile(int descriptor, long long* size) {
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (size != nullptr) *size = static_cast<long long>(info.st_size);
    return true;
}

}  // namespace platform
