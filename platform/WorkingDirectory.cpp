#include "platform/WorkingDirectory.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

ScopedWorkingDirectory::ScopedWorkingDirectory(const char* directory) {
    if (directory == nullptr || directory[0] == '\0') return;
    // O_PATH needs no read permission on the current folder, so the way back is always kept;
    // without one, the directory is not changed at all.
    saved_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (saved_ < 0 || ::chdir(directory) != 0) entered_ = false;
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    if (saved_ < 0) return;
    if (::fchdir(saved_) != 0) {
        // Nothing sensible is left to do: the old directory is gone.
    }
    ::close(saved_);
}

}  // namespace platform
