// Reading a picture file whole before the image library sees it.
#pragma once

#include <vector>

// The whole file, or false for anything that is not a non-empty regular file below 2 GB: the
// image library would read a directory or a device as if it were a file, and opening a pipe
// that nobody writes to would wait for ever. Never blocks on the open.
bool ReadImageFile(const char* name, std::vector<unsigned char>& bytes);
