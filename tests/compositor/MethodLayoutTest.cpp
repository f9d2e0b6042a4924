// Every presentation method with every source layout, swap off and on: which eye's picture,
// and which quadrant of it, lands at which window position.
#include <gtest/gtest.h>

#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

// Every channel value occurs once, so a mix of eyes or quadrants cannot match by chance.
constexpr Quadrants kLeftEye = {{240, 40, 80}, {200, 120, 20}, {160, 200, 240}, {120, 240, 160}};
constexpr Quadrants kRightEye = {{20, 220, 130}, {60, 160, 200}, {100, 80, 40}, {80, 20, 100}};
constexpr Rgb kUnused = {255, 255, 255};  // slot 1 while a combined picture is shown

constexpr int kEyeWidth = 64, kEyeHeight = 48;  // 4:3, as the window

enum class Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };
// What a window pixel shows, in terms of what the left and the right eye show there.
enum class Shows { LeftEye, RightEye, Anaglyph, SharpMarked, SharpUnmarked, Base };

struct Probe {
    int x, y;  // window pixel, y from the bottom
    Shows shows;
    Quadrant quadrant;
};

struct MethodCase {
    std::int32_t method;
    std::vector<Probe> probes;
};

Rgb QuadrantColour(const Quadrants& q, Quadrant which) {
    switch (which) {
        case Quadrant::TopLeft:
            return q.topLeft;
        case Quadrant::TopRight:
            return q.topRight;
        case Quadrant::BottomLeft:
            return q.bottomLeft;
        case Quadrant::BottomRight:
            return q.bottomRight;
    }
    return {};
}

Rgb Expected(const Probe& p, bool swap) {
    const Rgb left = QuadrantColour(swap ? kRightEye : kLeftEye, p.quadrant);
    const Rgb right = QuadrantColour(swap ? kLeftEye : kRightEye, p.quadrant);
    switch (p.shows) {
        case Shows::LeftEye:
            return left;
        case Shows::RightEye:
            return right;
        case Shows::Anaglyph:  // default eye colours: red and blue
            return {left.r, 0, right.b};
        case Shows::SharpMarked:
            return {left.r, right.g, left.b};
        case Shows::SharpUnmarked:
            return {right.r, left.g, right.b};
        case Shows::Base:
            return kBase;
    }
    return {};
}

using Q = Quadrant;
using S = Shows;

// In a 640 x 480 window every layout below fills the window with each eye; the split methods
// letterbox each eye's 4:3 picture in its half (rows 120-360, or columns 160-480).
std::vector<Probe> Full(Shows shows, int dx = 0, int dy = 0) {
    return {{160 + dx, 360 + dy, shows, Q::TopLeft},
            {480 + dx, 360 + dy, shows, Q::TopRight},
            {160 + dx, 120 + dy, shows, Q::BottomLeft},
            {480 + dx, 120 + dy, shows, Q::BottomRight}};
}

std::vector<Probe> Join(std::vector<Probe> a, const std::vector<Probe>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<MethodCase>& MethodCases() {
    static const std::vector<MethodCase> cases = {
        {ToInt(EnumStereoType::LeftOnly), Full(S::LeftEye)},
        {ToInt(EnumStereoType::RightOnly), Full(S::RightEye)},
        {ToInt(EnumStereoType::Anagryph), Full(S::Anaglyph)},
        {ToInt(EnumStereoType::HorizontallySplitted),
         {{80, 300, S::LeftEye, Q::TopLeft},
          {240, 300, S::LeftEye, Q::TopRight},
          {80, 180, S::LeftEye, Q::BottomLeft},
          {240, 180, S::LeftEye, Q::BottomRight},
          {400, 300, S::RightEye, Q::TopLeft},
          {560, 300, S::RightEye, Q::TopRight},
          {400, 180, S::RightEye, Q::BottomLeft},
          {560, 180, S::RightEye, Q::BottomRight},
          {160, 60, S::Base, Q::TopLeft},
          {480, 420, S::Base, Q::TopLeft}}},
        {ToInt(EnumStereoType::VerticallySplitted),
         {{240, 420, S::LeftEye, Q::TopLeft},
          {400, 420, S::LeftEye, Q::TopRight},
          {240, 300, S::LeftEye, Q::BottomLeft},
          {400, 300, S::LeftEye, Q::BottomRight},
          {240, 180, S::RightEye, Q::TopLeft},
          {400, 180, S::RightEye, Q::TopRight},
          {240, 60, S::RightEye, Q::BottomLeft},
          {400, 60, S::RightEye, Q::BottomRight},
          {80, 360, S::Base, Q::TopLeft},
          {560, 120, S::Base, Q::TopLeft}}},
        // Marked rows and columns are the even ones counted from the window's lower left.
        {ToInt(EnumStereoType::HorizontallyInterLeaved),
         Join(Full(S::LeftEye), Full(S::RightEye, 0, 1))},
        {ToInt(EnumStereoType::VerticallyInterLeaved),
         Join(Full(S::LeftEye), Full(S::RightEye, 1, 0))},
        {ToInt(EnumStereoType::Sharp3D), Join(Full(S::SharpMarked), Full(S::SharpUnmarked, 1, 0))},
        // No right buffers here: the right eye lands over the left one in the same buffer.
        {ToInt(EnumStereoType::QuadBuffer), Full(S::RightEye)},
        // The left eye where column and row add up to an even number.
        {ToInt(EnumStereoType::Checkerboard),
         Join(Join(Full(S::LeftEye), Full(S::RightEye, 1, 0)),
              Join(Full(S::RightEye, 0, 1), Full(S::LeftEye, 1, 1)))},
    };
    return cases;
}

struct LayoutFiles {
    std::int32_t format;
    const char* name;
    std::string left, right;
};

// The eye pictures in every layout, as a person sees the files: side by side with the left
// eye on the left; one above the other with the left eye below (texture row 0 is the bottom
// row, and the left eye takes the lower half of the texture).
std::vector<LayoutFiles> WriteLayouts(const testsupport::TempDir& dir) {
    Picture left(kEyeWidth, kEyeHeight, {}), right(kEyeWidth, kEyeHeight, {});
    PaintQuadrants(left, 0, 0, kEyeWidth, kEyeHeight, kLeftEye);
    PaintQuadrants(right, 0, 0, kEyeWidth, kEyeHeight, kRightEye);

    Picture side(kEyeWidth * 2, kEyeHeight, {});
    PaintQuadrants(side, 0, 0, kEyeWidth, kEyeHeight, kLeftEye);
    PaintQuadrants(side, kEyeWidth, 0, kEyeWidth, kEyeHeight, kRightEye);

    Picture sideCompressed(kEyeWidth, kEyeHeight, {});
    PaintQuadrants(sideCompressed, 0, 0, kEyeWidth / 2, kEyeHeight, kLeftEye);
    PaintQuadrants(sideCompressed, kEyeWidth / 2, 0, kEyeWidth / 2, kEyeHeight, kRightEye);

    Picture stacked(kEyeWidth, kEyeHeight * 2, {});
    PaintQuadrants(stacked, 0, 0, kEyeWidth, kEyeHeight, kRightEye);
    PaintQuadrants(stacked, 0, kEyeHeight, kEyeWidth, kEyeHeight, kLeftEye);

    Picture stackedCompressed(kEyeWidth, kEyeHeight, {});
    PaintQuadrants(stackedCompressed, 0, 0, kEyeWidth, kEyeHeight / 2, kRightEye);
    PaintQuadrants(stackedCompressed, 0, kEyeHeight / 2, kEyeWidth, kEyeHeight / 2, kLeftEye);

    const std::string unused = Save(dir, "unused.png", Solid(kEyeWidth, kEyeHeight, kUnused));
    return {
        {ToInt(EnumFormat::Separated), "Separated", Save(dir, "left.png", left),
         Save(dir, "right.png", right)},
        {ToInt(EnumFormat::HorizontallyCombined), "HorizontallyCombined",
         Save(dir, "side.png", side), unused},
        {ToInt(EnumFormat::HorizontallyCombinedAndCompressed), "HorizontallyCombinedAndCompressed",
         Save(dir, "side-half.png", sideCompressed), unused},
        {ToInt(EnumFormat::VerticallyCombined), "VerticallyCombined",
         Save(dir, "stacked.png", stacked), unused},
        {ToInt(EnumFormat::VerticallyCombinedAndCompressed), "VerticallyCombinedAndCompressed",
         Save(dir, "stacked-half.png", stackedCompressed), unused},
    };
}

TEST(CompositorMethods, EachEyeLandsWhereItsMethodPutsItInEveryLayout) {
    auto* window = WindowOfSize(640, 480);
    if (window == nullptr) GTEST_SKIP() << "no GL window";
    testsupport::TempDir dir;
    const std::vector<LayoutFiles> layouts = WriteLayouts(dir);
    auto engine = MakeEngine(*window);

    for (const LayoutFiles& layout : layouts) {
        ASSERT_TRUE(engine->OpenSource(0, layout.left.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, layout.right.c_str(), false));
        engine->SetFormat(layout.format);
        for (bool swap : {false, true}) {
            engine->SetSwap(swap);
            for (const MethodCase& method : MethodCases()) {
                SCOPED_TRACE(std::string(layout.name) + " / " + MethodName(method.method) +
                             (swap ? " / swapped" : ""));
                engine->SetStereoType(method.method);
                engine->DrawFrame();
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                const Frame frame(640, 480);
                for (const Probe& p : method.probes)
                    EXPECT_TRUE(Near(frame.at(p.x, p.y), Expected(p, swap)))
                        << "at (" << p.x << ", " << p.y << ")";
            }
        }
    }
    engine->ReleaseGL();
}

}  // namespace
}  // namespace compositortest
