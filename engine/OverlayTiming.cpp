/*
 * Stateless arithmetic for a fade and a frame rate: the measuring window keeps its start, count
 * and rate in the caller's variables through references.
 */
#include "engine/OverlayTiming.h"

#include <algorithm>
#include <cmath>

#include "engine/Types.h"

namespace overlay {

float FadePlayControl(float alpha, bool pointerOverControl, double elapsedSeconds) {
    double next = pointerOverControl ? alpha + 5.0 * elapsedSeconds : alpha - elapsedSeconds;
    return static_cast<float>(std::clamp(next, 0.0, 1.0));
}

float DrawnControlAlpha(std::int32_t playControl, float fadeAlpha) {
    return playControl == EnumPlayControl::Show ? 1.0f : fadeAlpha;
}

void FrameRateWindow::Count() {
    ++frames;
}

void FrameRateWindow::Close(std::uint32_t now, float intervalSeconds) {
    std::uint32_t length = now - start;  // unsigned: right across the clock's wrap
    // Strictly longer, so at 0.5 s a 500 ms window stays open; 30 frames in 501 ms then give about
    // 59.88.
    if (length > intervalSeconds * 1000.0f) {
        framesPerSecond = static_cast<float>(frames / double(length) * 1000.0);
        start = now;
        frames = 0;
    }
}

int ShownFrameRate(float framesPerSecond) {
    return static_cast<int>(std::lround(framesPerSecond * 100.0));
}

}  // namespace overlay
