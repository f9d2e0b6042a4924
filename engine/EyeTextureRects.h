// Which part of a texture each eye shows, for every source layout, eye and swap setting.
#pragma once

#include <cstdint>

// Corners as fractions of the texture extents (s, t) of the slot drawn. Texture row 0 is the
// picture's bottom row, so t0 = 0 is the lower edge.
struct TextureRect {
    float s0, t0, s1, t1;
};

// The rectangle for `eye` (0 left, 1 right) of a picture in `format`, or nullptr for a layout
// that has no defined drawing.
const TextureRect* FindEyeTextureRect(std::int32_t format, unsigned eye, bool swap);
