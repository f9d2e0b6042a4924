/*
 * Passes each virtual call straight to the system, adding no retry or translation. Interrupted
 * calls and short counts therefore reach the callers, whose loops handle them, with errno as the
 * system set it.
 */
#include "files/FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace files {

int FileCalls::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t FileCalls::Read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

ssize_t FileCalls::Write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileCalls::ChangeMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileCalls::Sync(int fd) {
    return ::fsync(fd);
}

// ReplaceFile names its unnamed file by a /proc/self/fd link; without AT_SYMLINK_FOLLOW the link
// itself would be taken instead of the open file.
int FileCalls::Link(const char* from, const char* to) {
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int FileCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileCalls::Close(int fd) {
    return ::close(fd);
}

}  // namespace files
