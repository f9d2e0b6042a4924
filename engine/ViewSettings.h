// What the picture looks like: the window's size and buffers, the layout of the sources and
// the presentation method with what it needs. Read by the compositor and the overlay, changed
// only through the engine's setters.
#pragma once

#include <cstdint>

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
};
