// The GStreamer element at the end of a movie's video path: a video sink that takes RGBA
// frames (GLTextureRenderer.h), or I420 planes where the pipeline asks for them, and
// passes every frame, preroll frames included, to a GLTextureRenderer.
#pragma once

#include <gst/gst.h>

#include "movie/GLTextureRenderer.h"

// A new floating sink element feeding `renderer`, which must outlive the element.
GstElement* CreateFrameSink(GLTextureRenderer* renderer, const char* name);

// From now on the sink refuses frames of any other size (their caps do not negotiate), so no
// smaller frame ever reaches the renderer; 0 x 0 takes any size again.
void PinFrameSize(GstElement* sink, int width, int height);

// Every later frame is copied with its alpha made opaque (or not): for streams whose own
// alpha channel would otherwise reach the texture.
void ForceOpaqueFrames(GstElement* sink, bool on);

// Our record for GStreamer caps. The sink hands on frames rows bottom first whatever their
// writer's row order, so a positive height is reported for raw video.
MediaType MediaTypeFromCaps(const GstCaps* caps);
