// How each presentation method draws its two eyes: where each eye goes, through which stencil
// test and colour channels, and which stencil pattern the window needs. Free of GL.
#pragma once

#include <cstdint>

enum class EyeRegion : std::uint8_t { Full, LeftHalf, RightHalf, UpperHalf, LowerHalf };
enum class EyeBuffer : std::uint8_t { Current, BackLeft, BackRight };
enum class StencilPass : std::uint8_t { Off, Marked, Unmarked };
enum class ChannelMask : std::uint8_t { All, RedBlueAlpha, GreenOnly };
enum class StencilPattern : std::uint8_t { None, Rows, Columns };

struct EyePass {
    StencilPass stencil;
    ChannelMask channels;
};

struct EyePlan {
    bool drawn;
    EyeRegion region;
    EyeBuffer buffer;
    std::uint8_t passCount;
    EyePass passes[2];
};

struct MethodPlan {
    StencilPattern pattern;
    bool additive;    // the eyes are tinted and added over a blacked-out area
    bool quadBuffer;  // both back buffers are cleared
    EyePlan eyes[2];  // left, right
};

// The plan for a presentation method, or nullptr for a value without defined drawing.
const MethodPlan* FindMethodPlan(std::int32_t stereoType);

// 32 x 32 polygon stipple, 4 bytes a row, the first row the window's bottom row, the most
// significant bit the leftmost pixel. Marks window rows 0, 2, 4, ... or columns 0, 2, 4, ...
// Returns nullptr for StencilPattern::None.
const std::uint8_t* StipplePattern(StencilPattern pattern);
