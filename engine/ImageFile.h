// Reading a picture file whole before the image library sees it.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The whole file, or false for anything that is not a non-empty regular file below 2 GB: the
// image library would read a directory or a device as if it were a file, and opening a pipe
// that nobody writes to would wait for ever. Never blocks on the open.
// When given, headerMayBe sees the first bytes (up to headerBytes) before the rest is read, and
// false ends the read there.
bool ReadImageFile(const char* name, std::vector<unsigned char>& bytes,
                   const std::function<bool(const unsigned char*, std::size_t)>& headerMayBe = {},
                   std::size_t headerBytes = 0);
