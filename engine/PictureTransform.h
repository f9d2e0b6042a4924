// Changes made to a decoded picture after the decoder: turning it upright as its camera
// recorded, and putting the two pictures of a stereo pair side by side. They work on the
// decoder's output (RGBA, bottom row first) wherever the decoding happened.
#pragma once

#include "engine/ImageDecoder.h"

// Turns the picture by an EXIF orientation (1 to 8; anything else leaves it as it is).
void OrientPicture(DecodedImage& image, int orientation);

// `in` scaled to usedWidth x usedHeight pixels, taking the picture size `width` x `height`:
// averaged over the pixels each one covers where it shrinks, interpolated between the nearest
// where it grows. `out` must not be `in`.
void ScalePicture(const DecodedImage& in, unsigned width, unsigned height, unsigned usedWidth,
                  unsigned usedHeight, DecodedImage& out);

// `left` and `right` side by side in `out`, each bottom-aligned; a shorter one is topped
// with opaque black. `out` must be neither of the two.
void CombineSideBySide(const DecodedImage& left, const DecodedImage& right, DecodedImage& out);
