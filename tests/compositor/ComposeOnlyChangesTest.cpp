// A front end that asks for it gets a frame composed only when the picture would change:
// every kind of change composes exactly once, a tick after it composes nothing, and the frame
// that stays shown is the very frame a full compose gives.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/SettingsTable.h"
#include "platform/Clock.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

constexpr int kWidth = 160, kHeight = 120;

class ComposeOnlyChanges : public ::testing::Test {
  protected:
    void SetUp() override {
        window = WindowOfSize(kWidth, kHeight);
        if (window == nullptr) GTEST_SKIP() << "no GL window";
        engine = MakeEngine(*window);
        Picture left(64, 48, {220, 180, 40});
        PaintQuadrants(left, 0, 0, 64, 48,
                       {{220, 180, 40}, {30, 200, 90}, {200, 40, 160}, {250, 250, 250}});
        leftPath = Save(dir, "left.png", left);
        rightPath = Save(dir, "right.png", Solid(64, 48, {30, 90, 210}));
        otherPath = Save(dir, "other.png", Solid(32, 32, {90, 10, 10}));
        ASSERT_TRUE(engine->OpenSource(0, leftPath.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, rightPath.c_str(), false));
        engine->SetComposeOnlyChanges(true);
    }
    void TearDown() override {
        if (engine) engine->ReleaseGL();
    }

    // The frame that stays shown must be what composing it afresh draws.
    void ExpectShownFrameIsCurrent(const char* what) {
        const Frame shown(kWidth, kHeight);
        engine->Invalidate();
        ASSERT_TRUE(engine->DrawFrame());
        const Frame fresh(kWidth, kHeight);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!(shown.at(x, y) == fresh.at(x, y))) ++differing;
        EXPECT_EQ(differing, 0) << what << ": the kept frame is stale";
    }

    // The clock stands still, so the frame rate on the panel cannot change under the test.
    platform::ScopedTestClock clock{100000};
    testsupport::GLTestWindow* window = nullptr;
    std::unique_ptr<StereoEngine> engine;
    testsupport::TempDir dir;
    std::string leftPath, rightPath, otherPath;
};

TEST_F(ComposeOnlyChanges, EveryChangeComposesOnceAndTheKeptFrameIsCurrent) {
    EXPECT_TRUE(engine->DrawFrame()) << "the first frame";
    EXPECT_FALSE(engine->DrawFrame()) << "nothing changed";

    struct Change {
        const char* what;
        std::function<void(StereoEngine&)> apply;
    };
    const Change changes[] = {
        {"method", [](StereoEngine& e) { e.SetStereoType(ToInt(EnumStereoType::Anagryph)); }},
        {"eye colour", [](StereoEngine& e) { e.SetEyeColor(0, 0.0f, 1.0f, 0.0f); }},
        {"interleave",
         [](StereoEngine& e) { e.SetStereoType(ToInt(EnumStereoType::HorizontallyInterLeaved)); }},
        {"split",
         [](StereoEngine& e) { e.SetStereoType(ToInt(EnumStereoType::HorizontallySplitted)); }},
        {"swap", [](StereoEngine& e) { e.SetSwap(true); }},
        {"offset", [](StereoEngine& e) { e.SetOffset(0.1f); }},
        {"pan", [](StereoEngine& e) { e.SetPanX(0.2f); }},
        {"zoom", [](StereoEngine& e) { e.SetZoom(1.5f); }},
        {"proportions", [](StereoEngine& e) { e.SetKeepAspectRatio(false); }},
        {"base colour", [](StereoEngine& e) { e.SetBaseColor(0.5f, 0.1f, 0.1f); }},
        {"size", [](StereoEngine& e) { e.Resize(kWidth, kHeight / 2); }},
        {"layout", [](StereoEngine& e) { e.SetFormat(ToInt(EnumFormat::HorizontallyCombined)); }},
        {"statistics", [](StereoEngine& e) { e.SetStatistics(true); }},
        {"statistics colour", [](StereoEngine& e) { e.SetStatisticsColor(1.0f, 0.0f, 0.0f); }},
        {"statistics font", [](StereoEngine& e) { e.SetStatisticsFont("Courier", 24); }},
        {"speed on the panel", [](StereoEngine& e) { e.SetSpeed(2.0); }},
        {"a new source", [this](StereoEngine& e) { e.OpenSource(0, otherPath.c_str(), false); }},
        {"an expose", [](StereoEngine& e) { e.Invalidate(); }},
    };
    for (const Change& change : changes) {
        change.apply(*engine);
        EXPECT_TRUE(engine->DrawFrame()) << change.what << " must compose";
        EXPECT_FALSE(engine->DrawFrame()) << change.what << ": the next tick has nothing new";
        ExpectShownFrameIsCurrent(change.what);
    }
}

// Another value of the row's type than `now`.
SettingValue Changed(const SettingRow& row, const SettingValue& now, const char* otherFile) {
    switch (row.type) {
        case SettingType::FileName:
            return otherFile;
        case SettingType::Enumeration:
            return (SettingAs<std::int32_t>(now) + 1) % std::int32_t(row.keywords.size());
        case SettingType::Flag:
            return !SettingAs<bool>(now);
        case SettingType::Float:
            return SettingAs<float>(now) + 0.25f;
        case SettingType::Double:
            return SettingAs<double>(now) + 0.5;
        case SettingType::Integer:
            return SettingAs<std::int32_t>(now) - 500;
        case SettingType::Colour: {
            const Color c = SettingAs<Color>(now);
            return Color{1.0f - c.r, 1.0f - c.g, 0.5f};
        }
        case SettingType::Font: {
            const FontSetting font = SettingAs<FontSetting>(now);
            return FontSetting{font.face, font.height + 4};
        }
    }
    return now;
}

// Whatever a setting is, a change of it is a change of the frame's fingerprint: a setting
// added to the rows, shown on the panel or not, never leaves a stale frame on the screen.
TEST_F(ComposeOnlyChanges, EverySettingRowComposesWhenItChanges) {
    for (const SettingRow& row : SettingRows()) {
        engine->SetStatistics(true);  // the panel shows what it shows of every setting
        // Time passes between the changes, so that a fade an open started has run down.
        clock.Advance(2000);
        engine->DrawFrame();
        engine->DrawFrame();
        ASSERT_FALSE(engine->DrawFrame()) << row.name << ": the frame before is settled";
        row.set(*engine, Changed(row, row.get(*engine), otherPath.c_str()));
        EXPECT_TRUE(engine->DrawFrame()) << row.name << " must compose";
        EXPECT_FALSE(engine->DrawFrame()) << row.name << ": the next tick has nothing new";
        ExpectShownFrameIsCurrent(row.name);
    }
}

// A value that is no number is unequal even to itself: a setting that holds one (a hostile
// options file, a careless host) composes once, not on every tick after, and a number in
// its place composes again.
TEST_F(ComposeOnlyChanges, ASettingThatIsNoNumberComposesOnceAndNotOnEveryTick) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    engine->SetStatistics(true);
    for (const SettingRow& row : SettingRows()) {
        SettingValue none;
        if (row.type == SettingType::Float)
            none = nan;
        else if (row.type == SettingType::Double)
            none = double(nan);
        else if (row.type == SettingType::Colour)
            none = Color{nan, 0.5f, nan};
        else
            continue;
        const SettingValue before = row.get(*engine);
        clock.Advance(2000);
        engine->DrawFrame();
        engine->DrawFrame();
        row.set(*engine, none);
        EXPECT_TRUE(engine->DrawFrame()) << row.name << " must compose";
        int again = 0;
        for (int tick = 0; tick < 5; ++tick) again += engine->DrawFrame();
        EXPECT_EQ(again, 0) << row.name << ": composed on every tick";
        row.set(*engine, before);
        EXPECT_TRUE(engine->DrawFrame()) << row.name << ": a number again must compose";
    }
}

TEST_F(ComposeOnlyChanges, AFadeComposesEveryStepAndStopsAtItsEnd) {
    engine->SetTransition(true);
    ASSERT_TRUE(engine->OpenSource(0, otherPath.c_str(), false));
    // Each step blends over the last, so every tick of the fade composes: the first at full
    // level (no time has passed yet), four more a quarter down each, then the end at level 0.
    int composed = 0;
    for (int tick = 0; tick < 8; ++tick) {
        if (engine->DrawFrame()) ++composed;
        clock.Advance(1000);
    }
    EXPECT_EQ(composed, 6);
    EXPECT_FALSE(engine->DrawFrame());
}

TEST_F(ComposeOnlyChanges, OffByDefaultEveryTickComposes) {
    engine->SetComposeOnlyChanges(false);
    for (int tick = 0; tick < 3; ++tick) EXPECT_TRUE(engine->DrawFrame()) << tick;
}

}  // namespace
}  // namespace compositortest
