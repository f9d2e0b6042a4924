// Portable arbitrary maps ("P7"), which no library the helper links reads: grey, grey with
// alpha, RGB and RGB with alpha, of any largest sample up to 65535. The alpha is left out, as
// the player's pictures are opaque.
#pragma once

#include <cstddef>

#include "imaged/SecondDecoder.h"
#include "protocol/ImageMessages.h"

// Decodes the first picture of the file; `mostPixels` bounds what it may allocate.
DecodeFailure DecodePam(const unsigned char* data, std::size_t size, unsigned long long mostPixels,
                        SecondPicture& out);
