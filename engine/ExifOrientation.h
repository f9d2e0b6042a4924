// The orientation a camera records in a JPEG's EXIF block (tag 0x0112): how the stored rows
// must be turned to show the picture upright. A pure function over the file's bytes.
#pragma once

#include <cstddef>

// 1 (as stored) to 8, as EXIF numbers them: 2 mirrored, 3 turned half round, 4 flipped,
// 5 transposed, 6 turned a quarter clockwise, 7 transversed, 8 turned a quarter
// anticlockwise. 1 when the file says nothing or says it badly.
int ReadExifOrientation(const unsigned char* data, std::size_t size);
