// What the picture-opening benchmarks share: medians of timed runs and a photo-like picture.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "testkit/TestSupport.h"

namespace picturebench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds one call of f takes.
template <typename F>
double Ms(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Smooth gradients with some texture, like a photo, so the JPEG decoder does real work; the
// phase shifts the texture, as between the two eyes.
inline testsupport::Picture Photo(int width, int height, double phase = 0.0) {
    testsupport::Picture picture(width, height, {0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.at(x, y) = {
                std::uint8_t(x * 255 / (width - 1)), std::uint8_t(y * 255 / (height - 1)),
                std::uint8_t(128 + 100 * std::sin(x * 0.05 + phase) * std::cos(y * 0.03))};
    return picture;
}

}  // namespace picturebench
