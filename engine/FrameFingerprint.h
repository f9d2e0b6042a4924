// Everything a composed frame depends on besides the textures' contents, taken once a frame.
// Two equal fingerprints with no upload in between mean the picture would come out the same,
// so a front end that asked for it can keep the shown frame instead of composing and
// swapping a copy of it: a still picture then costs next to nothing once shown.
#pragma once

#include <array>
#include <cstdint>

#include "engine/SettingsTable.h"

struct FrameFingerprint {
    // Counts what changes the textures, the fonts or the GL objects behind the engine's back
    // of the fields below: an open, an upload, a rebuilt font, a new context, an expose.
    std::uint64_t generation = 0;
    int viewportWidth = 0, viewportHeight = 0;
    // Every setting, walked from the settings rows, so that a setting added there (to the
    // picture or to the panel) is part of the fingerprint by itself. Texts compare as the
    // engine's pointers: a new file name or font face comes with a new generation.
    std::array<SettingValue, kSettingCount> settings{};
    float transitionLevel = 0.0f;  // only while the fade is on, since only then it shows

    // The overlay's own state, left at its defaults where it is not drawn.
    int framesPerSecond = 0;  // in hundredths, as the panel shows it
    float controlAlpha = 0.0f;
    float hoverOffsets[3] = {};
    // What the control shows of the position: the knob's pixel and the whole seconds, so a
    // playing movie recomposes for them no more often than they move.
    int knob = 0, playSeconds = 0, durationSeconds = 0;
    double positions[2] = {};  // the panel's, to the microsecond
    bool playing = false;

    bool operator==(const FrameFingerprint&) const = default;
};
