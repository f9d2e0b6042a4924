// The system calls through which this library reads and replaces files. The readers and
// writers use the system's own unless they are handed others: a test hands them calls that
// fail where it chooses, to show what a failure at each step leaves behind. Each call has the
// system call's meaning, result and errno.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace files {

class FileCalls {
  public:
    FileCalls() = default;
    FileCalls(const FileCalls&) = delete;
    FileCalls& operator=(const FileCalls&) = delete;

    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, std::size_t size);
    virtual ssize_t Write(int fd, const void* data, std::size_t size);
    virtual int ChangeMode(int fd, mode_t mode);  // fchmod
    virtual int Sync(int fd);                     // fsync
    // Gives the file `from` names (following a symbolic link) the further name `to`.
    virtual int Link(const char* from, const char* to);
    virtual int Rename(const char* from, const char* to);
    virtual int Close(int fd);

  protected:
    ~FileCalls() = default;
};

// The system's own calls, made where they are needed: they hold nothing.
class SystemFileCalls final : public FileCalls {};

}  // namespace files
