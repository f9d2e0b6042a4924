// The sizes of the engine's source textures. A context of GL 1.1 takes only powers of two,
// from 64 to 4096 texels a side; one that takes any size gets little more than the picture's
// own, which for a 3840 x 2160 picture is half the memory of 4096 x 4096 and a fraction of
// the time to allocate.
#pragma once

constexpr unsigned kLargestTexture = 4096;

// The smallest texture side that holds n texels, never above kLargestTexture.
constexpr unsigned NextPowerOfTwo(unsigned n) {
    for (unsigned size = 64; size < kLargestTexture; size *= 2)
        if (n <= size) return size;
    return kLargestTexture;
}

// The texture side for a picture side of `used` texels. With any size allowed, one texel more
// than the picture wherever the power of two would have room to spare: that texel holds the
// fill colour, so that filtering at the picture's edges (the texture repeats) blends with the
// same colour as in a power-of-two texture, pixel for pixel. Where the picture fills the power
// of two exactly, both wrap onto the picture's other edge alike.
constexpr unsigned TextureSide(unsigned used, bool anySize) {
    const unsigned powerOfTwo = NextPowerOfTwo(used);
    if (!anySize || used == 0 || used >= powerOfTwo) return powerOfTwo;
    return used + 1;
}
