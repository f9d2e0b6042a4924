// Everything a composed frame depends on besides the textures' contents, taken once a frame.
// Two equal fingerprints with no upload in between mean the picture would come out the same,
// so a front end that asked for it can keep the shown frame instead of composing and
// swapping a copy of it: a still picture then costs next to nothing once shown.
#pragma once

#include <cstdint>

#include "engine/Types.h"

struct FrameFingerprint {
    // Counts what changes the textures, the fonts or the GL objects behind the engine's back
    // of the fields below: an open, an upload, a rebuilt font, a new context, an expose.
    std::uint64_t generation = 0;
    int viewportWidth = 0, viewportHeight = 0;
    std::int32_t format = 0, stereoType = 0;
    Color eyeColors[2] = {}, baseColor = {};
    bool swap = false, keepAspectRatio = false, transition = false;
    float offset = 0.0f, panX = 0.0f, panY = 0.0f, zoom = 0.0f;
    float transitionLevel = 0.0f;  // only while the fade is on, since only then it shows

    // The overlay, left at its defaults where it is not drawn.
    bool statistics = false;
    Color statisticsColor = {};
    int statisticsFontHeight = 0;
    float framesPerSecond = 0.0f;
    std::int32_t playControl = 0;
    float controlAlpha = 0.0f;
    float hoverOffsets[3] = {};
    // What the control shows of the position: the knob's pixel and the whole seconds, so a
    // playing movie recomposes for them no more often than they move.
    int knob = 0, playSeconds = 0, durationSeconds = 0;
    double positions[2] = {};  // the panel's, to the microsecond
    bool playing = false, loop = false, forceSync = false;
    double speed = 0.0;
    int volume = 0;

    bool operator==(const FrameFingerprint&) const = default;
};
