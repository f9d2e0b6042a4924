// The toolbar's bitmap, drawn at build time by make_toolbar_bitmap and built into the
// program, as the program's own resources are.
#pragma once

#include <cstdint>
#include <span>

namespace frame {

inline constexpr int kToolImageWidth = 16, kToolImageHeight = 15, kToolImageCount = 10;
inline constexpr int kToolbarBitmapWidth = kToolImageWidth * kToolImageCount;
// Pixels of this colour are transparent on the buttons.
inline constexpr std::uint8_t kToolMaskRed = 192, kToolMaskGreen = 192, kToolMaskBlue = 192;

// kToolbarBitmapWidth x kToolImageHeight pixels of 8-bit RGB, row 0 the top row.
std::span<const std::uint8_t> ToolbarBitmapPixels();

}  // namespace frame
