// Fitting, offset, zoom and pan, the stencil patterns at any window size, the colour mixes,
// missing eyes, the fade, and the GL state a frame leaves behind.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "testkit/EngineInspection.h"
#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

// Draws known pictures through a stereo engine into a real GL window and compares pixels read back
// at chosen places with colours worked out by hand. The fixture supplies window, engine and
// temporary folder; a test saves pictures to files, opens them into slot 0 (left) and slot 1
// (right), sets the view, calls DrawFrame and only then probes the frame. Window coordinates count
// from the lower left, picture rows from the top. The engine keeps its settings between frames, so
// the tables of cases set again whatever they vary. The stereo buffer test stands outside the
// fixture because it needs a window of its own.
constexpr Rgb kLeft = {220, 180, 40};
constexpr Rgb kRight = {30, 90, 210};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kBlack = {0, 0, 0};

// A place in the window, counted from its lower left corner, and the colour it must show.
struct PixelProbe {
    int x, y;
    Rgb expected;
};

// Call it after DrawFrame. One Frame serves all the probes, so they are judged on the same
// drawing, and a wrong pixel does not stop the others from being reported.
void ExpectPixels(int width, int height, const std::vector<PixelProbe>& probes) {
    const Frame frame(width, height);
    for (const PixelProbe& p : probes)
        EXPECT_TRUE(Near(frame.at(p.x, p.y), p.expected)) << "at (" << p.x << ", " << p.y << ")";
}

// The sum of the channel differences. kLeft and kRight are 190 + 90 + 170 = 450 apart, so a pixel
// blended a little towards some other colour still lies clearly nearer to one of them.
int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class CompositorView : public ::testing::Test {
  protected:
    void SetUp() override {
        window = WindowOfSize(640, 480);
        if (window == nullptr) GTEST_SKIP() << "no GL window";
        engine = MakeEngine(*window);
    }
    void TearDown() override {
        // googletest runs TearDown even when SetUp has skipped the test, and the engine is still
        // null then.
        if (engine) engine->ReleaseGL();
    }

    // Opens the two pictures into the slots; an empty picture leaves its slot empty.
    void OpenPair(const Picture& left, const Picture& right) {
        // A default Picture has width 0 and stands for no picture. Both slots are opened on every
        // call, so nothing from an earlier case stays behind. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        const std::string l = left.width ? Save(dir, "left.png", left) : "none";
        const std::string r = right.width ? Save(dir, "right.png", right) : "none";
        ASSERT_TRUE(engine->OpenSource(0, l.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, r.c_str(), false));
    }
    // 64 x 48 has the proportions of the 640 x 480 window, so a single eye fills the window to its
    // edges even while proportions are kept.
    void OpenSolidPair() { OpenPair(Solid(64, 48, kLeft), Solid(64, 48, kRight)); }

    testsupport::GLTestWindow* window = nullptr;
    std::unique_ptr<StereoEngine> engine;
    testsupport::TempDir dir;
};

TEST_F(CompositorView, SideBySidePicturesKeepTheirProportions) {
    constexpr Rgb a = {200, 60, 60}, b = {60, 60, 200};
    // Each half is 720 x 480, a ratio of 1.5, so at 640 pixels wide it is 640 / 1.5 = 426.7 rows
    // high, with 26.7 rows left free below and above. Taken as compressed, a half stands for the
    // full 1440 x 480, a ratio of 3, and gets only 213.3 rows.
    Picture side(1440, 480, a);
    side.Fill(720, 0, 720, 480, b);
    const std::string file = Save(dir, "side.png", side);

    struct Case {
        const char* name;
        std::int32_t format, method;
        bool keepAspect;
        // The probes near the top and bottom lie four to six rows to either side of the computed
        // edge, so rounding or filtering at the edge itself cannot decide the result.
        std::vector<PixelProbe> probes;
    };
    // Fitted by width: hy 0.89 covers rows 27-453, hy 0.44 rows 134-346.
    const Case cases[] = {
        {"full halves, left eye",
         ToInt(EnumFormat::HorizontallyCombined),
         ToInt(EnumStereoType::LeftOnly),
         true,
         {{320, 22, kBase},
          {320, 31, a},
          {5, 240, a},
          {635, 240, a},
          {320, 449, a},
          {320, 458, kBase}}},
        {"full halves, right eye",
         ToInt(EnumFormat::HorizontallyCombined),
         ToInt(EnumStereoType::RightOnly),
         true,
         {{320, 22, kBase}, {320, 240, b}, {320, 458, kBase}}},
        {"compressed halves",
         ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
         ToInt(EnumStereoType::LeftOnly),
         true,
         {{320, 128, kBase}, {320, 139, a}, {320, 341, a}, {320, 352, kBase}}},
        {"proportions not kept",
         ToInt(EnumFormat::HorizontallyCombined),
         ToInt(EnumStereoType::LeftOnly),
         false,
         {{320, 1, a}, {320, 478, a}, {1, 240, a}, {638, 240, a}}},
    };
    // The file is opened once. The cases change only settings, so format, method and proportions
    // must take effect on a picture that is already loaded.
    ASSERT_TRUE(engine->OpenSource(0, file.c_str(), false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->SetFormat(c.format);
        engine->SetStereoType(c.method);
        engine->SetKeepAspectRatio(c.keepAspect);
        engine->DrawFrame();
        ExpectPixels(640, 480, c.probes);
    }
}

// A picture drawn at its own size is drawn with nearest texels, which must give exactly its
// pixels; anything scaled or zoomed must still be filtered, even after an exact drawing of the
// same texture.
TEST_F(CompositorView, PicturesAtTheirOwnSizeKeepEveryPixelAndScaledOnesAreFiltered) {
    // Every pixel differs from its neighbours; the right half differs from the left in blue.
    auto texel = [](int x, int y, bool right) {
        // Blue flips between 0 and 255 from one texel to the next, like a checkerboard, and the
        // right half has it inverted. For example, texel (1, 0) is (37, 5, 255) on the left and
        // (37, 5, 0) on the right.
        return Rgb{std::uint8_t((x * 37 + y * 11) & 0xff), std::uint8_t((x * 5 + y * 71) & 0xff),
                   std::uint8_t(right ? 255 - ((x + y) & 1) * 255 : ((x + y) & 1) * 255)};
    };
    // Each half is 640 x 480, exactly the window, so at zoom 1 one texel falls on one pixel.
    Picture pair(1280, 480, {});
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 1280; ++x) pair.at(x, y) = texel(x % 640, y, x >= 640);
    ASSERT_TRUE(engine->OpenSource(0, Save(dir, "pair.png", pair).c_str(), false));

    struct Case {
        const char* name;
        std::int32_t format, method;
        float zoom;
        bool exact;  // every pixel one of the eyes' own at that place, else some filtered
    };
    // The order matters: exact and filtered drawings of the same texture follow each other in both
    // directions, so a filter choice left over from the previous case would be used by the next
    // one.
    const Case cases[] = {
        {"left eye at its own size", ToInt(EnumFormat::HorizontallyCombined),
         ToInt(EnumStereoType::LeftOnly), 1.0f, true},
        {"rows at their own size", ToInt(EnumFormat::HorizontallyCombined),
         ToInt(EnumStereoType::HorizontallyInterLeaved), 1.0f, true},
        {"compressed halves stretched", ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
         ToInt(EnumStereoType::LeftOnly), 1.0f, false},
        {"rows of stretched halves", ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
         ToInt(EnumStereoType::HorizontallyInterLeaved), 1.0f, false},
        {"left eye zoomed", ToInt(EnumFormat::HorizontallyCombined),
         ToInt(EnumStereoType::LeftOnly), 1.5f, false},
        {"left eye at its own size again", ToInt(EnumFormat::HorizontallyCombined),
         ToInt(EnumStereoType::LeftOnly), 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->SetFormat(c.format);
        engine->SetStereoType(c.method);
        engine->SetZoom(c.zoom);
        engine->DrawFrame();
        const Frame frame(640, 480);
        int own = 0, blue = 0, filtered = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const Rgb got = frame.at(x, y);
                // Frame rows count upwards and picture rows downwards: frame row 0 shows picture
                // row 479.
                const Rgb left = texel(x, 479 - y, false), right = texel(x, 479 - y, true);
                // Either eye's pixel is accepted, since interleaved rows show both. Which eye
                // belongs on which row is left to StencilPatternsFollowTheWindowAtAnySize.
                own += got == left || got == right;
                // Neighbouring texels' blue is 0 and 255: only filtering gives anything between.
                const bool between = got.b > 40 && got.b < 215;
                blue += !between;
                filtered += between;
            }
        }
        if (c.exact) {
            EXPECT_EQ(own, 640 * 480);
        } else {
            // A quarter of the window, 76800 pixels, is enough. A compressed half counts as 1280 x
            // 480 and fits into 640 x 240, so half the window shows no picture at all, and some of
            // the pixels that do may still fall on a single texel.
            EXPECT_GT(filtered, 640 * 480 / 4) << blue << " pixels unfiltered";
        }
    }
    engine->SetZoom(1.0f);
}

TEST_F(CompositorView, OffsetZoomAndPanMoveThePicture) {
    // A 4 x 4 grid of cells, each of its own colour; cell (column, row) with row 0 on top.
    auto cell = [](int column, int row) {
        // Red tells the column and green the row: cell (3, 2) is (230, 160, 72). The largest
        // values are 230 for red and green and the smallest blue is 60, so nothing wraps in 8
        // bits.
        return Rgb{std::uint8_t(20 + column * 70), std::uint8_t(20 + row * 70),
                   std::uint8_t(240 - (column * 4 + row) * 12)};
    };
    // The window enlarges the grid ten times, so a cell covers 160 x 120 pixels and the top left
    // one has its centre at (80, 420).
    Picture grid(64, 48, {});
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            grid.Fill(column * 16, row * 12, 16, 12, cell(column, row));
    // The right eye needs only one colour, because its case looks just for where the picture ends:
    // moved 32 pixels to the left, its edge lies at 608, between the probes at 604 and 612.
    Picture other(64, 48, kRight);

    struct Case {
        const char* name;
        std::int32_t method;
        // Pan names the point that comes to the centre, in half-windows from the middle, with
        // positive panY going down the picture. Zoom 2 with panX 0.5 shows the range 0 to 1
        // across, which is columns 2 and 3; with panY 0 the middle rows 1 and 2 remain.
        float offset, zoom, panX, panY;
        std::vector<PixelProbe> probes;
    };
    const Case cases[] = {
        {"as loaded",
         ToInt(EnumStereoType::LeftOnly),
         0,
         1,
         0,
         0,
         {{80, 420, cell(0, 0)},
          {560, 420, cell(3, 0)},
          {80, 60, cell(0, 3)},
          {560, 60, cell(3, 3)}}},
        // 0.1 of the half-width is 32 pixels: the left eye moves right, the right eye left.
        {"offset, left eye",
         ToInt(EnumStereoType::LeftOnly),
         0.1f,
         1,
         0,
         0,
         {{28, 420, kBase}, {44, 420, cell(0, 0)}, {630, 420, cell(3, 0)}}},
        {"offset, right eye",
         ToInt(EnumStereoType::RightOnly),
         0.1f,
         1,
         0,
         0,
         {{4, 240, kRight}, {604, 240, kRight}, {612, 240, kBase}}},
        // The vertex at x = 0.5 lands at the centre: the right half, twice as large.
        {"zoom on the right half",
         ToInt(EnumStereoType::LeftOnly),
         0,
         2,
         0.5f,
         0,
         {{160, 360, cell(2, 1)},
          {480, 360, cell(3, 1)},
          {160, 120, cell(2, 2)},
          {480, 120, cell(3, 2)}}},
        {"zoom on the lower right",
         ToInt(EnumStereoType::LeftOnly),
         0,
         2,
         0.5f,
         0.5f,
         {{160, 360, cell(2, 2)},
          {480, 360, cell(3, 2)},
          {160, 120, cell(2, 3)},
          {480, 120, cell(3, 3)}}},
        {"zoom on the upper left",
         ToInt(EnumStereoType::LeftOnly),
         0,
         2,
         -0.5f,
         -0.5f,
         {{160, 360, cell(0, 0)},
          {480, 360, cell(1, 0)},
          {160, 120, cell(0, 1)},
          {480, 120, cell(1, 1)}}},
    };
    OpenPair(grid, other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five settings are written for every case, because the engine would otherwise carry
        // the zoom or offset of the case before into this one.
        engine->SetStereoType(c.method);
        engine->SetOffset(c.offset);
        engine->SetZoom(c.zoom);
        engine->SetPanX(c.panX);
        engine->SetPanY(c.panY);
        engine->DrawFrame();
        ExpectPixels(640, 480, c.probes);
    }
}

TEST_F(CompositorView, StencilPatternsFollowTheWindowAtAnySize) {
    OpenSolidPair();
    engine->SetKeepAspectRatio(false);  // every window row and column shows an eye

    struct Method {
        std::int32_t type;
        int countsX, countsY;  // a pixel is marked where countsX * x + countsY * y is even
        // For the interleaved methods these are the plain eye colours. Sharp3D swaps green between
        // the eyes: a marked column takes red and blue from the left and green from the right,
        // (220, 90, 40), and an unmarked one the reverse, (30, 180, 210).
        Rgb marked, unmarked;
    };
    const Method methods[] = {
        {ToInt(EnumStereoType::HorizontallyInterLeaved), 0, 1, kLeft, kRight},
        {ToInt(EnumStereoType::VerticallyInterLeaved), 1, 0, kLeft, kRight},
        {ToInt(EnumStereoType::Sharp3D),
         1,
         0,
         {kLeft.r, kRight.g, kLeft.b},
         {kRight.r, kLeft.g, kRight.b}},
        {ToInt(EnumStereoType::Checkerboard), 1, 1, kLeft, kRight},
    };
    struct Size {
        int width, height;
    };
    // 643 and 801 are not multiples of 8, so a pattern row does not end on a whole byte, and the
    // odd heights move the top row to the other eye. Returning to the first size tries shrinking
    // as well as growing.
    const Size sizes[] = {{640, 480}, {643, 481}, {801, 601}, {640, 480}};

    for (const Method& m : methods) {
        engine->SetStereoType(m.type);
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(MethodName(m.type)) + " at " + std::to_string(size.width) +
                         " x " + std::to_string(size.height));
            // The window and the engine are told the size separately and must agree, as the
            // pattern is laid out for the size the engine was given.
            ResizeWindow(*window, size.width, size.height);
            engine->Resize(size.width, size.height);
            // Resize only marks the pattern as out of date; the next DrawFrame rebuilds it and
            // clears the mark.
            EXPECT_TRUE(Inspect(*engine).IsPatternDirty());
            engine->DrawFrame();
            EXPECT_FALSE(Inspect(*engine).IsPatternDirty());

            // Rows and columns counted from the window's lower left, whatever its size. At
            // the window's edges the picture's filtering blends in its border, so each pixel
            // is told apart by the nearer of the two eyes' colours.
            const int w = size.width, h = size.height;
            const Frame frame(w, h);
            // Three points on each side of the middle lines and one corner, where a pattern of the
            // wrong size would show first. In the 643 x 481 checkerboard the corner is (642, 480),
            // an even sum and so marked; in 640 x 480 it is (639, 479), also even, though its row
            // alone is odd.
            const std::pair<int, int> probes[] = {{w / 2, 0},     {w / 2, 1},     {w / 2, h - 2},
                                                  {w / 2, h - 1}, {0, h / 2},     {1, h / 2},
                                                  {w - 2, h / 2}, {w - 1, h / 2}, {w - 1, h - 1}};
            for (auto [x, y] : probes) {
                const bool marked = (m.countsX * x + m.countsY * y) % 2 == 0;
                const Rgb shown = frame.at(x, y);
                EXPECT_EQ(Distance(shown, m.marked) < Distance(shown, m.unmarked), marked)
                    << "at (" << x << ", " << y << ") " << testsupport::ToString(shown);
            }
        }
    }
}

TEST_F(CompositorView, StipplePatternIgnoresLeftOverPixelUnpackState) {
    OpenSolidPair();

    // GL reads bitmaps from memory under these settings. A pattern handed over without setting
    // them aside would have its rows skewed and the bits in each byte mirrored.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    engine->SetStereoType(ToInt(EnumStereoType::VerticallyInterLeaved));
    engine->DrawFrame();
    ExpectPixels(640, 480, {{0, 240, kLeft}, {1, 240, kRight}, {320, 100, kLeft}});

    // The engine must put back the values it found, not GL's defaults, so the odd settings from
    // above are expected again.
    GLint rowLength = 0, lsbFirst = 0, alignment = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(rowLength, 7);
    EXPECT_EQ(lsbFirst, GL_TRUE);
    EXPECT_EQ(alignment, 8);
    // The settings belong to the context and would outlive this test. Alignment goes to 1 rather
    // than GL's default of 4, because 1 is what FramePutsBackTheStateItChanges expects after a
    // frame.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

TEST_F(CompositorView, AnaglyphAndSharp3DMixTheEyes) {
    struct Case {
        const char* name;
        std::int32_t method;
        Rgb left, right;
        // Anaglyph takes red from the left eye and blue from the right and leaves green at 0, the
        // same in every column. Sharp3D differs by column, so both parities are probed.
        Rgb evenColumn, oddColumn;
    };
    const Case cases[] = {
        {"Sharp3D, white and black",
         ToInt(EnumStereoType::Sharp3D),
         kWhite,
         kBlack,
         {255, 0, 255},
         {0, 255, 0}},
        {"anaglyph, white and black",
         ToInt(EnumStereoType::Anagryph),
         kWhite,
         kBlack,
         {255, 0, 0},
         {255, 0, 0}},
        {"anaglyph, both white",
         ToInt(EnumStereoType::Anagryph),
         kWhite,
         kWhite,
         {255, 0, 255},
         {255, 0, 255}},
        {"anaglyph, black and white",
         ToInt(EnumStereoType::Anagryph),
         kBlack,
         kWhite,
         {0, 0, 255},
         {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPair(Solid(64, 48, c.left), Solid(64, 48, c.right));
        engine->SetStereoType(c.method);
        engine->DrawFrame();
        ExpectPixels(640, 480,
                     {{100, 100, c.evenColumn},
                      {101, 100, c.oddColumn},
                      {500, 400, c.evenColumn},
                      {501, 400, c.oddColumn}});
    }
}

TEST_F(CompositorView, AnEyeWithoutTextureIsSkipped) {
    const Picture left = Solid(64, 48, kLeft), right = Solid(64, 48, kRight), none;
    struct Case {
        const char* name;
        std::int32_t method;
        // These refer to the pictures declared above, which therefore have to outlive the table.
        const Picture &first, &second;
        bool deleteSecondTexture;
        std::vector<PixelProbe> probes;
    };
    // Split halves letterbox each eye in rows 120-360.
    const Case cases[] = {
        {"right eye empty",
         ToInt(EnumStereoType::HorizontallySplitted),
         left,
         none,
         false,
         {{160, 240, kLeft}, {480, 240, kBase}}},
        {"left eye empty",
         ToInt(EnumStereoType::HorizontallySplitted),
         none,
         right,
         false,
         {{160, 240, kBase}, {480, 240, kRight}}},
        {"right texture deleted",
         ToInt(EnumStereoType::HorizontallySplitted),
         left,
         right,
         true,
         {{160, 240, kLeft}, {480, 240, kBase}}},
        {"anaglyph, left eye empty",
         ToInt(EnumStereoType::Anagryph),
         none,
         right,
         false,
         {{320, 240, {0, 0, kRight.b}}}},
        {"no textures at all",
         ToInt(EnumStereoType::VerticallyInterLeaved),
         none,
         none,
         false,
         {{320, 240, kBase}, {321, 240, kBase}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPair(c.first, c.second);
        if (c.deleteSecondTexture) {
            // The texture goes away behind the engine's back, which still holds its number.
            // DrawFrame has to treat the slot as empty instead of drawing a rectangle without a
            // picture.
            const GLuint texture = Inspect(*engine).GetTexture(1);
            glDeleteTextures(1, &texture);
        }
        engine->SetStereoType(c.method);
        engine->DrawFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ExpectPixels(640, 480, c.probes);
    }
}

// Lays one colour over another with weight alpha, rounding to the nearest value. Mix(kRight,
// kLeft, 0.75f) gives red 30 * 0.75 + 220 * 0.25 = 77.5, so 78, and in full (78, 113, 168).
Rgb Mix(Rgb over, Rgb under, float alpha) {
    auto channel = [alpha](int a, int b) {
        return static_cast<std::uint8_t>(a * alpha + b * (1.0f - alpha) + 0.5f);
    };
    return {channel(over.r, under.r), channel(over.g, under.g), channel(over.b, under.b)};
}

TEST_F(CompositorView, NewPictureFadesInOverFourSeconds) {
    // Time stands still unless the test advances it, which makes the level after each frame
    // exactly predictable.
    platform::ScopedTestClock clock(5000);
    const std::string oldFile = Save(dir, "old.png", Solid(64, 48, kLeft));
    const std::string newFile = Save(dir, "new.png", Solid(64, 48, kRight));
    const PixelProbe centre = {320, 240, {}};

    // The blend at a given level, with no time passing.
    ASSERT_TRUE(engine->OpenSource(0, oldFile.c_str(), false));
    engine->DrawFrame();
    // Switched on only after the old picture has been drawn, so that one appears without a fade
    // and is there to be faded from.
    engine->SetTransition(true);
    ASSERT_TRUE(engine->OpenSource(0, newFile.c_str(), false));
    EXPECT_FLOAT_EQ(Inspect(*engine).GetTransitionLevel(), 1.0f);
    // The level is the share still missing from the new picture: at 0.25 it is drawn with weight
    // 0.75 over what the window already shows.
    Inspect(*engine).SetTransitionLevel(0.25f);
    engine->DrawFrame();
    ExpectPixels(640, 480, {{centre.x, centre.y, Mix(kRight, kLeft, 0.75f)}});

    // The run-down needs the frame-to-frame time, which the overlay's timing keeps.
    engine->SetStatistics(true);
    clock.Advance(600);
    engine->DrawFrame();
    clock.Advance(600);
    engine->DrawFrame();
    const bool timed = Inspect(*engine).GetFramesPerSecond() > 0.0f;
    engine->SetStatistics(false);
    if (!timed) GTEST_SKIP() << "frame timing is not part of this build yet";

    ASSERT_TRUE(engine->OpenSource(0, oldFile.c_str(), false));
    // With the transition on, opening the old picture has started a fade as well; level 0 ends it,
    // so the next frame shows that picture whole.
    Inspect(*engine).SetTransitionLevel(0.0f);
    engine->DrawFrame();
    ASSERT_TRUE(engine->OpenSource(0, newFile.c_str(), false));
    // Follows what the window holds. Each frame is laid over the result of the one before, so the
    // mixes build up instead of starting again from the old picture.
    Rgb shown = kLeft;
    const float levels[] = {0.75f, 0.5f, 0.25f, 0.0f};
    float level = 1.0f;
    for (float next : levels) {
        clock.Advance(1000);
        engine->DrawFrame();
        // A frame is drawn at the level it finds and lowers it afterwards. The first one therefore
        // has weight 0 and changes nothing, although the level then reads 0.75. Red goes 220, 173,
        // 102, 48 over the four frames.
        shown = Mix(kRight, shown, 1.0f - level);
        SCOPED_TRACE("drawn at level " + std::to_string(level));
        EXPECT_NEAR(Inspect(*engine).GetTransitionLevel(), next, 1e-4);
        ExpectPixels(640, 480, {{centre.x, centre.y, shown}});
        level = next;
    }
    // The level reached 0 only after the fourth frame was drawn, so it takes one more to show the
    // new picture at full weight.
    clock.Advance(1000);
    engine->DrawFrame();
    ExpectPixels(640, 480, {{centre.x, centre.y, kRight}, {5, 5, kRight}});

    // Without the transition the new picture shows at once.
    engine->SetTransition(false);
    ASSERT_TRUE(engine->OpenSource(0, oldFile.c_str(), false));
    clock.Advance(16);
    engine->DrawFrame();
    ExpectPixels(640, 480, {{centre.x, centre.y, kLeft}});
}

// With the statistics panel and the play control too: the overlay has its own eye buffers,
// stencil tests and blending to undo.
TEST_F(CompositorView, FramePutsBackTheStateItChanges) {
    OpenSolidPair();
    // Walks the methods by number, QuadBuffer included, which relies on their values being
    // consecutive.
    for (std::int32_t type = ToInt(EnumStereoType::LeftOnly);
         type <= ToInt(EnumStereoType::QuadBuffer); ++type) {
        for (bool fading : {false, true}) {
            const bool overlay = fading;
            SCOPED_TRACE(std::string(MethodName(type)) + (fading ? ", fading, overlay" : ""));
            engine->SetStatistics(overlay);
            engine->SetPlayControl(overlay ? ToInt(EnumPlayControl::Show)
                                           : ToInt(EnumPlayControl::Hide));
            engine->SetTransition(fading);
            // No new picture is opened here, so the level is set by hand: 0.5 makes the frame go
            // through its blending, 0 keeps it out.
            Inspect(*engine).SetTransitionLevel(fading ? 0.5f : 0.0f);
            engine->SetStereoType(type);
            engine->DrawFrame();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // Sharp3D ends its eyes with only green writable; the overlay must get them all.
            GLboolean mask[4] = {};
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
            EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
            EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
            EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
            GLint value = 0;
            // The blend function is checked although blending is off, because whoever enables it
            // next relies on the factors already being there.
            glGetIntegerv(GL_BLEND_SRC, &value);
            EXPECT_EQ(value, GL_SRC_ALPHA);
            glGetIntegerv(GL_BLEND_DST, &value);
            EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
            EXPECT_EQ(value, 1);
            glGetIntegerv(GL_MATRIX_MODE, &value);
            EXPECT_EQ(value, GL_MODELVIEW);
            // Depth 1 means that every push was matched by a pop. GL guarantees only two levels
            // for the projection stack, so even one matrix left behind per frame would soon
            // overflow it.
            glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
            EXPECT_EQ(value, 1);
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
            EXPECT_EQ(value, 1);
        }
    }
}

// Needs a display with right buffers, which Xvfb does not offer.
TEST(CompositorQuadBuffer, DrawsEachEyeIntoItsOwnBuffer) {
    testsupport::GLTestWindow stereo(320, 240, true);
    if (!stereo.ok()) {
        // Later tests draw in the shared window, so its context has to be current again on this
        // way out as well as at the end.
        if (SharedWindow().ok()) SharedWindow().MakeCurrent();
        GTEST_SKIP() << "no stereo visual on this display";
    }
    testsupport::TempDir dir;
    const std::string left = Save(dir, "left.png", Solid(64, 48, kLeft));
    const std::string right = Save(dir, "right.png", Solid(64, 48, kRight));
    auto engine = MakeEngine(stereo);
    ASSERT_TRUE(engine->OpenSource(0, left.c_str(), false));
    ASSERT_TRUE(engine->OpenSource(1, right.c_str(), false));
    engine->SetQuadBufferAvailable(true);
    engine->SetStereoType(ToInt(EnumStereoType::QuadBuffer));
    engine->DrawFrame();
    // A single DrawFrame must have filled both back buffers; each is read at the centre of the 320
    // x 240 window.
    EXPECT_TRUE(Near(stereo.BufferPixel(GL_BACK_LEFT, 160, 120), kLeft));
    EXPECT_TRUE(Near(stereo.BufferPixel(GL_BACK_RIGHT, 160, 120), kRight));
    // Texture names belong to the context that is current, so the engine lets go of its own before
    // the shared window takes over.
    engine->ReleaseGL();
    if (SharedWindow().ok()) SharedWindow().MakeCurrent();
}

}  // namespace
}  // namespace compositortest
