// The timing that feeds the overlay, as plain arithmetic: the play control's fade and the
// frame-rate measurement. Times are milliseconds of the engine's clock, which wraps at 2^32.
#pragma once

#include <cstdint>

namespace overlay {

// The play control's fade after elapsed seconds: in over 0.2 s while the pointer is over the
// control, out over 1 s after it left.
float FadePlayControl(float alpha, bool pointerOverControl, double elapsedSeconds);

// The opacity the control is drawn with: opaque for Show, the fade for Auto.
float DrawnControlAlpha(std::int32_t playControl, float fadeAlpha);

// The frame rate over measuring windows: Count counts one composed frame, and Close, called
// on every tick, closes the window once it is longer than interval seconds, giving the
// frames per second of the window that closed (0 for one in which nothing was composed).
struct FrameRateWindow {
    std::uint32_t& start;
    int& frames;
    float& framesPerSecond;
    void Count();
    void Close(std::uint32_t now, float intervalSeconds);
};

// The frame rate as the panel shows it, in hundredths: what a frame's look depends on.
int ShownFrameRate(float framesPerSecond);

}  // namespace overlay
