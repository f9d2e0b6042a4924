// The sizes of the engine's source textures: powers of two from 64 to 4096 texels a side.
#pragma once

constexpr unsigned kLargestTexture = 4096;

// The smallest texture side that holds n texels, never above kLargestTexture.
constexpr unsigned NextPowerOfTwo(unsigned n) {
    for (unsigned size = 64; size < kLargestTexture; size *= 2)
        if (n <= size) return size;
    return kLargestTexture;
}
