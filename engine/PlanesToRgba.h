// A movie frame handed over as the decoder's I420 planes turned into the texture's RGBA texels,
// for the GL where it draws a frame the processor would otherwise sample from the planes
// themselves. The arithmetic is GStreamer's 8-bit converter's (YuvLanes.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/FrameCallbacks.h"

class PictureThreads;

// `frame` (I420) whole into its width x height RGBA words at the start of `out`, whose rows
// are `outStride` words apart, red in the lowest byte, rows bottom first; in bands on
// `threads` where given.
void PlanesToRgba(const MovieFrame& frame, std::uint32_t* out, std::size_t outStride,
                  PictureThreads* threads);
