// The common camera photo straight into the player's texels: a YCbCr or grey JPEG without a
// colour profile of its own, no larger than the texels may be, is decoded by libjpeg-turbo
// row by row into RGBA, bottom row first, with no copy between. One to be scaled down to fit
// is decoded into rows at the smallest of the decoder's own reductions (a half, a quarter, an
// eighth) that is still no smaller than the fitted size, for the packing to average down.
// Everything else (CMYK, an embedded profile) is left to the general decode.
#pragma once

#include <cstddef>
#include <functional>

#include "protocol/ImageMessages.h"

enum class JpegDirect {
    Done,     // the texels are written
    Rows,     // RGBX rows, top row first, rowsWidth x rowsHeight, are in the scratch memory
    NotHere,  // not a picture for this path: nothing was written
    Failed,   // the picture is damaged (or cut short): `failure` says why
};

using ByteSource = std::function<unsigned char*(std::size_t bytes)>;

// `target` is asked once for width * height * 4 bytes when the picture fits (as PixelTarget),
// `scratch` for the reduced rows when it does not; width and height (the picture's own size)
// are set before either is asked.
JpegDirect DecodeJpegDirect(const unsigned char* data, std::size_t size, unsigned largest,
                            unsigned long long mostPixels, unsigned& width, unsigned& height,
                            const ByteSource& target, const ByteSource& scratch,
                            unsigned& rowsWidth, unsigned& rowsHeight, DecodeFailure& failure);
