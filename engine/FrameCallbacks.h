// The two functions through which a movie's frame sink reaches the engine's frame hand-over.
// The sink (the movie side) calls them; the engine (the other side) provides them and says
// which slot a sink serves.
//
// Contract:
// - FrameCallbackFunction runs on the media framework's streaming thread, once for every
//   decoded frame, preroll frames included. An RGBA frame's pixels are 8-bit red, green,
//   blue, alpha, bottom row first, rows tight (kFrameBytesPerPixel a pixel keeps every row on
//   a 4-byte boundary): the texel layout the GL copies into an RGBA texture as it is. A movie
//   asked for planar frames may instead hand on the decoder's own YUV planes, top row first
//   with the decoder's strides. Either belongs to the sink and stays valid only until the
//   function returns. The function may block, but for
//   a bounded time only (the engine waits at most 33 ms for the GUI thread to take the frame).
// - FrameReleaseFunction may be called on any thread that stops, flushes or seeks the
//   pipeline: it makes a FrameCallbackFunction that is waiting for the GUI thread return at
//   once, so that the pipeline's state change does not wait on it. It never blocks.
// - The context is the engine's; it outlives every call, because the engine destroys the
//   movie (and with it the sink) before it goes.
#pragma once

#include <cstddef>

enum class FramePixels : unsigned char {
    Rgba,  // plane 0 only
    I420,  // planes Y, U, V, chroma halved both ways
};

struct MovieFrame {
    FramePixels pixels = FramePixels::Rgba;
    const unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    std::size_t strides[3] = {0, 0, 0};  // bytes a row
    unsigned width = 0, height = 0;
    // Planar frames are limited range; their matrix is BT.709 unless this says BT.601.
    bool bt601 = false;
};

// The planes a frame of its kind has, and the bytes of picture in each row and the rows of
// each plane (the stride may hold more).
inline unsigned PlaneCount(FramePixels pixels) {
    return pixels == FramePixels::Rgba ? 1u : 3u;
}
inline std::size_t PlaneRowBytes(const MovieFrame& frame, unsigned plane) {
    if (frame.pixels == FramePixels::Rgba) return std::size_t(frame.width) * 4;
    return plane == 0 ? frame.width : (std::size_t(frame.width) + 1) / 2;
}
inline unsigned PlaneRows(const MovieFrame& frame, unsigned plane) {
    return frame.pixels == FramePixels::Rgba || plane == 0 ? frame.height : (frame.height + 1) / 2;
}

using FrameCallbackFunction = void (*)(void* context, const MovieFrame& frame, int slot);
using FrameReleaseFunction = void (*)(void* context, int slot);

constexpr int kFrameBytesPerPixel = 4;
