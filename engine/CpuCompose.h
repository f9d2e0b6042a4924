// The eyes composed on the processor into a window-sized frame, for every presentation method
// but quad-buffer: where the GL is a software rasterizer, its shaders cost several times what
// the same pixels cost done here in one pass. The picture is the GL path's, pixel for pixel
// within a level: the same geometry (CompositorGeometry), the same placing of each eye's quad
// (zoom, pan, offset, each method's region, stencil pattern and channels), linear filtering of
// repeating textures read as GL reads them, the same tints, matrices and fades. Free of GL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/CompositorGeometry.h"
#include "engine/ViewSettings.h"

class PictureThreads;

// How a slot's pixels are held.
enum class CpuPixels : std::uint8_t {
    Rgba,  // RGBA bytes in memory order (red first), as the engine's textures hold them
    I420,  // planes Y, U, V, chroma halved both ways
    Nv12,  // planes Y and interleaved UV, chroma halved both ways
};

// How a movie's YUV becomes RGB: limited range, by the frame's colorimetry.
enum class YuvMatrix : std::uint8_t { Bt601, Bt709 };

// One slot's picture as a texture of `width` x `height` texels that repeats beyond its edges.
struct CpuPicture {
    CpuPixels pixels = CpuPixels::Rgba;
    // Rgba: plane 0. Rows from the bottom (texture row 0 is the picture's bottom row) unless
    // `topRowFirst`, as the decoders give their planes.
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    std::size_t strides[3] = {0, 0, 0};  // bytes a row, per plane
    unsigned width = 0, height = 0;
    bool topRowFirst = false;
    // YUV: the planes cover `coveredWidth` x `coveredHeight` texels from the texture's corner
    // (0: all of it), and the rest of the texture is `fill` (an RGBA word), as a movie frame
    // sits in a texture larger than itself.
    unsigned coveredWidth = 0, coveredHeight = 0;
    std::uint32_t fill = 0;
    // Read through one linear tap each way even where minified, as the GL reads a still
    // picture before its smaller levels are made: the first frame of a large photo.
    bool linearOnly = false;
    YuvMatrix matrix = YuvMatrix::Bt709;

    bool Exists() const { return planes[0] != nullptr && width != 0 && height != 0; }
};

// The window's pixels: 32 bits each, blue in the lowest byte (BGRA in memory, what an X
// server's 24- and 32-bit visuals take), top row first.
struct CpuFrame {
    std::uint32_t* pixels = nullptr;
    std::size_t stride = 0;  // pixels a row
    unsigned width = 0, height = 0;
};

struct CpuComposeInput {
    ViewSettings view;  // window size, layout, method, colours, swap, offset, base colour
    bool keepAspectRatio = true;
    float zoom = 1.0f, panX = 0.0f, panY = 0.0f;
    // The new picture's opacity over what the frame holds already: below 1 while a fade runs.
    float alpha = 1.0f;
    bool fading = false;  // the frame keeps its last picture beneath instead of the base colour
    // Per slot: the extents the geometry fits (CompositorGeometry), and the texels.
    PictureExtent extents[2];
    CpuPicture pictures[2];
};

// Whether ComposeOnCpu draws the method: every one but quad-buffer (and none without a plan).
bool CpuComposes(std::int32_t stereoType);

// What a composed frame came to.
struct CpuComposed {
    // Some eye was drawn smaller than its texels: averaged over taps where the GL reads the
    // texture's smaller levels trilinearly, so the two differ by more than rounding there.
    bool minified = false;
};

// Composes one frame into `frame`, whose size must be the view's. With `threads` the rows go
// in bands on its kept threads; without, on the calling thread alone.
CpuComposed ComposeOnCpu(const CpuComposeInput& input, const CpuFrame& frame,
                         PictureThreads* threads = nullptr);
