// Programs built beside the tests.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

namespace testprograms {

// readlink adds no terminator, so its count bounds the string; when it fails, the result is the
// bare name.
inline std::string Beside(const char* name) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self(buffer, n > 0 ? std::size_t(n) : 0);
    return self.substr(0, self.rfind('/') + 1) + name;
}

}  // namespace testprograms
