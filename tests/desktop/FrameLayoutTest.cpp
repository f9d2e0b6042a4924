// The main frame's make-up as data: the popups its drop-down buttons open, the view size a
// resize asks for, and the toolbar's bitmap.
#include <gtest/gtest.h>

#include <set>

#include "desktop/FrameLayout.h"
#include "desktop/toolbar/ToolbarBitmap.h"
#include "engine/MethodTable.h"
#include "frontend/CommandIds.h"

namespace {

using namespace commands;

// One expected popup: the command looked up, the popup's full text with its ampersand and tab
// part, the id right after the opening entry, and how many entries stand between the opening Popup
// and the closing End.
struct DropDownCase {
    unsigned command;
    const char* popup;
    unsigned firstItem;
    std::size_t items;
};

TEST(FrameLayout, EachDropDownOpensItsPopupOfTheViewMenu) {
    const Menu mainMenu = BuiltinResources().FindMenu(kMainMenu).value();
    const DropDownCase cases[] = {
        {kCycleFormat, "&Format\tF", CommandOf(EnumFormat::Separated), 5},
        {kCycleStereoType, "Stereo &Type\tT", CommandOf(EnumStereoType::LeftOnly), 10},
        {kCyclePlayControl, "&Play Control\tP", kPlayControlShow, 3},
    };
    for (const DropDownCase& c : cases) {
        std::optional<Menu> popup = frame::DropDownPopup(mainMenu, c.command);
        ASSERT_TRUE(popup) << c.popup;
        EXPECT_TRUE(IsBalancedMenu(*popup));
        // Checked with ASSERT so that a short popup ends the test here, before index 1 is read.
        // The 2 counts the opening and closing entries: five format entries make a popup of 7.
        ASSERT_GE(popup->size(), c.items + 2);
        EXPECT_EQ(popup->front().kind, MenuEntryKind::Popup);
        EXPECT_EQ(popup->front().text, c.popup);
        EXPECT_EQ((*popup)[1].id, c.firstItem) << c.popup;
        EXPECT_EQ(popup->size(), c.items + 2) << c.popup << ": its items and nothing else";
    }
}

// A button without an arrow, or a menu shaped otherwise (a satellite's), opens nothing.
TEST(FrameLayout, NoPopupWhereTheMenuOrTheButtonHasNone) {
    const Menu mainMenu = BuiltinResources().FindMenu(kMainMenu).value();
    // These two commands meet the same full menu that serves the cycle commands above, so the
    // refusal comes from the command and not from the menu.
    EXPECT_FALSE(frame::DropDownPopup(mainMenu, kSwap));
    EXPECT_FALSE(frame::DropDownPopup(mainMenu, kOpenLeft));
    const Menu shapes[] = {
        {},
        {{MenuEntryKind::Popup, 0, "&File"}, {MenuEntryKind::End, 0, ""}},
        {{MenuEntryKind::Popup, 0, "&File"},
         {MenuEntryKind::End, 0, ""},
         {MenuEntryKind::Popup, 0, "&View"},
         {MenuEntryKind::Item, kSwap, "Swap"},
         {MenuEntryKind::End, 0, ""}},
        // Unbalanced: never walked.
        {{MenuEntryKind::Popup, 0, "&File"}, {MenuEntryKind::Popup, 0, "&View"}},
    };
    // The three cycle commands do open popups in the built-in menu, so here only the shape can be
    // the reason for refusing: no entries, no second popup, a second popup with no popup inside
    // it, or popups left open.
    for (const Menu& menu : shapes)
        for (unsigned command : {kCycleFormat, kCycleStereoType, kCyclePlayControl})
            EXPECT_FALSE(frame::DropDownPopup(menu, command)) << menu.size() << " " << command;
}

// 641 x 481 at 0.5 gives 320.5 x 240.5, cut to 320 x 240. A 1 x 1 source at half size is cut to 0
// x 0, which must come back as no size at all. The factors are exact in binary, so float rounding
// cannot blur the expected numbers.
TEST(FrameLayout, TheViewSizeIsTruncatedAndNothingWithoutASource) {
    const struct {
        int width, height;
        float factor;
        int expectedWidth, expectedHeight;  // 0: nothing
    } cases[] = {
        {641, 481, 0.5f, 320, 240}, {640, 480, 1.0f, 640, 480}, {321, 241, 2.0f, 642, 482},
        {1, 1, 0.5f, 0, 0},         {0, 480, 1.0f, 0, 0},       {640, 0, 2.0f, 0, 0},
    };
    for (const auto& c : cases) {
        auto size = frame::SourceViewSize(c.width, c.height, c.factor);
        // A zero expected width marks the whole row as having no result, also for 640 x 0, where
        // only the height is missing.
        if (c.expectedWidth == 0) {
            EXPECT_FALSE(size) << c.width << "x" << c.height << " at " << c.factor;
            continue;
        }
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.expectedWidth);
        EXPECT_EQ(size->height, c.expectedHeight);
    }
}

// Twelve positions, each of the ten images used once, and the cycle commands with arrows.
TEST(FrameLayout, TheToolbarUsesEveryImageOnce) {
    const auto buttons = frame::ToolbarButtons();
    // Ten buttons with an image and two separators.
    ASSERT_EQ(buttons.size(), 12u);
    std::set<int> images;
    int dropDowns = 0;
    for (const frame::ToolButton& b : buttons) {
        // Separators are passed over before their image number is looked at, so it cannot count as
        // a duplicate.
        if (b.style == frame::ToolStyle::Separator) continue;
        // The insert reports false for a number already in the set, which catches a repeated
        // image; the comparison after the loop catches a missing or unexpected one.
        EXPECT_TRUE(images.insert(b.image).second) << b.image;
        if (b.style == frame::ToolStyle::DropDown) {
            ++dropDowns;
            EXPECT_TRUE(b.command == kCycleFormat || b.command == kCycleStereoType ||
                        b.command == kCyclePlayControl);
        }
    }
    EXPECT_EQ(images, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(dropDowns, 3);
}

// Every image draws something and leaves some mask around it, so none is blank or a block.
TEST(ToolbarBitmap, EveryImageHasDrawnAndMaskedPixels) {
    const auto pixels = frame::ToolbarBitmapPixels();
    // Three bytes a pixel and no padding between rows. The index computed below relies on this, so
    // a wrong size ends the test first.
    ASSERT_EQ(pixels.size(), std::size_t(frame::kToolbarBitmapWidth) * frame::kToolImageHeight * 3);
    for (int image = 0; image < frame::kToolImageCount; ++image) {
        int masked = 0, drawn = 0;
        for (int y = 0; y < frame::kToolImageHeight; ++y)
            for (int x = 0; x < frame::kToolImageWidth; ++x) {
                // The images lie side by side in one strip: skip y whole rows of the strip, then
                // the images to the left, then x pixels. Image 2 at x 3 in the top row starts at
                // byte (2 * kToolImageWidth + 3) * 3.
                const std::uint8_t* p = &pixels[(std::size_t(y) * frame::kToolbarBitmapWidth +
                                                 image * frame::kToolImageWidth + x) *
                                                3];
                // A pixel is mask only when all three channels match; sharing one or two of them
                // still counts as drawn.
                const bool mask = p[0] == frame::kToolMaskRed && p[1] == frame::kToolMaskGreen &&
                                  p[2] == frame::kToolMaskBlue;
                (mask ? masked : drawn)++;
            }
        EXPECT_GT(drawn, 20) << "image " << image;
        EXPECT_GT(masked, 20) << "image " << image;
    }
}

}  // namespace
