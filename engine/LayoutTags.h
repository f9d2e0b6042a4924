// The source layout a file states about itself: a tag in its name (holiday_sbs.mp4,
// clip.hsbs.mkv) or the multiview mode GStreamer reads from a movie's stream (a Matroska
// stereo-mode element, H.264/H.265 frame-packing messages). One table serves both.
#pragma once

#include <cstdint>

struct LayoutChoice {
    std::int32_t format = 0;  // an EnumFormat
    bool swap = false;        // the engine's Swap that shows the file's left eye to the left
};

// The tag in the file name's last part, as a word of its own (between characters that are
// neither letters nor digits), in any case; the longest tag found wins. False when none.
bool LayoutFromName(const char* name, LayoutChoice& choice);

// GStreamer's multiview mode ("side-by-side", "top-bottom", ...) with its half-aspect and
// right-view-first flags. False for modes without an engine layout (mono, frame by frame,
// checkerboard, unknown).
bool LayoutFromMultiview(const char* mode, bool halfAspect, bool rightViewFirst,
                         LayoutChoice& choice);
