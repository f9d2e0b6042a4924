/*
 * Folds the stereo hints of one caps object into a layout the caller can carry from call to call;
 * the two flags are only ever turned on, so later caps without them undo nothing.
 */
#include "movie/MultiviewCaps.h"

#include <gst/gst.h>
#include <gst/video/video.h>

void GatherMultiview(const GstCaps* caps, MovieLayout& layout) {
    if (caps == nullptr || gst_caps_get_size(caps) == 0) return;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    if (!g_str_has_prefix(gst_structure_get_name(structure), "video/")) return;
    const char* mode = gst_structure_get_string(structure, "multiview-mode");
    // Mono says nothing of a layout: an earlier stage's mode stands.
    if (mode != nullptr && g_strcmp0(mode, "mono") != 0) layout.mode = mode;
    guint flags = 0, mask = 0;
    if (gst_structure_get_flagset(structure, "multiview-flags", &flags, &mask)) {
        // A flag counts only where the mask marks it as specified: a set bit with a zero mask
        // changes nothing.
        if (flags & mask & GST_VIDEO_MULTIVIEW_FLAGS_HALF_ASPECT) layout.halfAspect = true;
        if (flags & mask & GST_VIDEO_MULTIVIEW_FLAGS_RIGHT_VIEW_FIRST) layout.rightViewFirst = true;
    }
}
