// A structural check of an image file's bytes before the image library decodes them. Some of
// the library's decoders spin for minutes on a truncated file (a PNG chunk whose length runs
// past the end of the file is read byte by byte); files that cannot be complete are refused
// here instead.
#pragma once

#include <cstddef>

// False when the bytes cannot be a complete file of the given DevIL image type.
bool ImageBytesLookComplete(unsigned ilType, const unsigned char* data, std::size_t size);
