// The play control's arithmetic: pointer hit-testing and seeking, the knob, the time text and
// where each eye's overlay goes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/OverlayLayout.h"
#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"

namespace {

using overlay::Button;

// One pointer position and what must come of it. Positions are in window pixels with y counted
// downwards; the expected values hold after the position has been mapped into the eye area it
// falls in. In split layouts a row therefore checks the mapping and the hit test together.
struct PointerCase {
    const char* what;
    std::int32_t stereoType;
    int windowWidth, windowHeight;
    int x, y;
    bool down;
    // Left edge of the knob inside the eye area, or kNoKnob. The knob is 32 pixels wide with its
    // right edge excluded: with 100 here, x 110 hovers over it and x 132 does not.
    int knob;
    float play, stop, knobHover;
    bool over;
    bool seeks;
    // Compared when seeks is true; in the other rows the 0.0 is a filler.
    double fraction;
    // What letting go of the button at this position would trigger. It depends on the position
    // alone, so rows with down false name a button too.
    Button release;
};

// KnobPosition returns this same value when the duration is zero, so it stands for a knob that is
// neither drawn nor hit.
constexpr int kNoKnob = overlay::kNoKnob;
constexpr float N = overlay::kNormal, Ho = overlay::kHover, P = overlay::kPressed;

// In an eye area of width w the control covers the bottom 32 rows, and pressing at x 54 up to w-71
// seeks. The fraction is (x - 70) / (w - 172), clamped to 0..1: in a 640 area x 304 gives 234 /
// 468 = 0.5, and x 569 gives 499 / 468, clamped to 1. The zone overlaps the stop button, which
// covers x 32..63, so a press from x 54 to 63 does both.
const PointerCase kPointerCases[] = {
    // what                                   type                  W     H    x     y    down knob
    // play stop knob over  seeks  f     release
    {"play button hover", ToInt(EnumStereoType::LeftOnly), 640, 480, 20, 470, false, kNoKnob, Ho, N,
     N, true, false, 0.0, Button::PlayPause},
    {"play button pressed, left of the zone", ToInt(EnumStereoType::LeftOnly), 640, 480, 20, 470,
     true, kNoKnob, P, N, N, true, false, 0.0, Button::PlayPause},
    {"stop press also seeks to the start", ToInt(EnumStereoType::LeftOnly), 640, 480, 60, 470, true,
     kNoKnob, N, P, N, true, true, 0.0, Button::Stop},
    {"stop button just left of the zone", ToInt(EnumStereoType::LeftOnly), 640, 480, 53, 470, true,
     kNoKnob, N, P, N, true, false, 0.0, Button::Stop},
    {"zone start, still on the stop button", ToInt(EnumStereoType::LeftOnly), 640, 480, 54, 470,
     true, kNoKnob, N, P, N, true, true, 0.0, Button::Stop},
    {"x 70 seeks to the start", ToInt(EnumStereoType::LeftOnly), 640, 480, 70, 470, true, kNoKnob,
     N, N, N, true, true, 0.0, Button::None},
    {"middle of the travel", ToInt(EnumStereoType::LeftOnly), 640, 480, 304, 470, true, kNoKnob, N,
     N, N, true, true, 0.5, Button::None},
    {"x w-102 seeks to the end", ToInt(EnumStereoType::LeftOnly), 640, 480, 538, 470, true, kNoKnob,
     N, N, N, true, true, 1.0, Button::None},
    {"past the travel clamps to the end", ToInt(EnumStereoType::LeftOnly), 640, 480, 569, 470, true,
     kNoKnob, N, N, N, true, true, 1.0, Button::None},
    {"x w-70 is past the zone", ToInt(EnumStereoType::LeftOnly), 640, 480, 570, 470, true, kNoKnob,
     N, N, N, true, false, 0.0, Button::None},
    {"hover without the button never seeks", ToInt(EnumStereoType::LeftOnly), 640, 480, 304, 470,
     false, kNoKnob, N, N, N, true, false, 0.0, Button::None},
    {"knob hover", ToInt(EnumStereoType::LeftOnly), 640, 480, 110, 470, false, 100, N, N, Ho, true,
     false, 0.0, Button::None},
    {"right of the knob", ToInt(EnumStereoType::LeftOnly), 640, 480, 132, 470, false, 100, N, N, N,
     true, false, 0.0, Button::None},
    {"band top row", ToInt(EnumStereoType::LeftOnly), 640, 480, 20, 448, false, kNoKnob, Ho, N, N,
     true, false, 0.0, Button::PlayPause},
    {"above the band", ToInt(EnumStereoType::LeftOnly), 640, 480, 20, 447, true, kNoKnob, N, N, N,
     false, false, 0.0, Button::None},
    {"band bottom row", ToInt(EnumStereoType::LeftOnly), 640, 480, 20, 480, false, kNoKnob, Ho, N,
     N, true, false, 0.0, Button::PlayPause},
    {"below the window", ToInt(EnumStereoType::LeftOnly), 640, 480, 20, 481, false, kNoKnob, N, N,
     N, false, false, 0.0, Button::None},
    {"larger window: start", ToInt(EnumStereoType::Anagryph), 800, 600, 70, 590, true, kNoKnob, N,
     N, N, true, true, 0.0, Button::None},
    {"larger window: end", ToInt(EnumStereoType::Anagryph), 800, 600, 698, 590, true, kNoKnob, N, N,
     N, true, true, 1.0, Button::None},
    {"split: right eye's stop", ToInt(EnumStereoType::HorizontallySplitted), 1280, 480, 700, 470,
     false, kNoKnob, N, Ho, N, true, false, 0.0, Button::Stop},
    {"split: right eye's play", ToInt(EnumStereoType::HorizontallySplitted), 1280, 480, 660, 470,
     false, kNoKnob, Ho, N, N, true, false, 0.0, Button::PlayPause},
    {"split: left eye's play", ToInt(EnumStereoType::HorizontallySplitted), 1280, 480, 20, 470,
     false, kNoKnob, Ho, N, N, true, false, 0.0, Button::PlayPause},
    {"split: middle stays in the left eye", ToInt(EnumStereoType::HorizontallySplitted), 1280, 480,
     640, 470, true, kNoKnob, N, N, N, true, false, 0.0, Button::None},
    {"split: right eye's end", ToInt(EnumStereoType::HorizontallySplitted), 1280, 480, 1178, 470,
     true, kNoKnob, N, N, N, true, true, 1.0, Button::None},
    {"split: left eye's end", ToInt(EnumStereoType::HorizontallySplitted), 1280, 480, 538, 470,
     true, kNoKnob, N, N, N, true, true, 1.0, Button::None},
    {"vertical split: upper eye's band", ToInt(EnumStereoType::VerticallySplitted), 640, 480, 20,
     230, false, kNoKnob, Ho, N, N, true, false, 0.0, Button::PlayPause},
    {"vertical split: lower eye's band", ToInt(EnumStereoType::VerticallySplitted), 640, 480, 40,
     470, false, kNoKnob, N, Ho, N, true, false, 0.0, Button::Stop},
    // An eye area of 172 pixels leaves the knob no travel: no division by zero.
    {"no knob travel: at the start", ToInt(EnumStereoType::HorizontallySplitted), 344, 240, 70, 230,
     true, kNoKnob, N, N, N, true, true, 0.0, Button::None},
    {"no knob travel: after it", ToInt(EnumStereoType::HorizontallySplitted), 344, 240, 72, 230,
     true, kNoKnob, N, N, N, true, true, 1.0, Button::None},
    {"vertical split: above the upper band", ToInt(EnumStereoType::VerticallySplitted), 640, 480,
     20, 200, false, kNoKnob, N, N, N, false, false, 0.0, Button::None},
};

// Runs each row through the free functions first and, where no knob is involved, through a whole
// engine, so that the engine's own mapping cannot drift from the functions it should agree with.
TEST(PlayControlPointer, HitTestingAndSeekingTable) {
    for (const PointerCase& c : kPointerCases) {
        SCOPED_TRACE(c.what);
        // The hit test knows nothing of split layouts, so the position must be made local first.
        // In a 1280 pixel horizontal split, x 700 becomes x 60 of a 640 wide area, which is the
        // stop button; in a 480 pixel vertical split, y 470 becomes 230 of 240.
        const overlay::EyeArea area =
            overlay::MapToEyeArea(c.stereoType, c.windowWidth, c.windowHeight, c.x, c.y);
        const overlay::PointerEffect effect =
            overlay::PointAt(area.x, area.y, area.width, area.height, c.knob, c.down);
        EXPECT_FLOAT_EQ(effect.hover[overlay::HoverIndex(overlay::HoverTarget::Play)], c.play);
        EXPECT_FLOAT_EQ(effect.hover[overlay::HoverIndex(overlay::HoverTarget::Stop)], c.stop);
        EXPECT_FLOAT_EQ(effect.hover[overlay::HoverIndex(overlay::HoverTarget::Knob)], c.knobHover);
        EXPECT_EQ(effect.overControl, c.over);
        EXPECT_EQ(effect.seeks, c.seeks);
        if (c.seeks) {
            EXPECT_DOUBLE_EQ(effect.seekFraction, c.fraction);
        }
        EXPECT_EQ(overlay::ReleaseAt(area.x, area.y, area.width, area.height), c.release);

        // The engine maps and hit-tests the same way. Without a movie nothing seeks and no
        // knob was drawn, so only the knob-less cases apply.
        if (c.knob != kNoKnob) continue;
        // A new engine for each row keeps the hover state of one row out of the next.
        StereoEngine engine;
        // The stereo type and the size must be set before the pointer moves, because both decide
        // which eye area the position falls in.
        engine.SetStereoType(c.stereoType);
        engine.Resize(c.windowWidth, c.windowHeight);
        engine.MouseMove(c.x, c.y, c.down);
        // Offset 0 belongs to the play button and 1 to the stop button.
        EXPECT_FLOAT_EQ(Inspect(engine).GetHoverOffset(0), c.play);
        EXPECT_FLOAT_EQ(Inspect(engine).GetHoverOffset(1), c.stop);
        EXPECT_EQ(Inspect(engine).IsPointerOverControl(), c.over);
    }
}

// There is no Resize here, so the rows rely on the engine's initial size: 470 must lie in the band
// and 100 above it.
TEST(PlayControlPointer, LeavingTheBandClearsEveryHover) {
    StereoEngine engine;
    engine.MouseMove(40, 470, true);
    // Without this the checks below would also pass on an engine that never registered the press.
    ASSERT_FLOAT_EQ(Inspect(engine).GetHoverOffset(1), overlay::kPressed);
    engine.MouseMove(40, 100, false);
    EXPECT_FLOAT_EQ(Inspect(engine).GetHoverOffset(1), 0.0f);
    EXPECT_FALSE(Inspect(engine).IsPointerOverControl());
}

// The left edge is position / duration x (w - 172), truncated, plus 54. This is the inverse of
// seeking: half way in a 640 window gives 234 + 54 = 288, whose centre 304 is the x that seeks to
// 0.5. A change to one formula needs the same change in the other.
TEST(PlayControlKnob, SpansFromStartToEnd) {
    struct Case {
        int w;
        double position, duration;
        int left;
    };
    const Case cases[] = {
        {640, 0.0, 3.0, 54},         // covers 54..86, centre 70
        {640, 3.0, 3.0, 640 - 118},  // covers w-118..w-86
        {800, 120.0, 120.0, 800 - 118},
        {640, 1.0, 7.0, 120},  // 66.86 truncated toward zero, + 54
        {640, 1.0, 0.0, overlay::kNoKnob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " " << c.position << "/" << c.duration);
        EXPECT_EQ(overlay::KnobPosition(c.position, c.duration, c.w), c.left);
    }
}

// Minutes run on past 59 instead of turning into hours: 3909 s is 65 x 60 + 9, shown as 65:09.
// Fractions of a second are cut off, not rounded, so 59.99 stays at 00:59.
TEST(PlayControlTime, TextShowsWholeMinutesAndSeconds) {
    struct Case {
        double position, duration;
        const char* text;
    };
    const Case cases[] = {
        {3909.0, 7200.0, "65:09/120:00"},  // a 2-hour movie at 1:05:09
        {0.0, 3.0, "00:00/00:03"},
        {59.99, 61.5, "00:59/01:01"},
        {6000.0, 6000.0, "100:00/100:00"},
    };
    for (const Case& c : cases) {
        // The longest text here, 100:00/100:00, takes 14 bytes with its terminator.
        char text[overlay::kTimeTextSize];
        overlay::FormatPlayTime(text, c.position, c.duration);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(PlayControlQuads, BandLayoutInA640Window) {
    const int w = 640;
    struct Range {
        int left, right;
    };
    // The quads join without gap or overlap: each right edge is the next left edge, from 0 to the
    // full width.
    const Range expected[] = {{0, 32}, {32, 64}, {64, 96}, {96, 512}, {512, 544}, {544, 640}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(overlay::kControlQuads[i].left.At(w), expected[i].left) << i;
        EXPECT_EQ(overlay::kControlQuads[i].right.At(w), expected[i].right) << i;
    }
    // The play button shows pause while playing, in the pressed row when pressed.
    overlay::CellCoords playing =
        overlay::CellTexCoords(overlay::kControlQuads[0], true, overlay::kPressed);
    // The artwork is a grid of 8 columns and 4 rows. Playing moves the first quad from the play
    // symbol to column 1, and the pressed state moves it down to row 2, so t runs from 2/4 to 3/4.
    EXPECT_FLOAT_EQ(playing.s0, 1.0f / 8);
    EXPECT_FLOAT_EQ(playing.s1, 2.0f / 8);
    EXPECT_FLOAT_EQ(playing.t0, 0.5f);
    EXPECT_FLOAT_EQ(playing.t1, 0.75f);
    overlay::CellCoords time = overlay::CellTexCoords(overlay::kControlQuads[5], false, 0.0f);
    // The time field spans three cells, columns 4 to 6 of row 1. At 32 texels a cell that is 96
    // texels for the 96 pixels from 544 to 640, so it is not stretched.
    EXPECT_FLOAT_EQ(time.s0, 4.0f / 8);
    EXPECT_FLOAT_EQ(time.s1, 7.0f / 8);
    EXPECT_FLOAT_EQ(time.t0, 0.25f);
    EXPECT_FLOAT_EQ(time.t1, 0.5f);
}

// Splitting halves the window with integer division, so an odd column or row belongs to neither
// eye: 1281 gives two areas of 640, and 481 gives two of 240. Layouts that do not split give a
// drawn eye the whole window.
TEST(OverlayPlacement, EachEyeInItsOwnPartOfTheWindow) {
    struct Case {
        // A plain integer rather than the enum, so that a value such as 42 can be passed; it must
        // place nothing.
        std::int32_t type;
        unsigned eye;
        int W, H;
        overlay::EyePlacement expected;
    };
    const Case cases[] = {
        {ToInt(EnumStereoType::LeftOnly), 0, 640, 480, {true, 0, 0, 0, 0, 640, 480}},
        {ToInt(EnumStereoType::LeftOnly), 1, 640, 480, {false}},
        {ToInt(EnumStereoType::RightOnly), 0, 640, 480, {false}},
        {ToInt(EnumStereoType::RightOnly), 1, 640, 480, {true, 0, 0, 0, 0, 640, 480}},
        {ToInt(EnumStereoType::HorizontallySplitted), 0, 1281, 480, {true, 0, 0, 0, 0, 640, 480}},
        {ToInt(EnumStereoType::HorizontallySplitted),
         1,
         1281,
         480,
         {true, 640, 0, 640, 0, 640, 480}},
        {ToInt(EnumStereoType::VerticallySplitted), 0, 640, 481, {true, 0, 0, 0, 0, 640, 240}},
        {ToInt(EnumStereoType::VerticallySplitted), 1, 640, 481, {true, 0, 240, 0, 240, 640, 240}},
        {ToInt(EnumStereoType::Sharp3D), 1, 640, 480, {true, 0, 0, 0, 0, 640, 480}},
        {ToInt(EnumStereoType::QuadBuffer), 1, 640, 480, {true, 0, 0, 0, 0, 640, 480}},
        {42, 0, 640, 480, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " eye " << c.eye);
        overlay::EyePlacement p = overlay::PlaceEye(c.type, c.eye, c.W, c.H);
        EXPECT_EQ(p.drawn, c.expected.drawn);
        // For an eye that is not drawn the remaining fields are not compared, so callers have to
        // look at drawn first.
        if (!p.drawn) continue;
        EXPECT_EQ(p.panelX, c.expected.panelX);
        EXPECT_EQ(p.panelY, c.expected.panelY);
        EXPECT_EQ(p.controlX, c.expected.controlX);
        EXPECT_EQ(p.controlY, c.expected.controlY);
        EXPECT_EQ(p.controlWidth, c.expected.controlWidth);
        EXPECT_EQ(p.controlHeight, c.expected.controlHeight);
    }
}

}  // namespace
