// The rule every resize of a window to its source follows, in both front ends: the window fits
// the work area, the view keeps the picture's proportions to a pixel, and a window that would
// hang over the work area's edge is moved in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop/FrameLayout.h"
#include "engine/PresentationMethods.h"
#include "engine/Types.h"

namespace {

using platform::Area;
using platform::Extent;

std::string Describe(Extent picture, std::int32_t method, float factor, Area area) {
    return std::to_string(picture.width) + "x" + std::to_string(picture.height) + " method " +
           std::to_string(method) + " at " + std::to_string(factor) + " in " +
           std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
           std::to_string(area.x) + "+" + std::to_string(area.y);
}

// Pictures, each method's split of the window, the size commands' factors, and work areas
// with and without panels: the frame lies in the work area, the view is what was asked where
// that fits and otherwise fills the side that limits it, in the asked proportions to a pixel.
TEST(WindowFit, EveryResizeToTheSourceFitsTheWorkAreaInTheSourcesProportions) {
    const Extent pictures[] = {{4000, 3000}, {3840, 960}, {1000, 4000}, {640, 480},
                               {1920, 1080}, {7, 5000},   {12000, 3}};
    const float factors[] = {0.5f, 1.0f, 2.0f};
    const Area areas[] = {
        {0, 0, 1920, 1080},   // no panels
        {0, 0, 1920, 1050},   // a panel at the bottom
        {0, 27, 1920, 1053},  // a panel at the top
        {64, 0, 1856, 1080},  // a dock on the left
        {0, 0, 1280, 1024},
    };
    const Extent chrome{2, 110};  // borders, title, menu, toolbar and status bar
    const int x = 100, y = 100;
    for (const Extent picture : pictures)
        for (std::int32_t method = 0; method < kStereoTypeCount; ++method)
            for (const float factor : factors)
                for (const Area area : areas) {
                    const MethodPlan* plan = FindMethodPlan(method);
                    ASSERT_NE(plan, nullptr) << method;
                    const int clientWidth = picture.width * int(plan->ClientWidthFactor());
                    const int clientHeight = picture.height * int(plan->ClientHeightFactor());
                    const auto asked = frame::SourceViewSize(clientWidth, clientHeight, factor);
                    const auto fit = frame::FitFrameToSource(clientWidth, clientHeight, factor,
                                                             chrome, x, y, area);
                    const std::string what = Describe(picture, method, factor, area);
                    ASSERT_EQ(bool(fit), bool(asked)) << what;
                    if (!fit) continue;
                    const int outerWidth = fit->inside.width + chrome.width;
                    const int outerHeight = fit->inside.height + chrome.height;
                    EXPECT_GE(fit->x, area.x) << what;
                    EXPECT_GE(fit->y, area.y) << what;
                    EXPECT_LE(fit->x + outerWidth, area.x + area.width) << what;
                    EXPECT_LE(fit->y + outerHeight, area.y + area.height) << what;
                    EXPECT_GE(fit->inside.width, 1) << what;
                    EXPECT_GE(fit->inside.height, 1) << what;
                    const bool fits = asked->width + chrome.width <= area.width &&
                                      asked->height + chrome.height <= area.height;
                    if (fits) {
                        EXPECT_EQ(fit->inside.width, asked->width) << what;
                        EXPECT_EQ(fit->inside.height, asked->height) << what;
                        continue;
                    }
                    // One side takes all the room there is; the other follows the proportions,
                    // rounded down, or is the one pixel a side cannot go below.
                    const bool widthLimits = outerWidth == area.width;
                    EXPECT_TRUE(widthLimits || outerHeight == area.height) << what;
                    const long long w = fit->inside.width, h = fit->inside.height;
                    const long long aw = asked->width, ah = asked->height;
                    // Within a pixel of the other side's share: |h - w ah / aw| <= 1 where the
                    // width limits, |w - h aw / ah| <= 1 where the height does.
                    const long long off = std::llabs(h * aw - w * ah);
                    if ((widthLimits ? h : w) > 1) {
                        EXPECT_LE(off, widthLimits ? aw : ah) << what;
                    }
                }
}

// Where the window goes: it stays where it is while it fits there, and is moved only as far as
// it takes to lie in the work area.
TEST(WindowFit, AWindowIsMovedOnlyAsFarAsItTakesToLieInTheWorkArea) {
    const struct {
        Extent inside, chrome;
        int x, y;
        Area area;
        platform::Placement expected;
    } cases[] = {
        {{640, 480}, {0, 0}, 100, 100, {0, 0, 1920, 1080}, {{640, 480}, 100, 100}},
        {{1440, 1080}, {0, 0}, 100, 100, {0, 0, 1920, 1080}, {{1440, 1080}, 100, 0}},
        {{1920, 480}, {0, 0}, 100, 100, {0, 0, 1920, 1080}, {{1920, 480}, 0, 100}},
        {{1000, 500}, {0, 0}, 1500, 900, {0, 0, 1920, 1080}, {{1000, 500}, 920, 580}},
        {{640, 480}, {0, 0}, 0, 0, {0, 27, 1920, 1053}, {{640, 480}, 0, 27}},
        {{4000, 3000}, {2, 110}, 100, 100, {0, 0, 1920, 1080}, {{1293, 970}, 100, 0}},
        {{640, 480}, {2, 110}, -50, -50, {64, 0, 1856, 1080}, {{640, 480}, 64, 0}},
        // Chrome larger than the work area: the least inside, at the area's corner.
        {{640, 480}, {10, 2000}, 100, 100, {0, 0, 1920, 1080}, {{1, 1}, 100, 0}},
        // No work area known: nothing changes.
        {{4000, 3000}, {2, 110}, 100, 100, {0, 0, 0, 0}, {{4000, 3000}, 100, 100}},
    };
    for (const auto& c : cases) {
        const platform::Placement got = platform::FitWindow(c.inside, c.chrome, c.x, c.y, c.area);
        const std::string what = std::to_string(c.inside.width) + "x" +
                                 std::to_string(c.inside.height) + " at " + std::to_string(c.x) +
                                 "," + std::to_string(c.y);
        EXPECT_EQ(got.inside.width, c.expected.inside.width) << what;
        EXPECT_EQ(got.inside.height, c.expected.inside.height) << what;
        EXPECT_EQ(got.x, c.expected.x) << what;
        EXPECT_EQ(got.y, c.expected.y) << what;
    }
}

// The work area as a window manager announces it: four values a desktop, the current one's.
TEST(WindowFit, TheWorkAreaHintGivesTheCurrentDesktopsArea) {
    const long two[] = {0, 0, 1920, 1050, 0, 30, 1920, 1050};
    const struct {
        std::span<const long> values;
        long desktop;
        std::optional<Area> expected;
    } cases[] = {
        {std::span(two), 0, Area{0, 0, 1920, 1050}},
        {std::span(two), 1, Area{0, 30, 1920, 1050}},
        {std::span(two), 7, Area{0, 0, 1920, 1050}},   // no such desktop: the first
        {std::span(two), -1, Area{0, 0, 1920, 1050}},  // none is current
        {std::span(two).first(3), 0, std::nullopt},    // not a whole area
        {{}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Area> got = platform::WorkAreaFromHint(c.values, c.desktop);
        ASSERT_EQ(bool(got), bool(c.expected)) << c.values.size() << " values, " << c.desktop;
        if (!got) continue;
        EXPECT_EQ(got->x, c.expected->x);
        EXPECT_EQ(got->y, c.expected->y);
        EXPECT_EQ(got->width, c.expected->width);
        EXPECT_EQ(got->height, c.expected->height);
    }
    const long empty[] = {0, 0, 0, 1080}, negative[] = {0, 0, -1920, 1080};
    EXPECT_FALSE(platform::WorkAreaFromHint(empty, 0));
    EXPECT_FALSE(platform::WorkAreaFromHint(negative, 0));
}

}  // namespace
