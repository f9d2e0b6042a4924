// The index of a Multi-Picture Object file (.mpo, as stereo cameras write): the first
// picture's APP2 "MPF" segment lists every individual picture of the file by offset and size.
// A pure function over the file's bytes, so it can be fuzzed and run wherever decoding runs.
#pragma once

#include <cstddef>

struct PictureRange {
    std::size_t offset = 0, size = 0;
};

// The byte ranges of the first and second individual pictures. The first covers the whole
// file when the index does not say otherwise. False when no second picture can be found: no
// index, or one that names nothing inside the file that starts as a JPEG does.
bool FindMpoPictures(const unsigned char* data, std::size_t size, PictureRange& first,
                     PictureRange& second);
