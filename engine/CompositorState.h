// The compositor's state between frames: the clock of the previous frame, the fade to a newly
// opened source and whether the stencil pattern must be rebuilt.
#pragma once

#include <cstdint>

struct CompositorState {
    std::uint32_t LastFrameTime = 0;  // 0 before the first frame
    float FrameElapsed = 0.0f;        // seconds since the previous frame (0 on the first)
    float TransitionLevel = 0.0f;
    bool PatternDirty = false;
};
