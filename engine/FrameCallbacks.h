// The two functions through which a movie's frame sink reaches the engine's frame hand-over.
// The sink (the movie side) calls them; the engine (the other side) provides them and says
// which slot a sink serves.
//
// Contract:
// - FrameCallbackFunction runs on the media framework's streaming thread, once for every
//   decoded frame, preroll frames included. The pixels are 8-bit red, green, blue, alpha,
//   bottom row first, rows tight (kFrameBytesPerPixel a pixel keeps every row on a 4-byte
//   boundary): the texel layout the GL copies into an RGBA texture as it is. They belong to
//   the sink and stay valid only until the function returns. The function may block, but for
//   a bounded time only (the engine waits at most 33 ms for the GUI thread to take the frame).
// - FrameReleaseFunction may be called on any thread that stops, flushes or seeks the
//   pipeline: it makes a FrameCallbackFunction that is waiting for the GUI thread return at
//   once, so that the pipeline's state change does not wait on it. It never blocks.
// - The context is the engine's; it outlives every call, because the engine destroys the
//   movie (and with it the sink) before it goes.
#pragma once

using FrameCallbackFunction = void (*)(void* context, const unsigned char* pixels, int slot);
using FrameReleaseFunction = void (*)(void* context, int slot);

constexpr int kFrameBytesPerPixel = 4;
