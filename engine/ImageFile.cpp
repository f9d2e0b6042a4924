/*
 * Opens a picture file, checks its type and size through the open descriptor, and reads it into
 * the caller's vector, which is resized only once the optional header test has passed.
 */
#include "engine/ImageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/RegularFile.h"

namespace {

// Reads bytes [done, size) of the buffer from the file's current position.
bool ReadAll(int fd, unsigned char* buffer, std::size_t done, std::size_t size) {
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n == 0) return false;  // the file shrank
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

bool ReadImageFile(const char* name, std::vector<unsigned char>& bytes,
                   const std::function<bool(const unsigned char*, std::size_t)>& headerMayBe,
                   std::size_t headerBytes) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    long long fileSize = 0;
    bool ok = platform::IsRegularFile(fd, &fileSize) && fileSize > 0 &&
              fileSize < (1LL << 31);  // the library takes 32-bit lump sizes
    const std::size_t size = ok ? std::size_t(fileSize) : 0;
    std::size_t done = 0;
    if (ok && headerMayBe) {
        unsigned char header[256];
        // The smallest of the three bounds wins, so a 20-byte file gives the test 20 bytes even
        // when headerBytes is 32.
        done = std::min({size, headerBytes, sizeof header});
        ok = ReadAll(fd, header, 0, done) && headerMayBe(header, done);
        if (ok) {
            bytes.resize(size);
            std::copy(header, header + done, bytes.begin());
        }
    } else if (ok) {
        bytes.resize(size);
    }
    // The descriptor already stands past the tested header, so reading goes on at done: 32 of 5000
    // bytes tested leaves 4968. A failure here leaves bytes resized and perhaps partly filled.
    ok = ok && ReadAll(fd, bytes.data(), done, size);
    ::close(fd);
    return ok;
}
