// How each presentation method draws its two eyes: where each eye goes, through which stencil
// test and colour channels, which stencil pattern the window needs, how the overlay is drawn
// over each eye and how the window is split between them. Everything that depends on the
// method comes from here: a new method is a new row. Free of GL.
#pragma once

#include <array>
#include <cstdint>

enum class EyeRegion : std::uint8_t { Full, LeftHalf, RightHalf, UpperHalf, LowerHalf };
enum class EyeBuffer : std::uint8_t { Current, BackLeft, BackRight };
enum class StencilPass : std::uint8_t { Off, Marked, Unmarked };
enum class ChannelMask : std::uint8_t { All, RedBlueAlpha, GreenOnly };
// Checkerboard marks the window pixels whose column and row add up to an even number.
enum class StencilPattern : std::uint8_t { None, Rows, Columns, Checkerboard };
// How the window is shared between the eyes: each eye has a half of it, side by side or one
// above the other, or both have all of it.
enum class WindowSplit : std::uint8_t { None, SideBySide, AboveBelow };

struct EyePass {
    StencilPass stencil;
    ChannelMask channels;
};

struct EyePlan {
    bool drawn;
    EyeRegion region;
    EyeBuffer buffer;  // also the buffer the eye's overlay goes to
    std::uint8_t passCount;
    EyePass passes[2];
    // The stencil test the eye's overlay is drawn through: its pixels of the pattern, so that
    // each eye sees its own panel.
    StencilPass overlayStencil = StencilPass::Off;
};

struct MethodPlan {
    StencilPattern pattern;
    bool additive;    // the eyes are tinted and added over a blacked-out area (and so are
                      // their overlays, each in its eye's colour)
    bool quadBuffer;  // both back buffers are cleared
    EyePlan eyes[2];  // left, right
    WindowSplit split = WindowSplit::None;

    bool Stencilled() const { return pattern != StencilPattern::None; }
    // What a picture's size is multiplied by to give the window that shows it 1:1.
    unsigned ClientWidthFactor() const { return split == WindowSplit::SideBySide ? 2 : 1; }
    unsigned ClientHeightFactor() const { return split == WindowSplit::AboveBelow ? 2 : 1; }
};

// The plan for a presentation method, or nullptr for a value without defined drawing.
const MethodPlan* FindMethodPlan(std::int32_t stereoType);
// Whether the method draws through the stencil pattern; false for a value without a plan.
bool MethodIsStencilled(std::int32_t stereoType);

// 32 x 32 polygon stipple, 4 bytes a row, the first row the window's bottom row, the most
// significant bit the leftmost pixel. Marks window rows 0, 2, 4, ..., columns 0, 2, 4, ... or
// the pixels (x, y) with x + y even. Returns nullptr for StencilPattern::None.
const std::uint8_t* StipplePattern(StencilPattern pattern);

// How far a pattern is moved, by one pixel or none along each axis: the parity of where the
// window's pixels fall on the screen, so that the pattern keeps to the screen's rows and
// columns wherever the window is.
struct PatternPhase {
    unsigned x = 0, y = 0;  // 0 or 1
    bool operator==(const PatternPhase&) const = default;
};

// The stipple moved by the phase: it marks the window pixel (x, y) where the unmoved stipple
// marks (x + phase.x, y + phase.y). All zero for StencilPattern::None.
std::array<std::uint8_t, 128> PhasedStipple(StencilPattern pattern, PatternPhase phase);
