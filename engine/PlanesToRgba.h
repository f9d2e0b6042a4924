// A movie frame handed over as the decoder's I420 planes turned into the texture's RGBA texels,
// for the processor's compositor and for the GL where it draws the frame instead. The
// arithmetic is that of GStreamer's 8-bit converter, which makes the GL path's RGBA frames,
// so that a movie looks the same whichever compositor shows it (that converter centres luma
// on 128 and floors each term, about two levels below the textbook formula).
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
