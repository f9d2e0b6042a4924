// Two pictures of a pair in two files: each eye drawn whole into the same area whatever the
// pictures' own sizes, and a second picture that does not open leaves the first shown in both
// eyes, flat.
#include <gtest/gtest.h>

#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

constexpr Rgb kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255},
              kWhite = {255, 255, 255};

// Red with a white strip along the left edge.
Picture LeftPicture(int width, int height) {
    Picture p(width, height, kRed);
    p.Fill(0, 0, width / 4, height, kWhite);
    return p;
}

// Green over blue with a white strip along the right edge.
Picture RightPicture(int width, int height) {
    Picture p(width, height, kGreen);
    p.Fill(0, height / 2, width, height - height / 2, kBlue);
    p.Fill(width - width / 4, 0, width / 4, height, kWhite);
    return p;
}

struct PairCase {
    const char* what;
    int leftWidth, leftHeight, rightWidth, rightHeight;
};

constexpr PairCase kPairs[] = {
    {"the right one larger", 80, 60, 320, 240},
    {"the left one larger", 320, 240, 40, 30},
    {"the right one a little smaller", 320, 240, 300, 225},
};

TEST(CompositorPairSizes, EachEyeIsDrawnWholeIntoTheSameArea) {
    const int width = 320, height = 240;
    auto* window = WindowOfSize(width, height);
    if (window == nullptr) GTEST_SKIP() << "no GL window";
    testsupport::TempDir dir;
    auto engine = MakeEngine(*window);
    engine->SetPlayOnLoad(false);
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.what);
        const std::string left = Save(dir, "l.png", LeftPicture(c.leftWidth, c.leftHeight));
        const std::string right = Save(dir, "r.png", RightPicture(c.rightWidth, c.rightHeight));
        ASSERT_TRUE(engine->OpenSource(0, left.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, right.c_str(), false));
        engine->SetFormat(ToInt(EnumFormat::Separated));
        // Both fill the window (the proportions are the window's), so each eye's edges are the
        // window's: a part cut off or drawn smaller would show the base colour or the wrong
        // colour there. Probed half a texel of the most magnified picture in from the edges,
        // where its edge texels blend with the fill around it.
        constexpr int kIn = 8;
        engine->SetStereoType(ToInt(EnumStereoType::LeftOnly));
        engine->DrawFrame();
        const Frame leftEye(width, height);
        engine->SetStereoType(ToInt(EnumStereoType::RightOnly));
        engine->DrawFrame();
        const Frame rightEye(width, height);
        for (int y : {kIn, height / 2 + 20, height - 1 - kIn}) {
            EXPECT_TRUE(Near(leftEye.at(kIn, y), kWhite, 40)) << "left eye, left edge, row " << y;
            EXPECT_TRUE(Near(leftEye.at(width - 1 - kIn, y), kRed, 40)) << "left eye, right edge";
            EXPECT_TRUE(Near(rightEye.at(width - 1 - kIn, y), kWhite, 40))
                << "right eye, right edge";
        }
        // Rows counted from the bottom: blue there, green at the top.
        EXPECT_TRUE(Near(rightEye.at(kIn, kIn), kBlue, 40)) << "right eye, bottom left corner";
        EXPECT_TRUE(Near(rightEye.at(kIn, height - 1 - kIn), kGreen, 40))
            << "right eye, top left corner";
    }
    engine->ReleaseGL();
}

TEST(CompositorPairSizes, ASecondPictureThatDoesNotOpenLeavesTheFirstInBothEyes) {
    const int width = 320, height = 240;
    auto* window = WindowOfSize(width, height);
    if (window == nullptr) GTEST_SKIP() << "no GL window";
    testsupport::TempDir dir;
    const std::string left = Save(dir, "l.png", LeftPicture(160, 120));
    const std::string right = Save(dir, "r.png", RightPicture(160, 120));
    const std::string broken = dir.File("broken.png");
    testsupport::WriteBytes(broken, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'));
    struct BrokenCase {
        const char* what;
        const std::string* first;   // slot 0
        const std::string* second;  // slot 1
        bool swap;
    };
    const BrokenCase cases[] = {
        {"the right picture broken", &left, &broken, false},
        {"the right picture broken, eyes swapped", &left, &broken, true},
        {"the left picture broken", &broken, &left, false},
    };
    auto engine = MakeEngine(*window);
    engine->SetPlayOnLoad(false);
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A pair that opened whole first, so that nothing of an earlier picture may stay.
        ASSERT_TRUE(engine->OpenSource(0, right.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, right.c_str(), false));
        EXPECT_EQ(engine->OpenSource(0, c.first->c_str(), false), c.first != &broken);
        EXPECT_EQ(engine->OpenSource(1, c.second->c_str(), false), c.second != &broken);
        engine->SetFormat(ToInt(EnumFormat::Separated));
        engine->SetSwap(c.swap);
        for (EnumStereoType method : {EnumStereoType::LeftOnly, EnumStereoType::RightOnly}) {
            engine->SetStereoType(ToInt(method));
            engine->DrawFrame();
            const Frame eye(width, height);
            EXPECT_TRUE(Near(eye.at(4, height / 2), kWhite, 40)) << int(method);
            EXPECT_TRUE(Near(eye.at(width - 5, height / 2), kRed, 40)) << int(method);
        }
        engine->SetSwap(false);
    }
    // With no second picture asked for, the right eye stays empty as before.
    ASSERT_TRUE(engine->OpenSource(0, left.c_str(), false));
    ASSERT_TRUE(engine->OpenSource(1, "none", false));
    engine->SetStereoType(ToInt(EnumStereoType::RightOnly));
    engine->DrawFrame();
    EXPECT_TRUE(Near(Frame(width, height).at(width / 2, height / 2), kBase));
    engine->ReleaseGL();
}

}  // namespace
}  // namespace compositortest
