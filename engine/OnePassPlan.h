// Whether a presentation method's two eyes can be composed in one pass over the window, with
// both eyes' textures read at once, and what that pass must compute to give the very pixels of
// the method's passes. Worked out from the method's plan, so that a new method row is covered
// without a second table. Free of GL.
#pragma once

#include <array>
#include <cstdint>

#include "engine/PresentationMethods.h"
#include "engine/Types.h"

enum class OnePassKind : std::uint8_t {
    None,       // only the method's own passes give its pixels
    Tinted,     // each eye tinted in its colour and the two added
    Patterned,  // each pixel's channels taken from one eye or the other by the stencil pattern
};

struct OnePassPlan {
    OnePassKind kind = OnePassKind::None;
    // Patterned: a 2 x 2 RGBA texture repeated over the window from its lower-left pixel, the
    // first row the bottom one: 255 in a channel the left eye gives there, 0 where the right
    // eye does.
    std::array<std::uint8_t, 16> pattern{};
    // Some pixel takes channels from both eyes. A fade blends each eye by its own alpha, so
    // such a pixel comes out the same in one pass only while nothing fades.
    bool mixesWithinPixel = false;
    // Patterned without mixing: the eye (0 left, 1 right) that even rows, columns or squares, as
    // the pattern counts them, show; odd ones show the other.
    unsigned evenEye = 0;
};

OnePassPlan PlanOnePass(const MethodPlan& plan);

// Adding two tinted eyes in one step is exact only when no channel takes colour from both.
bool TintsShareNoChannel(const Color& left, const Color& right);
