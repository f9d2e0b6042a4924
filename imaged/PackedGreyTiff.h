// TIFF pictures of grey levels packed 1, 2 or 4 bits to a sample with an alpha sample beside
// each: libvips reads packed grey only without alpha, and libtiff's own RGBA reading refuses
// such pixels. libtiff reads the file's structure and its compression here; the samples are
// unpacked and turned upright by its orientation here, the alpha left out.
#pragma once

#include <cstddef>

#include "imaged/SecondDecoder.h"
#include "protocol/ImageMessages.h"

// Unsupported for any other TIFF: it is for the pictures libvips refuses only.
DecodeFailure DecodePackedGreyTiff(const unsigned char* data, std::size_t size,
                                   unsigned long long mostPixels, SecondPicture& out);
