// What the picture looks like: the window's size and buffers, the layout of the sources and
// the presentation method with what it needs. Read by the compositor and the overlay, changed
// only through the engine's setters.
#pragma once

#include <cstdint>

#include "engine/Types.h"

struct ViewSettings {
    int ViewportWidth = 640, ViewportHeight = 480;
    bool QuadBufferAvailable = false;
    std::int32_t Format = ToInt(EnumFormat::Separated);
    std::int32_t StereoType = ToInt(EnumStereoType::LeftOnly);
    Color EyeColors[2] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    bool Swap = false;
    float Offset = 0.0f;
    Color BaseColor = {0.0f, 0.0f, 0.0f};
};
