/*
 * Places the play control and statistics panel for each eye, and turns mouse positions back into
 * buttons, hover and seeking. Drawing and the mouse share the same pixel constants and window
 * split, so a change to one side must be matched in the other. Nothing is kept between calls: the
 * caller stores the result of KnobPosition when it draws and hands it to PointAt on the next mouse
 * move. Mouse coordinates go through MapToEyeArea before PointAt or ReleaseAt sees them.
 */
#include "engine/OverlayLayout.h"

#include <algorithm>
#include <cstdio>

#include "engine/PresentationMethods.h"

namespace overlay {
namespace {

constexpr int kButtonWidth = 32;
constexpr int kSeekStart = 54;       // the knob's left edge at position 0
constexpr int kSeekEndMargin = 70;   // the seek zone ends this far from the right edge
constexpr int kKnobCentre = 16;      // the knob is 32 wide: its centre follows the pointer
constexpr int kSliderMargins = 172;  // w - 172: the knob's travel in pixels

// y runs downwards, so the band is the bottom kBandHeight pixels of the eye's area; both edges
// count as inside.
bool InBand(int y, int h) {
    return y >= h - kBandHeight && y <= h;
}

}  // namespace

const ControlQuad kControlQuads[6] = {
    // left edge       right edge     column  playing  row  columns  hover
    {{0, 0}, {32, 0}, 0, 1, 0, 1, HoverTarget::Play},      // play / pause
    {{32, 0}, {64, 0}, 2, 2, 0, 1, HoverTarget::Stop},     // stop
    {{64, 0}, {96, 0}, 4, 4, 0, 1, HoverTarget::None},     // slider left end
    {{96, 0}, {-128, 1}, 5, 5, 0, 1, HoverTarget::None},   // track, stretched
    {{-128, 1}, {-96, 1}, 6, 6, 0, 1, HoverTarget::None},  // slider right end
    {{-96, 1}, {0, 1}, 4, 4, 1, 3, HoverTarget::None},     // time background
};
// Its edges are relative to the knob: the drawing code adds the knob position to both.
const ControlQuad kKnobQuad = {{0, 0}, {32, 0}, 3, 3, 0, 1, HoverTarget::Knob};

// The inverse of the offsets in PlaceEye: side by side in an 800 wide window, x = 600 becomes 200
// in an area 400 wide, so either eye's control answers alike. An unknown type counts as unsplit.
EyeArea MapToEyeArea(std::int32_t stereoType, int windowWidth, int windowHeight, int x, int y) {
    EyeArea area{x, y, windowWidth, windowHeight};
    const MethodPlan* plan = FindMethodPlan(stereoType);
    const WindowSplit split = plan != nullptr ? plan->split : WindowSplit::None;
    if (split == WindowSplit::SideBySide) {
        if (x > windowWidth / 2) area.x -= windowWidth / 2;
        area.width = windowWidth / 2;
    } else if (split == WindowSplit::AboveBelow) {
        if (y > windowHeight / 2) area.y -= windowHeight / 2;
        area.height = windowHeight / 2;
    }
    return area;
}

PointerEffect PointAt(int x, int y, int w, int h, int knobPosition, bool buttonDown) {
    PointerEffect effect;
    if (!InBand(y, h)) return effect;
    if (x >= 0 && x < kButtonWidth)
        effect.hover[HoverIndex(HoverTarget::Play)] = buttonDown ? kPressed : kHover;
    else if (x >= kButtonWidth && x < 2 * kButtonWidth)
        effect.hover[HoverIndex(HoverTarget::Stop)] = buttonDown ? kPressed : kHover;
    else if (x >= knobPosition && x < knobPosition + kButtonWidth)
        effect.hover[HoverIndex(HoverTarget::Knob)] = kHover;
    if (buttonDown && x >= kSeekStart && x < w - kSeekEndMargin) {
        effect.seeks = true;
        // Inverts KnobPosition at the knob's centre: with w = 672 the travel is 500, so x = 320
        // gives 250 / 500 = 0.5. The seek zone reaches past both ends of the travel, hence the
        // clamp.
        const int travel = w - kSliderMargins, offset = x - (kSeekStart + kKnobCentre);
        // A window just wide enough for the control leaves the knob no travel: 0 / 0 would
        // seek to no time at all.
        const double fraction =
            travel != 0 ? double(offset) / double(travel) : (offset > 0 ? 1.0 : 0.0);
        effect.seekFraction = std::clamp(fraction, 0.0, 1.0);
    }
    effect.overControl = true;
    return effect;
}

Button ReleaseAt(int x, int y, int, int h) {
    if (!InBand(y, h)) return Button::None;
    if (x >= 0 && x < kButtonWidth) return Button::PlayPause;
    if (x >= kButtonWidth && x < 2 * kButtonWidth) return Button::Stop;
    return Button::None;
}

int KnobPosition(double position, double duration, int w) {
    // Written as a negation so that a NaN duration gives no knob either.
    if (!(duration > 0.0)) return kNoKnob;
    return static_cast<int>(position * (w - kSliderMargins) / duration) + kSeekStart;
}

void FormatPlayTime(char (&text)[kTimeTextSize], double position, double duration) {
    // Fractions of a second are dropped and minutes run on past 59: 3725 seconds shows as 62:05.
    int p = static_cast<int>(position), d = static_cast<int>(duration);
    std::snprintf(text, sizeof text, "%02i:%02i/%02i:%02i", p / 60, p % 60, d / 60, d % 60);
}

// Artwork is a grid of 8 columns by 4 rows; the hover offset shifts only the rows. The time
// background, column 4, row 1, 3 columns wide, spans s 0.5 to 0.875.
CellCoords CellTexCoords(const ControlQuad& quad, bool playing, float hoverOffset) {
    constexpr float kColumn = 1.0f / 8.0f, kRow = 1.0f / 4.0f;
    int column = playing ? quad.columnWhilePlaying : quad.column;
    float top = quad.row * kRow + hoverOffset;
    return {column * kColumn, top, (column + quad.columns) * kColumn, top + kRow};
}

EyePlacement PlaceEye(std::int32_t stereoType, unsigned eye, int windowWidth, int windowHeight) {
    EyePlacement place;
    const MethodPlan* plan = FindMethodPlan(stereoType);
    // The eye number is tested first because it indexes the plan's eyes.
    if (eye > 1 || plan == nullptr || !plan->eyes[eye].drawn) return place;
    place.drawn = true;
    place.controlWidth = windowWidth;
    place.controlHeight = windowHeight;
    if (plan->split == WindowSplit::SideBySide) {
        place.controlWidth = windowWidth / 2;
        place.panelX = place.controlX = eye == 1 ? windowWidth / 2 : 0;
    } else if (plan->split == WindowSplit::AboveBelow) {
        place.controlHeight = windowHeight / 2;
        place.panelY = place.controlY = eye == 1 ? windowHeight / 2 : 0;
    }
    return place;
}

}  // namespace overlay
