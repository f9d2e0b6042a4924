// A stereo camera's Multi-Picture Object file: its first two individual pictures decoded,
// each turned upright as its own EXIF block says, and put side by side as one picture.
#pragma once

#include <cstddef>

#include "engine/ImageDecoder.h"

enum class MultiPictureResult {
    Failed,  // not even the first picture decodes
    Flat,    // only the first picture: no index, or a second picture that is missing or broken
    Pair,    // both, left eye (the first picture) on the left
};

// Each picture goes through DecodeImage as any picture held in memory does. A pair fits
// `largest` as a whole, each half within half of it.
MultiPictureResult DecodeMultiPicture(const unsigned char* data, std::size_t size, unsigned largest,
                                      DecodedImage& out);

// A JPEG turned upright as its EXIF block says.
bool DecodeUprightJpeg(const unsigned char* data, std::size_t size, unsigned largest,
                       DecodedImage& out);
