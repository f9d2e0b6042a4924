// The middle-button drag as a plain class: the pan follows the pointer from where the button
// went down, also when the toolkit folds the last moves into the release.
#include <gtest/gtest.h>

#include <vector>

#include "engine/StereoEngine.h"
#include "engine/Types.h"
#include "frontend/PointerInput.h"

namespace {

using commands::PointerEvent;

struct Step {
    PointerEvent event;
    int x, y;
    // The buttons held during the event; a release of the middle button carries 0 because the
    // button is already up.
    unsigned flags;
};

TEST(PointerInput, AMiddleDragPansAsFarAsThePointerWentUpToItsRelease) {
    constexpr unsigned kMiddle = commands::kMouseMiddle;
    struct Case {
        const char* name;
        std::int32_t stereoType;
        std::vector<Step> steps;
        // In a plain view the pan is minus twice the distance over the view's size. From 100,100
        // to 60,120 this gives 2 * 40 / 320 = 0.25 across and -2 * 20 / 200 = -0.2 down. Split
        // horizontally, each eye has 160 of the 320 pixels, so the same drag gives 2 * 40 / 160 =
        // 0.5 across.
        float panX, panY;  // over a 320 x 200 view
    };
    const Case cases[] = {
        {"moves, then the release where the last move was",
         ToInt(EnumStereoType::LeftOnly),
         {{PointerEvent::MiddleDown, 100, 100, kMiddle},
          {PointerEvent::Move, 80, 110, kMiddle},
          {PointerEvent::Move, 60, 120, kMiddle},
          {PointerEvent::MiddleUp, 60, 120, 0}},
         0.25f,
         -0.2f},
        {"every move folded into the release",
         ToInt(EnumStereoType::LeftOnly),
         {{PointerEvent::MiddleDown, 100, 100, kMiddle}, {PointerEvent::MiddleUp, 60, 120, 0}},
         0.25f,
         -0.2f},
        {"the last move folded into the release, along a split",
         ToInt(EnumStereoType::HorizontallySplitted),
         {{PointerEvent::MiddleDown, 100, 100, kMiddle},
          {PointerEvent::Move, 90, 100, kMiddle},
          {PointerEvent::MiddleUp, 60, 120, 0}},
         0.5f,
         -0.2f},
        {"a release without a press, and moves after it, pan nothing",
         ToInt(EnumStereoType::LeftOnly),
         {{PointerEvent::MiddleUp, 60, 120, 0}, {PointerEvent::Move, 10, 10, kMiddle}},
         0.0f,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine and a new pointer for each case, so no pan or half-finished drag carries
        // over; the last case relies on this to expect 0.
        StereoEngine engine;
        engine.SetStereoType(c.stereoType);
        commands::PointerInput pointer;
        for (const Step& step : c.steps)
            pointer.Handle(engine, step.event, step.x, step.y, step.flags, 320, 200);
        EXPECT_FLOAT_EQ(engine.GetPanX(), c.panX);
        EXPECT_FLOAT_EQ(engine.GetPanY(), c.panY);
    }
}

}  // namespace
