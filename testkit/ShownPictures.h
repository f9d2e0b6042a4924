// What the compositor tests of the programs share: sources whose every pixel differs from its
// neighbours, so that a sample taken one texel off shows, and the comparison of two windows'
// pictures within a level per channel.
#pragma once

#include <string>

#include "testkit/TestSupport.h"

namespace testsupport {

// Red across, green down, blue along the diagonals from `seed`.
Picture Gradient(int width, int height, int seed);

// A movie of still colour bars stored without loss, 100 frames at 25 a second: every frame is
// the same, so whichever frame a window shows is the one to compare.
// `colorimetry` (bt601, bt709) is stated in the caps where given. False where GStreamer cannot
// make it here.
bool MakeBarsMovie(const std::string& path, int width, int height,
                   const std::string& colorimetry = "");

// The part of a picture at (x, y) from the top left; what lies outside is left out.
Picture Crop(const Picture& picture, int x, int y, int width, int height);

// Empty when the pictures agree within a level in every channel of every pixel; otherwise how
// many pixels are off and the first of them (or that the sizes differ).
std::string Differences(const Picture& gl, const Picture& cpu);

}  // namespace testsupport
