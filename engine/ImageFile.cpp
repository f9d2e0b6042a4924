#include "engine/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

bool ReadImageFile(const char* name, std::vector<unsigned char>& bytes) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              info.st_size < (off_t(1) << 31);  // the library takes 32-bit lump sizes
    if (ok) {
        bytes.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                ok = n < 0 && errno == EINTR;
            else
                done += std::size_t(n);
        }
    }
    ::close(fd);
    return ok;
}
