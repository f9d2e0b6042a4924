// Copies into the system's fixed-size name buffers: longer text is cut without notice and the
// result is always terminated.
#pragma once

#include <cstddef>
#include <cstring>

template <std::size_t N>
void CopyFixed(char (&target)[N], const char* source) {
    std::size_t length = source ? strnlen(source, N - 1) : 0;
    if (length > 0) std::memmove(target, source, length);
    target[length] = '\0';
}
