// Whether a name or an open file is a regular file: the only kind the programs read, since a
// pipe nobody writes to waits for ever and a device reads without end.
#pragma once

namespace platform {

enum class PathKind {
    Missing,      // nothing by that name (or it cannot be looked at)
    RegularFile,  // a regular file, also when reached through links
    Other,        // a folder, pipe, device or socket
};

PathKind KindOfPath(const char* path);

// The open descriptor is a regular file; its size in bytes when it is and size is given.
bool IsRegularFile(int descriptor, long long* size = nullptr);

}  // namespace platform
