// What a movie's video caps say of its stereo layout: GStreamer's demuxers and parsers fill
// multiview-mode and multiview-flags from Matroska/WebM stereo-mode elements and H.264/H.265
// frame-packing messages. Decoders keep the mode but may drop the flags, so the caps of every
// stage of a stream are gathered, not only the last.
#pragma once

#include "engine/MovieLayout.h"

typedef struct _GstCaps GstCaps;

// Adds what the caps' first structure says (video caps only) to `layout`.
void GatherMultiview(const GstCaps* caps, MovieLayout& layout);
