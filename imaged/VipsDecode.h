// The helper's decode of the formats libvips reads itself (JPEG, PNG, GIF, TIFF, WebP,
// HEIF/AVIF, JPEG XL, PNM): colours made sRGB from whatever the file holds (an embedded ICC
// profile, CMYK, Lab, grey, a palette, 16-bit or floating-point samples), the picture turned
// as its orientation tag says, the first composed frame of an animation.
#pragma once

#include <cstddef>

#include "imaged/KeptRows.h"
#include "protocol/ImageMessages.h"

// Once, before the sandbox is entered: the library loads its modules and sets up its types
// here, so that no decode opens a file by path.
void InitialiseVips();

// Whether the type (as ContentImageType gives it) is read here.
bool VipsReads(unsigned ilType);

// Decodes a whole file. keepAlpha: RGBA rows with the picture's own alpha (opaque where it
// has none); otherwise RGB, the colours under any transparency as they are. upright: the
// orientation tag is applied (the player turns JPEG pictures itself, eye by eye). `mostPixels`
// bounds the picture's declared size before its pixels are decoded.
DecodeFailure DecodeWithVips(const unsigned char* data, std::size_t size, bool keepAlpha,
                             bool upright, unsigned long long mostPixels, KeptRows& out);
