#include "platform/WorkingDirectory.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

ScopedWorkingDirectory::ScopedWorkingDirectory(const char* directory) {
    if (directory == nullptr || directory[0] == '\0') return;
    saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::chdir(directory) != 0) entered_ = false;
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    if (saved_ < 0) return;
    if (::fchdir(saved_) != 0) {
        // Nothing sensible is left to do: the old directory is gone.
    }
    ::close(saved_);
}

}  // namespace platform
