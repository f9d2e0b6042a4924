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

// Smaller levels halve a side exactly only where it is even; the renderer makes a level of an odd
// side by sampling its texels at a stride a little over two, which reads some of them whole and
// skips others, and a fine pattern comes out as bands. Sides of a multiple of this halve exactly
// down to a level of 1/64 of the picture's size.
constexpr unsigned kTextureSideStep = 64;

// The texture side for a picture side of `used` texels. With any size allowed, the picture and
// at least one texel more, up to a multiple of kTextureSideStep, wherever the power of two would
// have room to spare: those texels hold the fill colour, so that filtering at the picture's
// edges (the texture repeats) blends with the same colour as in a power-of-two texture, pixel
// for pixel. Where the picture fills the power of two exactly, both wrap onto the picture's
// other edge alike.
constexpr unsigned TextureSide(unsigned used, bool anySize) {
    const unsigned powerOfTwo = NextPowerOfTwo(used);
    if (!anySize || used == 0 || used >= powerOfTwo) return powerOfTwo;
    const unsigned stepped = (used / kTextureSideStep + 1) * kTextureSideStep;
    return stepped < powerOfTwo ? stepped : powerOfTwo;
}
