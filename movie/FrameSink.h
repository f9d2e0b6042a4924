// The GStreamer element at the end of a movie's video path: a video sink that takes only
// RGBA frames (GLTextureRenderer.h) and passes every frame, preroll frames included, to a
// GLTextureRenderer.
#pragma once

#include <gst/gst.h>

#include "movie/GLTextureRenderer.h"

// A new floating sink element feeding `renderer`, which must outlive the element.
GstElement* CreateFrameSink(GLTextureRenderer* renderer, const char* name);

// From now on the sink refuses frames of any other size (their caps do not negotiate), so no
// smaller frame ever reaches the renderer; 0 x 0 takes any size again.
void PinFrameSize(GstElement* sink, int width, int height);

// Our record for GStreamer caps. Frames reaching the sink have been flipped upstream, so a
// positive height (rows bottom first) is reported for raw video.
MediaType MediaTypeFromCaps(const GstCaps* caps);
