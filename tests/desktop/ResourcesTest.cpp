// The program's own resource tables: the menus' structure and texts, the keys of both
// accelerator tables, the prompts and the filter strings.
#include <gtest/gtest.h>

#include <set>

#include "frontend/CommandIds.h"
#include "frontend/CommandTable.h"
#include "frontend/Resources.h"

namespace {

using namespace commands;

// The entries directly inside the popup at `path` (indexes of popups, level by level).
std::vector<const MenuEntry*> PopupAt(const Menu& menu, std::vector<int> path) {
    // The menu is one flat list in which a Popup entry opens a level and an End entry closes it,
    // so a level is found by walking the list and counting depth.
    std::size_t at = 0;
    std::vector<const MenuEntry*> level;
    auto collect = [&](std::size_t& i) {
        std::vector<const MenuEntry*> entries;
        int depth = 0;
        for (; i < menu.size(); ++i) {
            const MenuEntry& e = menu[i];
            // An End met at depth 0 closes the level being collected and stops the walk; a deeper
            // one closes a nested popup and lowers the depth by one.
            if (e.kind == MenuEntryKind::End) {
                if (depth-- == 0) break;
                continue;
            }
            // The entry is taken before its own Popup raises the depth, so a popup counts as a
            // member of its parent's level while its contents are skipped.
            if (depth == 0) entries.push_back(&e);
            if (e.kind == MenuEntryKind::Popup) ++depth;
        }
        return entries;
    };
    level = collect(at);  // the top level
    for (int index : path) {
        // An index counts separators too and must name a Popup: for a plain item the walk would
        // start in mid-level and return that item's later siblings. An index past the level's end
        // throws from at().
        const MenuEntry* popup = level.at(index);
        // The level holds pointers into the menu's own storage, so the subtraction gives the
        // popup's place in the flat list, and its first child is one further on.
        std::size_t i = std::size_t(popup - menu.data()) + 1;
        level = collect(i);
    }
    // The pointers stay valid only as long as the caller's menu does, which is why the tests keep
    // the menu in a local variable.
    return level;
}

// Separators become "-", so the texts keep the same positions as the entries and an expected list
// shows where the lines fall.
std::vector<std::string> Texts(const std::vector<const MenuEntry*>& entries) {
    std::vector<std::string> texts;
    for (const MenuEntry* e : entries)
        texts.push_back(e->kind == MenuEntryKind::Separator ? "-" : e->text);
    return texts;
}

// Items are gathered from every depth. Being a set, it tells whether a command is present, not how
// many items carry it.
std::set<unsigned> ItemIds(const Menu& menu) {
    std::set<unsigned> ids;
    for (const MenuEntry& e : menu)
        if (e.kind == MenuEntryKind::Item) ids.insert(e.id);
    return ids;
}

TEST(Resources, TheMainMenuHasItsPopupsInTheirFixedPlaces) {
    const Menu menu = *BuiltinResources().FindMenu(kMainMenu);
    // PopupAt relies on every Popup having its End, so the balance is checked before a level is
    // read.
    ASSERT_TRUE(IsBalancedMenu(menu));
    // An empty path gives the top level. The order matters below, where File is reached as 0 and
    // View as 1.
    EXPECT_EQ(Texts(PopupAt(menu, {})),
              (std::vector<std::string>{"&File", "&View", "&Play", "&SlideShow", "&Help"}));
    const auto view = Texts(PopupAt(menu, {1}));
    // Stops the test before the indexing below could run past the end. SatelliteTest.cpp expects
    // entries 2, 5 and 6 at the same places in the German menu, so an entry inserted here has to
    // be matched there.
    ASSERT_GE(view.size(), 7u);
    EXPECT_EQ(view[0], "&Toolbar");
    EXPECT_EQ(view[1], "&Statistics\tS");
    EXPECT_EQ(view[2], "&Play Control\tP");
    EXPECT_EQ(view[3], "&Status Bar");
    EXPECT_EQ(view[4], "-");
    EXPECT_EQ(view[5], "&Format\tF");
    EXPECT_EQ(view[6], "Stereo &Type\tT");
    // View's entry 6 is the stereo type popup: the separator at 4 is counted, so Format is 5 and
    // this one 6.
    EXPECT_EQ(Texts(PopupAt(menu, {1, 6})),
              (std::vector<std::string>{"Left Only", "Right Only", "Anagryph",
                                        "Horizontally Splitted", "Vertically Splitted",
                                        "Horizontally Interleaved", "Vertically Interleaved",
                                        "Sharp3D", "Quad Buffer", "Checkerboard"}));
    EXPECT_EQ(Texts(PopupAt(menu, {0})),
              (std::vector<std::string>{"Open &Left...\tCtrl+L", "Open &Right...\tCtrl+R", "-",
                                        "&Open Settings...\tCtrl+O", "&Save Settings...\tCtrl+S",
                                        "Save Changes", "-", "Recent File", "-", "E&xit"}));
    // No item reaches the new-document command; keys and toolbar commands have no item.
    for (unsigned id : {57600u, 32787u, 32797u, 32812u})
        EXPECT_EQ(ItemIds(menu).count(id), 0u) << id;
}

TEST(Resources, TheContextMenuUsesItsOwnKeyNamesAndLeavesOutTheFramesItems) {
    const Menu menu = *BuiltinResources().FindMenu(kContextMenu);
    ASSERT_TRUE(IsBalancedMenu(menu));
    // The context menu's entries lie inside an outer popup, hence the leading 0; 15 is the
    // sixteenth entry in it, separators included.
    const auto area = Texts(PopupAt(menu, {0, 15}));
    EXPECT_EQ(area, (std::vector<std::string>{"Pan Left\tLeft Arrow", "Pan Right\tRight Arrow",
                                              "Pan Up\tUp Arrow", "Pan Down\tDown Arrow", "-",
                                              "Zoom Up\tPageUp", "Zoom Down\tPageDown", "-",
                                              "Reset\tHome"}));
    const std::set<unsigned> ids = ItemIds(menu);
    // Without this check the loop below would pass silently if the command were missing, since its
    // body would never run.
    EXPECT_EQ(ids.count(kPlayPause), 1u);
    for (const MenuEntry& e : menu)
        if (e.id == kPlayPause) {
            EXPECT_EQ(e.text, "Play/Pause\tSpace");
        }
    for (unsigned id : {kToggleToolBar, kToggleStatusBar, kHalfSize, kOriginalSize, kDoubleSize,
                        kFullScreen, kRecentFile1, kExit, kAbout})
        EXPECT_EQ(ids.count(id), 0u) << id;
    // Every command of the view is there, slides in their own popup.
    for (unsigned id : {32778u, 32779u, 32780u, 32781u, 32844u, 32800u, 32843u, 32811u, 32816u,
                        32817u, 32818u, 32824u, 32825u, 32838u, 32842u})
        EXPECT_EQ(ids.count(id), 1u) << id;
}

TEST(Resources, AcceleratorTablesHoldTheirKeys) {
    struct Case {
        unsigned table, modifiers, key, command;
    };
    const Case cases[] = {
        {kViewAccelerators, kNoModifier, '.', kStop},
        {kViewAccelerators, kNoModifier, 'F', kCycleFormat},
        {kViewAccelerators, kCtrl, 'F', kForceSync},
        {kViewAccelerators, kNoModifier, kKeyNumpadAdd, kOffsetIncrease},
        {kViewAccelerators, kNoModifier, kKeyNumpadMultiply, kOffsetReset},
        {kViewAccelerators, kCtrl, kKeySpace, kPlayPause},
        {kViewAccelerators, kShift, kKeyLeft, kPreviousSlide},
        {kViewAccelerators, kShift, kKeyRight, kNextSlide},
        {kFrameAccelerators, kNoModifier, kKeyF10, kOriginalSize},
        {kFrameAccelerators, kAlt, kKeyReturn, kFullScreen},
        {kFrameAccelerators, kNoModifier, kKeyEscape, kExit},
    };
    // Modifiers are compared exactly, so F alone and Ctrl+F are two separate keys with different
    // commands.
    for (const Case& c : cases) {
        int found = 0;
        for (const Accelerator& a : BuiltinAccelerators(c.table))
            if (a.modifiers == c.modifiers && a.key == c.key) {
                ++found;
                EXPECT_EQ(a.command, c.command) << c.key;
            }
        // A missing key leaves the count at 0 and a key listed twice brings it to 2; both fail.
        EXPECT_EQ(found, 1) << c.table << " " << c.key;
    }
    // Exact counts, repeated in SatelliteTest.cpp, so adding or removing a key means changing both
    // files.
    EXPECT_EQ(BuiltinAccelerators(kViewAccelerators).size(), 29u);
    EXPECT_EQ(BuiltinAccelerators(kFrameAccelerators).size(), 5u);
    EXPECT_TRUE(BuiltinAccelerators(7).empty());
    // Every key's command is in the command table.
    for (const Accelerator& a : BuiltinAccelerators(kViewAccelerators))
        EXPECT_NE(FindCommand(a.command), nullptr) << a.command;
}

TEST(Resources, CommandsCarryTheirPromptAndTooltip) {
    struct Case {
        unsigned id;
        const char* prompt;
        const char* tooltip;
    };
    // Prompt and tooltip are both taken from one string. The recent file row tries a later id of
    // that range, whose string yields an empty tooltip.
    const Case cases[] = {
        {kOpenLeft, "Open a left source file...", "Open Left File..."},
        {kStatistics, "Show or hide the statistics", "Toggle Statistics"},
        {kSaveChanges, "Save modified settings when exit.", "Save Modified Settings when Exit."},
        {kRecentFile1 + 7, "Open this document", ""},
        {kAbout, "Display program information, version number and copyright", "About"},
    };
    for (const Case& c : cases) {
        auto text = BuiltinResources().FindString(c.id);
        // Ends the test on a missing string, because the lines after it dereference the result.
        ASSERT_TRUE(text) << c.id;
        EXPECT_EQ(PromptOf(*text), c.prompt);
        EXPECT_EQ(TooltipOf(*text), c.tooltip);
    }
    // Every command with a menu item has its string; 32812 has none.
    for (const Command& row : CommandRows())
        if (row.menuText) {
            EXPECT_TRUE(BuiltinResources().FindString(row.id)) << row.id;
        }
    // A missing string is reported here as no value, whereas CurrentResources::String turns it
    // into an empty text.
    EXPECT_FALSE(BuiltinResources().FindString(kCyclePlayControl));
    EXPECT_EQ(BuiltinResources().FindString(kMsgMakeCurrent), "wglMakeCurrect() failed.");
    EXPECT_EQ(BuiltinResources().FindString(kIdleMessage), "Ready");
}

TEST(Resources, FilterStringsSplitIntoTheirEntries) {
    // Names and patterns alternate between the bars, and each pair becomes one entry.
    auto settings = SplitFilter(*BuiltinResources().FindString(kFilterSettings));
    EXPECT_EQ(settings, (std::vector<FilterEntry>{{"Setting Files (*.duv;*.xml)", "*.duv;*.xml"},
                                                  {"All Files (*.*)", "*.*"}}));
    auto sources = SplitFilter(*BuiltinResources().FindString(kFilterSources));
    ASSERT_EQ(sources.size(), 5u);
    EXPECT_EQ(sources[3], (FilterEntry{"Slide Show Files", "*.duv;*.txt"}));
    struct Case {
        std::string filter;
        std::size_t entries;
    };
    // An empty name ends the list: "A|*.a||B|*.b||" gives A with *.a, then meets the empty field
    // and never reaches B. A name needs a bar after it to count, so "A" gives none, while "A|"
    // gives one entry with empty patterns.
    for (const Case& c : {Case{"", 0}, Case{"||", 0}, Case{"A|*.a", 1}, Case{"A|*.a||B|*.b||", 1},
                          Case{"A", 0}, Case{"A|", 1}})
        EXPECT_EQ(SplitFilter(c.filter).size(), c.entries) << c.filter;
}

TEST(Resources, ToolkitIdsStayBelowTheReservedRangeAndMapBack) {
    std::set<int> seen;
    for (const Command& row : CommandRows()) {
        const int id = ToolkitId(row.id);
        // 0x7FFF is 32767, which command numbers such as 32778 already exceed, so they cannot
        // serve as toolkit ids unchanged.
        EXPECT_LT(id, 0x7FFF) << row.id;
        EXPECT_GT(id, 6000) << row.id;
        EXPECT_EQ(CommandFromToolkitId(id), row.id);
        // insert reports false for an id already seen, so this fails when two commands share a
        // toolkit id or a command has two rows.
        EXPECT_TRUE(seen.insert(id).second) << row.id;
    }
    // The recent file numbers are walked as a range, last one included, so each is checked whether
    // or not it has a row of its own.
    for (unsigned id = kRecentFile1; id <= kRecentFileLast; ++id)
        EXPECT_EQ(CommandFromToolkitId(ToolkitId(id)), id);
}

}  // namespace
