// Decoded rows as one of the decoders left them, before they are packed into texels.
#pragma once

#include "imaged/PixelPacking.h"

struct DecodedRows {
    const unsigned char* pixels = nullptr;
    PixelLayout layout{0, 1, 2, 3};
    unsigned width = 0, height = 0;
    bool flip = false;  // stored top row first
};
