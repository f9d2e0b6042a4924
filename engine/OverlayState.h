// What the statistics panel and the play control keep between frames: their settings, the
// frame-rate window, the pointer on the control, and the GL objects they draw with.
#pragma once

#include <cstdint>

#include "engine/CpuOverlay.h"
#include "engine/FixedString.h"
#include "engine/OverlayLayout.h"
#include "engine/SettingRows.h"
#include "engine/TextureId.h"
#include "engine/Types.h"
#include "platform/GLFont.h"

// Display-list bases of the two fonts.
constexpr unsigned kStatisticsListBase = 1000;
constexpr unsigned kPlayControlListBase = 1500;

struct OverlayState {
    OverlayState() {
        CopyFixed(StatisticsFontFace, DefaultAs<FontSetting>(SettingId::StatisticsFont).face);
    }

    bool Statistics = DefaultAs<bool>(SettingId::Statistics);
    char StatisticsFontFace[kMaxFaceName] = "";
    int StatisticsFontHeight = DefaultAs<FontSetting>(SettingId::StatisticsFont).height;
    Color StatisticsColor = DefaultAs<Color>(SettingId::StatisticsColor);
    std::int32_t PlayControl = DefaultAs<std::int32_t>(SettingId::PlayControl);

    float FrameRateInterval = 0.5f;
    std::uint32_t FrameRateWindowStart = 0;
    int FrameCount = 0;
    float FramesPerSecond = 60.0f;

    float HoverOffsets[3] = {0.0f, 0.0f, 0.0f};  // play button, stop button, knob
    int KnobPosition = overlay::kNoKnob;
    bool PointerOverControl = false;
    float PlayControlAlpha = 0.0f;

    TextureId ArtworkTexture;
    CpuArtwork artwork;  // the texture's texels, for the processor
    bool FontListsBuilt = false;
    // What the statistics and play-control lists hold, for drawing text without them.
    platform::FontGlyphs statisticsGlyphs, playControlGlyphs;
};
