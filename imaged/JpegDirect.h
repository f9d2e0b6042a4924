// The common camera photo straight into the player's texels: a YCbCr or grey JPEG without a
// colour profile of its own, no larger than the texels may be, is decoded by libjpeg-turbo
// row by row into RGBA, bottom row first, with no copy between. Everything else (CMYK, an
// embedded profile, a picture to be scaled down) is left to the general decode.
#pragma once

#include <cstddef>
#include <functional>

#include "protocol/ImageMessages.h"

enum class JpegDirect {
    Done,     // the texels are written
    NotHere,  // not a picture for this path: nothing was written
    Failed,   // the picture is damaged (or cut short): `failure` says why
};

// `target` is asked once for width * height * 4 bytes when the size is known (as PixelTarget);
// width and height are set before it is asked.
JpegDirect DecodeJpegDirect(const unsigned char* data, std::size_t size, unsigned largest,
                            unsigned long long mostPixels, unsigned& width, unsigned& height,
                            const std::function<unsigned char*(std::size_t bytes)>& target,
                            DecodeFailure& failure);
