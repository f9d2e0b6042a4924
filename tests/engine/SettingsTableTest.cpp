/*
 * Tests the table that maps setting ids, keys and keywords to the engine's own setters and
 * getters. A list of cases gives each setting a value and a check that asks the engine directly,
 * so the table is not judged by its own answers. The first test writes each value through the
 * table, reads it back both ways and compares the other rows with an untouched engine. The later
 * tests cover conversion between kinds, the names in each store, lookups and the statistics panel.
 * Tests that change settings build their own engine without a GL context, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/SettingsTable.h"
#include "engine/StatisticsLines.h"
#include "engine/StereoEngine.h"

namespace {

// Compares by content, because the variant's own == would compare two const char* values by
// address, and equal text at two places would then count as different.
bool SameValue(const SettingValue& a, const SettingValue& b) {
    // Values of different kinds are unequal even where they would convert, such as false and the
    // integer 0. Without this test std::get below would throw when b holds another type.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            const T& other = std::get<T>(b);
            // The choice must be made at compile time: the branches are compiled for each held
            // type, and a bool or a float has no face to compare.
            if constexpr (std::is_same_v<T, const char*>)
                return std::strcmp(held, other) == 0;
            else if constexpr (std::is_same_v<T, FontSetting>)
                return std::strcmp(held.face, other.face) == 0 && held.height == other.height;
            else
                return held == other;
        },
        a);
}

// Packs the three out-parameters into a tuple so that a colour compares in one expression. Eye 0
// is the left colour and 1 the right, as the cases below use them.
std::tuple<float, float, float> Rgb(const StereoEngine& e, unsigned eye) {
    float r, g, b;
    e.GetEyeColor(eye, r, g, b);
    return {r, g, b};
}

// For every row: a value no new engine holds, and the engine's own getter of the setting the
// row names, which must see that value once it is set through the row.
struct RowCase {
    SettingId id;
    // Must hold the very type the row's getter returns, since the first test compares the
    // variant's index. That is why speed is the double 1.75, zoom the float 3.5f and the volume an
    // explicit std::int32_t.
    SettingValue value;
    // Must be false for a new engine. It uses the engine's getters and not the table, so a row
    // wired to the wrong setting cannot confirm itself.
    std::function<bool(const StereoEngine&)> engineHoldsIt;
};

// Built on the first call and shared afterwards. A setting added to the table needs a case here
// too, or the count check in the first test stops it.
const std::vector<RowCase>& RowCases() {
    static const std::vector<RowCase> cases = {
        {SettingId::LeftFile, "left.png",
         [](const StereoEngine& e) { return std::string(e.GetFileName(0)) == "left.png"; }},
        {SettingId::RightFile, "right.png",
         [](const StereoEngine& e) { return std::string(e.GetFileName(1)) == "right.png"; }},
        {SettingId::Format, ToInt(EnumFormat::VerticallyCombined),
         [](const StereoEngine& e) { return e.GetFormat() == EnumFormat::VerticallyCombined; }},
        {SettingId::StereoType, ToInt(EnumStereoType::Sharp3D),
         [](const StereoEngine& e) { return e.GetStereoType() == EnumStereoType::Sharp3D; }},
        {SettingId::LeftColor, Color{0.25f, 0.5f, 0.75f},
         [](const StereoEngine& e) {
             // The three parts differ, so exchanged channels would show, and the right eye's case
             // has them in another order, so exchanged eyes would too. These fractions are exact
             // in a float, which makes == reliable.
             return Rgb(e, 0) == std::tuple{0.25f, 0.5f, 0.75f};
         }},
        {SettingId::RightColor, Color{0.5f, 0.75f, 0.25f},
         [](const StereoEngine& e) {
             return Rgb(e, 1) == std::tuple{0.5f, 0.75f, 0.25f};
         }},
        {SettingId::Swap, true, [](const StereoEngine& e) { return e.GetSwap(); }},
        {SettingId::KeepAspectRatio, false,
         [](const StereoEngine& e) { return !e.GetKeepAspectRatio(); }},
        {SettingId::Offset, 0.125f, [](const StereoEngine& e) { return e.GetOffset() == 0.125f; }},
        {SettingId::PanX, 0.375f, [](const StereoEngine& e) { return e.GetPanX() == 0.375f; }},
        {SettingId::PanY, -0.625f, [](const StereoEngine& e) { return e.GetPanY() == -0.625f; }},
        {SettingId::Zoom, 3.5f, [](const StereoEngine& e) { return e.GetZoom() == 3.5f; }},
        {SettingId::Statistics, true, [](const StereoEngine& e) { return e.GetStatistics(); }},
        {SettingId::PlayControl, ToInt(EnumPlayControl::Show),
         [](const StereoEngine& e) { return e.GetPlayControl() == EnumPlayControl::Show; }},
        {SettingId::Speed, 1.75, [](const StereoEngine& e) { return e.GetSpeed() == 1.75; }},
        {SettingId::ForceSync, false, [](const StereoEngine& e) { return !e.GetForceSync(); }},
        {SettingId::Loop, false, [](const StereoEngine& e) { return !e.GetLoop(); }},
        {SettingId::Volume, std::int32_t{-2500},
         [](const StereoEngine& e) { return e.GetVolume() == -2500; }},
        {SettingId::PlayOnLoad, false, [](const StereoEngine& e) { return !e.GetPlayOnLoad(); }},
        {SettingId::StatisticsFont, FontSetting{"Mono", 21},
         [](const StereoEngine& e) {
             // One value carries both face and height, so the row has to pass on both parts.
             return std::string(e.GetStatisticsFontName()) == "Mono" &&
                    e.GetStatisticsFontHeight() == 21;
         }},
        {SettingId::StatisticsColor, Color{0.0f, 0.5f, 1.0f},
         [](const StereoEngine& e) {
             float r, g, b;
             e.GetStatisticsColor(r, g, b);
             return std::tuple{r, g, b} == std::tuple{0.0f, 0.5f, 1.0f};
         }},
        {SettingId::BaseColor, Color{0.5f, 0.0f, 0.25f},
         [](const StereoEngine& e) {
             float r, g, b;
             e.GetBaseColor(r, g, b);
             return std::tuple{r, g, b} == std::tuple{0.5f, 0.0f, 0.25f};
         }},
        {SettingId::Transition, true, [](const StereoEngine& e) { return e.GetTransition(); }},
        {SettingId::AnaglyphMethod, std::int32_t{1},
         [](const StereoEngine& e) { return e.GetAnaglyphMethod() == 1; }},
        {SettingId::ScreenAligned, false,
         [](const StereoEngine& e) { return !e.GetScreenAligned(); }},
    };
    return cases;
}

TEST(SettingsTable, EveryRowReachesItsOwnSettingAndNoOther) {
    ASSERT_EQ(RowCases().size(), std::size_t(kSettingCount));
    // Left untouched throughout, as the reference for what every other setting should still hold.
    const StereoEngine fresh;
    for (const RowCase& c : RowCases()) {
        const SettingRow& row = FindSetting(c.id);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.id, c.id);
        EXPECT_EQ(row.get(fresh).index(), c.value.index()) << "the row's type";
        // A new engine for each case, because a value left from an earlier case would look like a
        // side effect of this one.
        StereoEngine engine;
        // Proves that the value differs from the default. Otherwise the check after the write
        // would pass even if the write did nothing.
        ASSERT_FALSE(c.engineHoldsIt(engine));
        SetSetting(engine, c.id, c.value);
        EXPECT_TRUE(c.engineHoldsIt(engine));
        EXPECT_TRUE(SameValue(GetSetting(engine, c.id), c.value));
        // Catches a row that changes a second setting besides its own, which reading back only the
        // written one would miss.
        for (const SettingRow& other : SettingRows()) {
            if (other.id == c.id) continue;
            EXPECT_TRUE(SameValue(other.get(engine), other.get(fresh))) << other.name;
        }
    }
}

TEST(SettingsTable, NumbersConvertAndOtherKindsAreIgnored) {
    StereoEngine engine;
    SetSetting(engine, SettingId::Speed, 0.5f);
    EXPECT_EQ(engine.GetSpeed(), 0.5);
    // A number becomes a switch by being zero or not: 0 turns loop off here, and 5 turns
    // statistics on below.
    SetSetting(engine, SettingId::Loop, std::int32_t{0});
    EXPECT_FALSE(engine.GetLoop());
    SetSetting(engine, SettingId::Statistics, std::int32_t{5});
    EXPECT_TRUE(engine.GetStatistics());
    // The fraction is cut off and not rounded, so 12.9 gives 12. Reading converts the same way:
    // the speed of 0.5 reads as the integer 0.
    SetSetting(engine, SettingId::Volume, 12.9);
    EXPECT_EQ(engine.GetVolume(), 12);
    EXPECT_EQ(GetSettingAs<std::int32_t>(engine, SettingId::Speed), 0);
    EXPECT_EQ(GetSettingAs<double>(engine, SettingId::Volume), 12.0);

    // A value of a kind the row cannot convert leaves the setting as it was: speed keeps the 0.5
    // set above, the file name stays "none" and the font stays "Courier".
    SetSetting(engine, SettingId::Speed, Color{1.0f, 1.0f, 1.0f});
    SetSetting(engine, SettingId::BaseColor, 1.0f);
    SetSetting(engine, SettingId::LeftFile, true);
    SetSetting(engine, SettingId::StatisticsFont, "Mono");
    EXPECT_EQ(engine.GetSpeed(), 0.5);
    EXPECT_EQ(Rgb(engine, 0), (std::tuple{1.0f, 0.0f, 0.0f}));
    EXPECT_STREQ(engine.GetFileName(0), "none");
    EXPECT_STREQ(engine.GetStatisticsFontName(), "Courier");
    // Stored without checking, like the engine's own setter.
    SetSetting(engine, SettingId::Format, std::int32_t{42});
    EXPECT_EQ(engine.GetFormat(), 42);
}

// Asks each row for its name in the given store, since one setting can have several: the stereo
// type is "stereoType" in the setting file, "Type" in the control's stored form and "StereoType"
// as its property.
std::vector<std::string> Keys(SettingStore store) {
    std::vector<std::string> keys;
    for (const SettingRow* row : SettingsIn(store)) keys.push_back(row->Key(store));
    return keys;
}

// The front ends store and show these names; hosts and old files depend on them.
TEST(SettingsTable, EachStoreListsItsKeysInItsOwnOrder) {
    // Comparing whole vectors checks order and number as well as spelling. The setting file's 11
    // keys and the 14 options share no setting and together make up all 25, so a new setting
    // belongs in one of the two lists.
    EXPECT_EQ(Keys(SettingStore::SettingFile),
              (std::vector<std::string>{"left", "right", "format", "stereoType", "swap", "offset",
                                        "panX", "panY", "zoom", "speed", "volume"}));
    EXPECT_EQ(Keys(SettingStore::Options),
              (std::vector<std::string>{"leftColor", "rightColor", "statistics", "playControl",
                                        "statisticsFont", "statisticsColor", "baseColor",
                                        "forceSync", "loop", "keepAspectRatio", "transition",
                                        "playOnLoad", "anaglyphMethod", "screenAligned"}));
    // Holds 24 of the 25 settings, all but the transition. The property list below also leaves out
    // the aspect ratio, which makes 23.
    EXPECT_EQ(Keys(SettingStore::ControlStored), (std::vector<std::string>{"LeftFileName",
                                                                           "RightFileName",
                                                                           "Format",
                                                                           "Type",
                                                                           "LeftColor",
                                                                           "RightColor",
                                                                           "Swap",
                                                                           "KeepAspectRatio",
                                                                           "Offset",
                                                                           "PanX",
                                                                           "PanY",
                                                                           "Zoom",
                                                                           "Statistics",
                                                                           "PlayControl",
                                                                           "Speed",
                                                                           "ForceSync",
                                                                           "Loop",
                                                                           "Volume",
                                                                           "PlayOnLoad",
                                                                           "StatisticsFont",
                                                                           "StatisticsColor",
                                                                           "BaseColor",
                                                                           "AnaglyphMethod",
                                                                           "ScreenAligned"}));
    EXPECT_EQ(
        Keys(SettingStore::ControlProperty),
        (std::vector<std::string>{
            "LeftFile",   "RightFile",      "Format",       "StereoType",     "LeftColor",
            "RightColor", "Swap",           "Offset",       "PanX",           "PanY",
            "Zoom",       "Statistics",     "PlayControl",  "Speed",          "ForceSync",
            "Loop",       "Volume",         "PlayOnLoad",   "StatisticsFont", "StatisticsColor",
            "BaseColor",  "AnaglyphMethod", "ScreenAligned"}));
}

TEST(SettingsTable, KeysAndKeywordsAreFoundOnlyAsSpelled) {
    struct Case {
        SettingStore store;
        const char* key;
        // Null means that the store does not know the key. Rows are compared by address, so both
        // lookups must return the same row object and not a copy.
        const SettingRow* row;
    };
    // A key counts only in its own store and in its exact case: "loop" is found among the options
    // but not in the setting file, and "StereoType" is refused where "stereoType" is the spelling.
    const Case cases[] = {
        {SettingStore::ControlStored, "Type", &FindSetting(SettingId::StereoType)},
        {SettingStore::ControlProperty, "StereoType", &FindSetting(SettingId::StereoType)},
        {SettingStore::ControlProperty, "Type", nullptr},
        {SettingStore::SettingFile, "stereoType", &FindSetting(SettingId::StereoType)},
        {SettingStore::SettingFile, "StereoType", nullptr},
        {SettingStore::SettingFile, "loop", nullptr},
        {SettingStore::Options, "loop", &FindSetting(SettingId::Loop)},
        {SettingStore::Options, "fullScreen", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindSettingByKey(c.store, c.key), c.row) << c.key;

    // The same keyword names other values for the format and the stereo type.
    const SettingRow& format = FindSetting(SettingId::Format);
    const SettingRow& type = FindSetting(SettingId::StereoType);
    std::int32_t value = -1;
    // The result arrives through the second argument, so a failed lookup must stop the test before
    // the value is compared.
    ASSERT_TRUE(format.ValueOf("horizontal", value));
    EXPECT_EQ(value, ToInt(EnumFormat::HorizontallyCombined));
    ASSERT_TRUE(type.ValueOf("horizontal", value));
    EXPECT_EQ(value, ToInt(EnumStereoType::HorizontallySplitted));
    EXPECT_FALSE(format.ValueOf("Horizontal", value));
    EXPECT_FALSE(FindSetting(SettingId::Loop).ValueOf("yes", value));
    EXPECT_STREQ(FindSetting(SettingId::PlayControl).KeywordOf(ToInt(EnumPlayControl::Hide)),
                 "hide");
    // A number without a keyword gives null, here the stereo type count and -1, so a caller has to
    // test the result before using it as a string.
    EXPECT_EQ(type.KeywordOf(kStereoTypeCount), nullptr);
    EXPECT_EQ(format.KeywordOf(-1), nullptr);
}

TEST(SettingsTable, PanelShowsTheEngineWideSettings) {
    StereoEngine engine;
    // The pans, the offset, the zoom and the speed all get different numbers, so a value copied
    // into the wrong panel field would show.
    engine.SetZoom(2.0f);
    engine.SetPanX(0.5f);
    engine.SetPanY(-0.25f);
    engine.SetSpeed(1.5);
    // A new engine has loop and forced sync on, as the first test's cases require, so false can
    // only come from these calls.
    engine.SetLoop(false);
    engine.SetForceSync(false);
    engine.SetVolume(-300);
    engine.SetFormat(ToInt(EnumFormat::VerticallyCombined));
    engine.SetStereoType(ToInt(EnumStereoType::Anagryph));
    engine.SetSwap(true);
    engine.SetOffset(0.75f);
    overlay::StatisticsSnapshot s;
    ShowSettingsInPanel(engine, s);
    EXPECT_EQ(s.zoom, 2.0f);
    EXPECT_EQ(s.panX, 0.5f);
    EXPECT_EQ(s.panY, -0.25f);
    EXPECT_EQ(s.speed, 1.5);
    EXPECT_FALSE(s.loop);
    EXPECT_FALSE(s.forceSync);
    EXPECT_EQ(s.volume, -300);
    EXPECT_EQ(s.format, ToInt(EnumFormat::VerticallyCombined));
    EXPECT_EQ(s.stereoType, ToInt(EnumStereoType::Anagryph));
    EXPECT_TRUE(s.swap);
    EXPECT_EQ(s.offset, 0.75f);
    EXPECT_STREQ(s.fileName, "none") << "the file name is the slot's, not a setting's";
}

}  // namespace
