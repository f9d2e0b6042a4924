// What the statistics panel and the play control keep between frames: their settings, the
// frame-rate window, the pointer on the control, and the GL objects they draw with.
#pragma once

#include <cstdint>

#include "engine/OverlayLayout.h"
#include "engine/TextureId.h"
#include "engine/Types.h"
#include "platform/GLFont.h"

// Display-list bases of the two fonts.
constexpr unsigned kStatisticsListBase = 1000;
constexpr unsigned kPlayControlListBase = 1500;

struct OverlayState {
    bool Statistics = false;
    char StatisticsFontFace[kMaxFaceName] = "Courier";
    int StatisticsFontHeight = 16;
    Color StatisticsColor = {1.0f, 1.0f, 1.0f};
    std::int32_t PlayControl = ToInt(EnumPlayControl::Auto);

    float FrameRateInterval = 0.5f;
    std::uint32_t FrameRateWindowStart = 0;
    int FrameCount = 0;
    float FramesPerSecond = 60.0f;

    float HoverOffsets[3] = {0.0f, 0.0f, 0.0f};  // play button, stop button, knob
    int KnobPosition = overlay::kNoKnob;
    bool PointerOverControl = false;
    float PlayControlAlpha = 0.0f;

    TextureId ArtworkTexture;
    bool FontListsBuilt = false;
    // What the statistics and play-control lists hold, for drawing text without them.
    platform::FontGlyphs statisticsGlyphs, playControlGlyphs;
};
