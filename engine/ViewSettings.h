// What the picture looks like: the window's size and buffers, the layout of the sources and
// the presentation method with what it needs. Read by the compositor and the overlay, changed
// only through the engine's setters.
#pragma once

#include <cstdint>

#include "engine/PresentationMethods.h"
#include "engine/SettingRows.h"
#include "engine/Types.h"

struct ViewSettings {
    int ViewportWidth = 640, ViewportHeight = 480;
    bool QuadBufferAvailable = false;
    std::int32_t Format = DefaultAs<std::int32_t>(SettingId::Format);
    std::int32_t StereoType = DefaultAs<std::int32_t>(SettingId::StereoType);
    Color EyeColors[2] = {DefaultAs<Color>(SettingId::LeftColor),
                          DefaultAs<Color>(SettingId::RightColor)};
    bool Swap = DefaultAs<bool>(SettingId::Swap);
    float Offset = DefaultAs<float>(SettingId::Offset);
    Color BaseColor = DefaultAs<Color>(SettingId::BaseColor);
    std::int32_t AnaglyphMethod = DefaultAs<std::int32_t>(SettingId::AnaglyphMethod);
    bool ScreenAligned = DefaultAs<bool>(SettingId::ScreenAligned);
    // Where the window's top-left pixel is on the screen, once the front end has said.
    bool ScreenOriginKnown = false;
    int ScreenX = 0, ScreenY = 0;
};

// How far the interleaving patterns move for the window's place on the screen: none while
// the setting is off or the place unknown (the window's own rows and columns count).
PatternPhase PhaseOnScreen(const ViewSettings& view);
