// Packing decoded rows into the opaque RGBA texels that the player uploads, bottom row first.
#pragma once

#include <cstddef>

// Byte offsets of red, green and blue in one source pixel, and its size (3 or 4).
struct PixelLayout {
    int r, g, b, bytes;
};

// Packs width x height pixels of `source` (rows packed, in `layout`) into `target`, turning
// the rows upside down when `flip` is set. Large pictures are packed by a few threads.
void PackRows(const unsigned char* source, PixelLayout layout, unsigned width, unsigned height,
              bool flip, unsigned char* target);

// Sets the alpha of every texel PackRows made from 4-byte pixels to the source's own (its
// fourth byte), for pictures whose transparency is kept.
void CopyAlpha(const unsigned char* source, unsigned width, unsigned height, bool flip,
               unsigned char* target);

// As PackRows, scaled down to targetWidth x targetHeight (no larger than the source): each
// texel is the mean of the source pixels it covers, which keeps fine detail from aliasing at
// any factor.
void PackScaledRows(const unsigned char* source, PixelLayout layout, unsigned width,
                    unsigned height, bool flip, unsigned targetWidth, unsigned targetHeight,
                    unsigned char* target);

// The size a width x height picture is packed at to fit inside largest x largest, keeping its
// proportions: its own when it fits.
void FitInside(unsigned width, unsigned height, unsigned largest, unsigned& usedWidth,
               unsigned& usedHeight);
