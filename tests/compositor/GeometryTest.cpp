// The fitting of the eye quads and the texture extents, without GL.
#include <gtest/gtest.h>

#include "engine/CompositorGeometry.h"
#include "engine/Types.h"

namespace {

// Each test describes a view and up to two pictures as plain numbers, passes them to
// ComputeFrameGeometry and compares the result with values worked out by hand, so no window or
// texture is needed. Two small builders make the inputs: one gives a picture's extent, the other
// puts a format, a stereo type and the extents into a GeometryInput. The tests cover the fit
// inside the drawing area, the shift between the eyes, and the part of each texture that holds
// picture.
PictureExtent Picture(unsigned width, unsigned height, unsigned textureWidth,
                      unsigned textureHeight) {
    // The size is given twice because the picture covers its texture at full size; a scaled-down
    // one has to spell out all six numbers, as scaledDown does below.
    return {width, height, width, height, textureWidth, textureHeight};
}

// Fields not set here keep their defaults, and the expected view aspect of 1.3333 in the plain
// cases depends on them. Leaving out the second extent makes slot 1 empty.
GeometryInput Input(std::int32_t format, std::int32_t type, PictureExtent first,
                    PictureExtent second = {}) {
    GeometryInput input;
    input.view.Format = format;
    input.view.StereoType = type;
    input.slots[0] = first;
    input.slots[1] = second;
    return input;
}

// Half sizes are relative to the eye's drawing area: 1 reaches its edge, less leaves a border,
// more runs past it. The arrays are indexed by eye.
struct FitCase {
    const char* name;
    GeometryInput input;
    float viewAspect;
    bool fitByWidth;
    float halfWidth[2], halfHeight[2];
};

TEST(CompositorGeometry, FitsEachEyeIntoItsDrawingArea) {
    const PictureExtent sideBySide = Picture(1440, 480, 2048, 512);
    const PictureExtent vga = Picture(640, 480, 1024, 512);
    GeometryInput keepOff =
        Input(ToInt(EnumFormat::HorizontallyCombined), ToInt(EnumStereoType::LeftOnly), sideBySide);
    // Same input as the "side by side" case, so only the half height changes, from 0.8889 to 1;
    // the view aspect and the fit direction stay as they were.
    keepOff.keepAspectRatio = false;
    GeometryInput noHeight =
        Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly), vga);
    // A zero height cannot be divided by, so the view aspect is expected to be 1 whatever the
    // width; the 4:3 picture then gets a half height of 1 / 1.3333 = 0.75.
    noHeight.view.ViewportHeight = 0;
    noHeight.view.ViewportWidth = 300;

    // Fitted by width, the half height is view aspect over picture aspect: 1.3333 / 1.7778 = 0.75
    // for 1920 x 1080. Otherwise the half width is picture aspect over view aspect: 0.75 / 1.3333
    // = 0.5625 for 480 x 640. Equal aspects count as fitted by height.
    const FitCase cases[] = {
        // 2 x 640/480 = 2.67 is below the picture's 3.0: fitted by width.
        {"side by side",
         Input(ToInt(EnumFormat::HorizontallyCombined), ToInt(EnumStereoType::LeftOnly),
               sideBySide),
         2.6667f,
         true,
         {1, 1},
         {0.8889f, 0.8889f}},
        {"side by side compressed",
         Input(ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
               ToInt(EnumStereoType::LeftOnly), sideBySide),
         1.3333f,
         true,
         {1, 1},
         {0.4444f, 0.4444f}},
        {"same proportions as the window",
         Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly), vga),
         1.3333f,
         false,
         {1, 1},
         {1, 1}},
        {"wide picture",
         Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly),
               Picture(1920, 1080, 2048, 2048)),
         1.3333f,
         true,
         {1, 1},
         {0.75f, 0.75f}},
        {"tall picture",
         Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly),
               Picture(480, 640, 512, 1024)),
         1.3333f,
         false,
         {0.5625f, 0.5625f},
         {1, 1}},
        {"horizontal split halves the view",
         Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::HorizontallySplitted), vga),
         0.6667f,
         true,
         {1, 1},
         {0.5f, 0.5f}},
        {"vertical split doubles the view",
         Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::VerticallySplitted), vga),
         2.6667f,
         false,
         {0.5f, 0.5f},
         {1, 1}},
        {"one above the other",
         Input(ToInt(EnumFormat::VerticallyCombined), ToInt(EnumStereoType::LeftOnly),
               Picture(640, 960, 1024, 1024)),
         0.6667f,
         false,
         {1, 1},
         {1, 1}},
        {"proportions not kept", keepOff, 2.6667f, true, {1, 1}, {1, 1}},
        {"window without height", noHeight, 1.0f, true, {1, 1}, {0.75f, 0.75f}},
        {"no picture in slot 0",
         Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly), {}),
         1.3333f,
         true,
         {1, 1},
         {1.3333f, 1.3333f}},
        // Slot 0 decides the fit for both; the right eye keeps its own proportions.
        {"eyes of different proportions",
         Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly), vga,
               Picture(1280, 480, 2048, 512)),
         1.3333f,
         false,
         {1, 2},
         {1, 1}},
        // Both eyes of a combined picture come from slot 0, whatever slot 1 last held.
        {"combined picture beside a slot 1 picture",
         Input(ToInt(EnumFormat::HorizontallyCombined), ToInt(EnumStereoType::LeftOnly), sideBySide,
               vga),
         2.6667f,
         true,
         {1, 1},
         {0.8889f, 0.8889f}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameGeometry g = ComputeFrameGeometry(c.input);
        // The table's numbers are rounded to four decimals, hence a tolerance instead of an exact
        // match.
        EXPECT_NEAR(g.viewAspect, c.viewAspect, 1e-3);
        EXPECT_EQ(g.fitByWidth, c.fitByWidth);
        for (int eye = 0; eye < 2; ++eye) {
            EXPECT_NEAR(g.halfWidth[eye], c.halfWidth[eye], 1e-3) << "eye " << eye;
            EXPECT_NEAR(g.halfHeight[eye], c.halfHeight[eye], 1e-3) << "eye " << eye;
        }
    }
}

TEST(CompositorGeometry, OffsetPushesTheEyesApart) {
    // A 4:3 picture fills the default view, so without an offset the quads would run from -1 to 1
    // and any difference comes from the offset alone.
    GeometryInput input = Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly),
                                Picture(640, 480, 1024, 512));
    input.view.Offset = 0.1f;
    const FrameGeometry g = ComputeFrameGeometry(input);
    // Eye 0 moves right by 0.1 and eye 1 left by 0.1; both keep their width of 2.
    EXPECT_FLOAT_EQ(g.quad[0].x0, -0.9f);
    EXPECT_FLOAT_EQ(g.quad[0].x1, 1.1f);
    EXPECT_FLOAT_EQ(g.quad[1].x0, -1.1f);
    EXPECT_FLOAT_EQ(g.quad[1].x1, 0.9f);
    // The offset is horizontal only, so the bottom and top edges stay at -1 and 1.
    EXPECT_FLOAT_EQ(g.quad[0].y0, -1.0f);
    EXPECT_FLOAT_EQ(g.quad[1].y1, 1.0f);
}

TEST(CompositorGeometry, TextureExtentsCoverThePictureAndBorrowFromTheOtherSlot) {
    struct Case {
        const char* name;
        PictureExtent first, second;
        float s0, t0, s1, t1;
    };
    // A picture scaled down to fit the largest texture keeps its own size for the proportions
    // but covers only the scaled part of the texture.
    const PictureExtent scaledDown = {5000, 100, 4096, 81, 4096, 128};
    // Extents are picture size over texture size: 720 / 1024 = 0.703125 and 480 / 512 = 0.9375. An
    // empty slot takes both values from the other one.
    const Case cases[] = {
        {"both pictures", Picture(720, 480, 1024, 512), Picture(100, 60, 128, 64), 0.703125f,
         0.9375f, 0.78125f, 0.9375f},
        {"slot 0 empty", {}, Picture(100, 60, 128, 64), 0.78125f, 0.9375f, 0.78125f, 0.9375f},
        {"slot 1 empty", Picture(720, 480, 1024, 512), {}, 0.703125f, 0.9375f, 0.703125f, 0.9375f},
        {"scaled down", scaledDown, {}, 1.0f, 81.0f / 128.0f, 1.0f, 81.0f / 128.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameGeometry g = ComputeFrameGeometry(Input(
            ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly), c.first, c.second));
        EXPECT_FLOAT_EQ(g.s[0], c.s0);
        EXPECT_FLOAT_EQ(g.t[0], c.t0);
        EXPECT_FLOAT_EQ(g.s[1], c.s1);
        EXPECT_FLOAT_EQ(g.t[1], c.t1);
    }
    const FrameGeometry wide = ComputeFrameGeometry(
        Input(ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly), scaledDown));
    // 5000 / 100 gives exactly 50, whereas the scaled 4096 / 81 would give about 50.57, so this
    // tells which size the proportions come from.
    EXPECT_FLOAT_EQ(wide.eyeAspect[0], 50.0f);
}

}  // namespace
