// Where the overlay goes and how the play control answers the pointer: plain arithmetic on
// window and eye-area pixels (y downwards, origin at the top-left), without GL.
#pragma once

#include <cstdint>

namespace overlay {

constexpr int kBandHeight = 32;  // the play control's band at the bottom of an eye's area
constexpr int kNoKnob = -1000;   // knob position while no knob is drawn
constexpr int kTimeTextSize = 256;

// Artwork row offsets of a button or the knob: normal, hover, pressed.
constexpr float kNormal = 0.0f, kHover = 0.25f, kPressed = 0.5f;
// What a quad of the control lights up under the pointer, and its place in the hover arrays
// (PointerEffect::hover, the overlay's offsets); None for the quads that never light up.
enum class HoverTarget : int { Play = 0, Stop = 1, Knob = 2, None = -1 };
constexpr int HoverIndex(HoverTarget target) {
    return static_cast<int>(target);
}
// The target's row offset among play, stop and knob offsets; kNormal for None.
constexpr float HoverOffsetOf(const float (&offsets)[3], HoverTarget target) {
    return target == HoverTarget::None ? kNormal : offsets[HoverIndex(target)];
}

// One eye's part of the window and the pointer inside it.
struct EyeArea {
    int x, y;           // pointer, relative to the area
    int width, height;  // the area
};

// Maps a window position into the eye area it falls in: the halves of the split methods,
// otherwise the whole window.
EyeArea MapToEyeArea(std::int32_t stereoType, int windowWidth, int windowHeight, int x, int y);

// What a pointer at (x, y) of a w x h eye area does to the play control.
struct PointerEffect {
    float hover[3] = {kNormal, kNormal, kNormal};  // play, stop, knob
    bool overControl = false;
    bool seeks = false;         // the button is down in the seek zone
    double seekFraction = 0.0;  // of the duration, 0.0-1.0, when seeks
};
PointerEffect PointAt(int x, int y, int w, int h, int knobPosition, bool buttonDown);

enum class Button { None, PlayPause, Stop };
// The button a release at (x, y) of a w x h eye area hits.
Button ReleaseAt(int x, int y, int w, int h);

// Left edge of the knob for a movie at position of duration seconds on a control w wide;
// kNoKnob without a duration.
int KnobPosition(double position, double duration, int w);

// "mm:ss/mm:ss" of position and duration, each truncated to whole seconds; the minutes may
// run past 99.
void FormatPlayTime(char (&text)[kTimeTextSize], double position, double duration);

// One quad of the control's band: its x range as offset + factor x width, and its artwork cell.
struct XEdge {
    int offset;
    int widthFactor;  // 0: from the left edge, 1: from the right edge
    int At(int w) const { return offset + widthFactor * w; }
};
struct ControlQuad {
    XEdge left, right;
    int column, columnWhilePlaying;  // the play button shows pause while the movie plays
    int row, columns;                // columns: cell width in artwork columns
    HoverTarget hover;
};
extern const ControlQuad kControlQuads[6];
// The knob: column 3, row offset from its hover, 32 pixels wide from the knob position.
extern const ControlQuad kKnobQuad;

// Texture coordinates of an artwork cell as fractions from the image's top-left corner.
struct CellCoords {
    float s0, t0, s1, t1;  // left, top, right, bottom
};
CellCoords CellTexCoords(const ControlQuad& quad, bool playing, float hoverOffset);

// Where one eye's statistics panel and play control go for a presentation method.
struct EyePlacement {
    bool drawn = false;
    int panelX = 0, panelY = 0;
    int controlX = 0, controlY = 0, controlWidth = 0, controlHeight = 0;
};
EyePlacement PlaceEye(std::int32_t stereoType, unsigned eye, int windowWidth, int windowHeight);

}  // namespace overlay
