// Satellite resource libraries: the sample German one replaces what is looked up after
// start-up, lacks one string on purpose, and libraries that are wrong are refused whole.
#include <gtest/gtest.h>

#include "frontend/CommandTable.h"
#include "frontend/Resources.h"
#include "frontend/Satellite.h"
#include "testkit/TestSupport.h"

namespace {

using namespace commands;

// The top-level popup texts of a menu and, for one of them, its direct entries' texts.
std::vector<std::string> PopupTexts(const Menu& menu, int depth, std::size_t index = 0) {
    std::vector<std::string> texts;
    int level = 0;
    std::size_t seen = 0;
    bool inside = depth == 0;
    for (const MenuEntry& e : menu) {
        if (e.kind == MenuEntryKind::End) {
            --level;
            if (depth == 1 && level == 0) inside = false;
            continue;
        }
        if (inside && level == depth)
            texts.push_back(e.kind == MenuEntryKind::Separator ? "-" : e.text);
        if (e.kind == MenuEntryKind::Popup) {
            if (depth == 1 && level == 0) inside = seen++ == index;
            ++level;
        }
    }
    return texts;
}

class GermanSatellite : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        satellite = SatelliteModule::Load(GERMAN_SATELLITE, &why);
        ASSERT_TRUE(satellite) << why;
    }
    void TearDown() override { CurrentResources::Reset(); }
    std::unique_ptr<SatelliteModule> satellite;
};

TEST_F(GermanSatellite, ItsResourcesReplaceTheProgramsOnce) {
    const std::unique_ptr<SatelliteModule>& german = satellite;
    EXPECT_EQ(CurrentResources::String(kFilterSettings),
              BuiltinResources().FindString(kFilterSettings));
    CurrentResources::Switch(std::move(satellite));
    struct Case {
        unsigned id;
        std::string text;
    };
    const Case cases[] = {
        {kFilterSettings, "Einstellungsdateien (*.duv;*.xml)|*.duv;*.xml|Alle Dateien (*.*)|*.*||"},
        {kSaveChangesQuestion, "Änderungen an %1 speichern?"},
        {kStatistics, "Statistik zeigen oder verbergen\nStatistik"},
        // Left out on purpose: empty, not the program's "Ready".
        {kIdleMessage, ""},
        // Nobody has string 1.
        {1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CurrentResources::String(c.id), c.text) << c.id;
    EXPECT_EQ(BuiltinResources().FindString(kIdleMessage), "Ready");
    EXPECT_EQ(german, nullptr);

    auto about = CurrentResources::Module().FindDialog(kAboutDialog);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->caption, "Über Duovue");
    EXPECT_EQ(about->items.size(), 3u);
    EXPECT_EQ(BuiltinResources().FindDialog(kAboutDialog)->caption, "About Duovue");

    // Its main menu keeps the positions the toolbar's drop-downs take from "View".
    auto menu = CurrentResources::Module().FindMenu(kMainMenu);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(IsBalancedMenu(*menu));
    auto view = PopupTexts(*menu, 1, 1);
    ASSERT_GE(view.size(), 7u);
    EXPECT_EQ(view[2], "&Bedienleiste\tP");
    EXPECT_EQ(view[5], "&Format\tF");
    EXPECT_EQ(view[6], "Stereo&art\tT");
    // A satellite has no accelerators: the keys stay the program's.
    EXPECT_EQ(BuiltinAccelerators(kViewAccelerators).size(), 29u);
    EXPECT_EQ(BuiltinAccelerators(kFrameAccelerators).size(), 5u);
    CurrentResources::Reset();
    EXPECT_EQ(CurrentResources::String(kIdleMessage), "Ready");
}

TEST(HostileSatellites, AreRefusedWholeWithoutACrash) {
    const char* refused[] = {"no_entry",          "no_resources",  "wrong_abi",
                             "short_struct",      "absurd_count",  "missing_table",
                             "bad_utf8",          "null_text",     "unbalanced_menu",
                             "unknown_menu_kind", "absurd_dialog", "orphan_dialog_item"};
    for (const char* name : refused) {
        std::string why;
        EXPECT_EQ(SatelliteModule::Load(std::string(HOSTILE_SATELLITES) + name + ".so", &why),
                  nullptr)
            << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    std::string why;
    auto good = SatelliteModule::Load(std::string(HOSTILE_SATELLITES) + "good.so", &why);
    ASSERT_TRUE(good) << "the same library without its fault loads: " << why;
    EXPECT_EQ(good->FindString(kIdleMessage), "Bereit");

    // Not a library at all, or nothing there.
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.File("localize.so"), "not a shared object");
    for (const std::string& path : {dir.File("localize.so"), dir.File("missing.so"), dir.File("")})
        EXPECT_EQ(SatelliteModule::Load(path, &why), nullptr) << path;
}

TEST(SatelliteTexts, OnlyValidUtf8IsTaken) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"Über", true},
        {"\xF0\x9F\x98\x80", true},   // four bytes
        {"\xC3", false},              // cut off
        {"\xC3\x28", false},          // bad continuation
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text.data(), c.text.size()), c.valid) << c.text;
}

}  // namespace
