// Every text of the program's own menus and of the commands' prompts, spelled out. The menus
// are put together from several tables (the labels, the key names of the accelerator tables,
// the method and format rows), and what users and the satellites' translators see must not
// move by a character.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "frontend/Resources.h"

namespace {

using namespace commands;
using K = MenuEntryKind;

// One expected row of a menu, laid out flat. A nested menu is a Popup row, its contents and a
// matching End row, so the order of the rows carries the nesting, and a missing End would move the
// rows after it into the wrong menu.
struct Entry {
    MenuEntryKind kind;
    // The command number of an Item, and 0 for the other kinds. The numbers are written out and
    // not taken from the program's constants, so a renumbered command fails here even when menu
    // and constant moved together.
    unsigned id;
    // The label and, after a tab, the key shown beside it: 32811 has the label &Statistics and the
    // key S. The ampersand marks the letter that picks the row from the keyboard. A row without a
    // key has no tab, so a stray tab at the end of a text is a difference.
    const char* text;
};

// The menu bar, so its top level holds several popups, from &File to &Help, with no popup around
// them. Rows are matched by position: row 0 is &File, row 1 is 32778, and the End at row 11 closes
// &File before &View opens at row 12. The order is that of the menu and not of the numbers; under
// Stereo &Type, 32794 and 32795 come between 32790 and 32791.
const Entry kMainMenuTexts[] = {
    {K::Popup, 0, "&File"},
    {K::Item, 32778, "Open &Left...\tCtrl+L"},
    {K::Item, 32779, "Open &Right...\tCtrl+R"},
    {K::Separator, 0, ""},
    {K::Item, 32780, "&Open Settings...\tCtrl+O"},
    {K::Item, 32781, "&Save Settings...\tCtrl+S"},
    {K::Item, 32844, "Save Changes"},
    {K::Separator, 0, ""},
    {K::Item, 57616, "Recent File"},
    {K::Separator, 0, ""},
    {K::Item, 57665, "E&xit"},
    {K::End, 0, ""},
    {K::Popup, 0, "&View"},
    {K::Item, 59392, "&Toolbar"},
    {K::Item, 32811, "&Statistics\tS"},
    {K::Popup, 0, "&Play Control\tP"},
    {K::Item, 32813, "Show"},
    {K::Item, 32814, "Auto"},
    {K::Item, 32815, "Hide"},
    {K::End, 0, ""},
    {K::Item, 59393, "&Status Bar"},
    {K::Separator, 0, ""},
    {K::Popup, 0, "&Format\tF"},
    {K::Item, 32782, "Separated"},
    {K::Item, 32783, "Horizontally Combined"},
    {K::Item, 32784, "Horizontally Combined and Compressed"},
    {K::Item, 32785, "Vertically Combined"},
    {K::Item, 32786, "Vertically Combined and Compressed"},
    {K::End, 0, ""},
    {K::Popup, 0, "Stereo &Type\tT"},
    {K::Item, 32788, "Left Only"},
    {K::Item, 32789, "Right Only"},
    {K::Item, 32790, "Anagryph"},
    {K::Item, 32794, "Horizontally Splitted"},
    {K::Item, 32795, "Vertically Splitted"},
    {K::Item, 32791, "Horizontally Interleaved"},
    {K::Item, 32792, "Vertically Interleaved"},
    {K::Item, 32793, "Sharp3D"},
    {K::Item, 32796, "Quad Buffer"},
    {K::Item, 32845, "Checkerboard"},
    {K::End, 0, ""},
    {K::Popup, 0, "Anagryph Color"},
    {K::Item, 32798, "Edit Left Color..."},
    {K::Item, 32799, "Edit Right Color..."},
    {K::Separator, 0, ""},
    {K::Item, 32846, "Color &Masks"},
    {K::Item, 32847, "Least-Squares (&Dubois)"},
    {K::End, 0, ""},
    {K::Separator, 0, ""},
    {K::Item, 32800, "S&wap Left/Right\tW"},
    {K::Item, 32848, "Interleave by Screen &Rows"},
    {K::Item, 32843, "Keep &Aspect Ratio\tA"},
    {K::Popup, 0, "Offset"},
    {K::Item, 32801, "Increase\t+"},
    {K::Item, 32802, "Decrease\t-"},
    {K::Item, 32803, "Reset\t*"},
    {K::End, 0, ""},
    {K::Popup, 0, "Viewing Area"},
    {K::Item, 32804, "Pan Left\tCtrl+Left Arrow"},
    {K::Item, 32805, "Pan Right\tCtrl+Right Arrow"},
    {K::Item, 32806, "Pan Up\tCtrl+Up Arrow"},
    {K::Item, 32807, "Pan Down\tCtrl+Down Arrow"},
    {K::Separator, 0, ""},
    {K::Item, 32808, "Zoom Up\tCtrl+PageUp"},
    {K::Item, 32809, "Zoom Down\tCtrl+PageDown"},
    {K::Separator, 0, ""},
    {K::Item, 32810, "Reset\tCtrl+Home"},
    {K::End, 0, ""},
    {K::Separator, 0, ""},
    {K::Popup, 0, "Resize Window"},
    {K::Item, 32832, "Half Size\tF9"},
    {K::Item, 32833, "Original Size\tF10"},
    {K::Item, 32834, "Double Size\tF11"},
    {K::End, 0, ""},
    {K::Item, 32835, "Full Screen\tAlt+Return"},
    {K::End, 0, ""},
    {K::Popup, 0, "&Play"},
    {K::Item, 32816, "Play/Pause\tCtrl+Space"},
    {K::Item, 32817, "Stop\t."},
    {K::Item, 32818, "Play On Load"},
    {K::Separator, 0, ""},
    {K::Popup, 0, "Replay Speed"},
    {K::Item, 32819, "25%"},
    {K::Item, 32820, "50%"},
    {K::Item, 32821, "100%"},
    {K::Item, 32822, "150%"},
    {K::Item, 32823, "200%"},
    {K::End, 0, ""},
    {K::Item, 32824, "&Force Sync\tCtrl+F"},
    {K::Item, 32825, "&Loop\tL"},
    {K::Separator, 0, ""},
    {K::Popup, 0, "Volume"},
    {K::Item, 32826, "Up"},
    {K::Item, 32827, "Down"},
    {K::Item, 32828, "Mute"},
    {K::End, 0, ""},
    {K::End, 0, ""},
    {K::Popup, 0, "&SlideShow"},
    {K::Item, 32838, "First\tShift+Home"},
    {K::Item, 32839, "Last\tShift+End"},
    {K::Item, 32840, "Previous\tShift+PageUp"},
    {K::Item, 32841, "Next\tShift+PageDown"},
    {K::Separator, 0, ""},
    {K::Item, 32842, "Fade Transition\tCtrl+T"},
    {K::End, 0, ""},
    {K::Popup, 0, "&Help"},
    {K::Item, 57664, "&About Duovue..."},
    {K::End, 0, ""},
};

// One popup with an empty text wraps the whole menu, which is why the table closes with two End
// rows, one for &SlideShow and one for the wrapper. The command numbers are those of the main
// menu, but some key names differ: 32804 reads Ctrl+Left Arrow there and Left Arrow here, and
// 32816 reads Ctrl+Space there and Space here. Changing such a command's keys can therefore need a
// different edit in each table.
const Entry kContextMenuTexts[] = {
    {K::Popup, 0, ""},
    {K::Item, 32778, "Open &Left...\tCtrl+L"},
    {K::Item, 32779, "Open &Right...\tCtrl+R"},
    {K::Separator, 0, ""},
    {K::Item, 32780, "&Open Settings...\tCtrl+O"},
    {K::Item, 32781, "&Save Settings...\tCtrl+S"},
    {K::Item, 32844, "Save Changes"},
    {K::Separator, 0, ""},
    {K::Popup, 0, "&Format\tF"},
    {K::Item, 32782, "Separated"},
    {K::Item, 32783, "Horizontally Combined"},
    {K::Item, 32784, "Horizontally Combined and Compressed"},
    {K::Item, 32785, "Vertically Combined"},
    {K::Item, 32786, "Vertically Combined and Compressed"},
    {K::End, 0, ""},
    {K::Popup, 0, "Stereo &Type\tT"},
    {K::Item, 32788, "Left Only"},
    {K::Item, 32789, "Right Only"},
    {K::Item, 32790, "Anagryph"},
    {K::Item, 32794, "Horizontally Splitted"},
    {K::Item, 32795, "Vertically Splitted"},
    {K::Item, 32791, "Horizontally Interleaved"},
    {K::Item, 32792, "Vertically Interleaved"},
    {K::Item, 32793, "Sharp3D"},
    {K::Item, 32796, "Quad Buffer"},
    {K::Item, 32845, "Checkerboard"},
    {K::End, 0, ""},
    {K::Popup, 0, "Anagryph Color"},
    {K::Item, 32798, "Edit Left Color..."},
    {K::Item, 32799, "Edit Right Color..."},
    {K::Separator, 0, ""},
    {K::Item, 32846, "Color &Masks"},
    {K::Item, 32847, "Least-Squares (&Dubois)"},
    {K::End, 0, ""},
    {K::Separator, 0, ""},
    {K::Item, 32800, "S&wap Left/Right\tW"},
    {K::Item, 32848, "Interleave by Screen &Rows"},
    {K::Item, 32843, "Keep &Aspect Ratio\tA"},
    {K::Popup, 0, "Offset"},
    {K::Item, 32801, "Increase\t+"},
    {K::Item, 32802, "Decrease\t-"},
    {K::Item, 32803, "Reset\t*"},
    {K::End, 0, ""},
    {K::Popup, 0, "Viewing Area"},
    {K::Item, 32804, "Pan Left\tLeft Arrow"},
    {K::Item, 32805, "Pan Right\tRight Arrow"},
    {K::Item, 32806, "Pan Up\tUp Arrow"},
    {K::Item, 32807, "Pan Down\tDown Arrow"},
    {K::Separator, 0, ""},
    {K::Item, 32808, "Zoom Up\tPageUp"},
    {K::Item, 32809, "Zoom Down\tPageDown"},
    {K::Separator, 0, ""},
    {K::Item, 32810, "Reset\tHome"},
    {K::End, 0, ""},
    {K::Separator, 0, ""},
    {K::Item, 32811, "&Statistics\tS"},
    {K::Popup, 0, "&Play Control\tP"},
    {K::Item, 32813, "Show"},
    {K::Item, 32814, "Auto"},
    {K::Item, 32815, "Hide"},
    {K::End, 0, ""},
    {K::Separator, 0, ""},
    {K::Item, 32816, "Play/Pause\tSpace"},
    {K::Item, 32817, "Stop\t."},
    {K::Item, 32818, "Play On Load"},
    {K::Separator, 0, ""},
    {K::Popup, 0, "Replay Speed"},
    {K::Item, 32819, "25%"},
    {K::Item, 32820, "50%"},
    {K::Item, 32821, "100%"},
    {K::Item, 32822, "150%"},
    {K::Item, 32823, "200%"},
    {K::End, 0, ""},
    {K::Item, 32824, "&Force Sync\tCtrl+F"},
    {K::Item, 32825, "&Loop\tL"},
    {K::Separator, 0, ""},
    {K::Popup, 0, "Volume"},
    {K::Item, 32826, "Up"},
    {K::Item, 32827, "Down"},
    {K::Item, 32828, "Mute"},
    {K::End, 0, ""},
    {K::Separator, 0, ""},
    {K::Popup, 0, "&SlideShow"},
    {K::Item, 32838, "First\tShift+Home"},
    {K::Item, 32839, "Last\tShift+End"},
    {K::Item, 32840, "Previous\tShift+PageUp"},
    {K::Item, 32841, "Next\tShift+PageDown"},
    {K::Separator, 0, ""},
    {K::Item, 32842, "Fade Transition\tCtrl+T"},
    {K::End, 0, ""},
    {K::End, 0, ""},
};

struct Prompt {
    unsigned id;
    // For a command this holds two parts with a line break between them, the prompt first and then
    // the tooltip. For 32811 they are "Show or hide the statistics" and "Toggle Statistics".
    const char* text;
};

// The numbers run from 32778 to 32848 without 32812, 32829, 32836 and 32837, which makes 67 rows.
// 32830 and 32831 hold file dialog filters instead of prompts: pairs of a name and its patterns,
// parted by bars and closed by two. 32787 and 32797 have a prompt though neither menu table has a
// row for them. The line break that ends 32844 is part of its expected text. Adjacent literals are
// joined with nothing between them, so a space at a split has to stand inside the quotes.
const Prompt kCommandPrompts[] = {
    {32778, "Open a left source file...\nOpen Left File..."},
    {32779, "Open a right source file...\nOpen Right File..."},
    {32780, "Open a settings file...\nOpen Settings File..."},
    {32781, "Save a settings file...\nSave Settings File..."},
    {32782, "Separated sources\nSeparated sources"},
    {32783, "Horizontally combined source\nHorizontally Combined source"},
    {32784,
     "Horizontally combined and compressed source\nHorizontally Combined and Compressed source"},
    {32785, "Vertically combined source\nVertically Combined source"},
    {32786, "Vertically combined and compressed source\nVertically Combined and Compressed source"},
    {32787, "Change format\nChange Format"},
    {32788, "Left only\nLeft Only"},
    {32789, "Right only\nRight Only"},
    {32790, "Anagryph\nAnagryph"},
    {32791, "Horizontally interleaved\nHorizontally Interleaved"},
    {32792, "Vertically interleaved\nVertically Interleaved"},
    {32793, "Sharp3D\nSharp3D"},
    {32794, "Horizontally splitted\nHorizontally Splitted"},
    {32795, "Vertically splitted\nVertically Splitted"},
    {32796, "Quad buffer\nQuad Buffer"},
    {32797, "Change stereo type\nChange Stereo Type"},
    {32798, "Edit left color...\nEdit Left Color..."},
    {32799, "Edit right color...\nEdit Right Color..."},
    {32800, "Swap left/right\nSwap Left/Right"},
    {32801, "Increase offset\nIncrease Offset"},
    {32802, "Decrease offset\nDecrease Offset"},
    {32803, "Reset offset\nReset Offset"},
    {32804, "Pan left\nPan Left"},
    {32805, "Pan right\nPan Right"},
    {32806, "Pan up\nPan Up"},
    {32807, "Pan down\nPan Down"},
    {32808, "Zoom up\nZoom Up"},
    {32809, "Zoom down\nZoom Down"},
    {32810, "Reset pan and zoom\nReset Pan and Zoom"},
    {32811, "Show or hide the statistics\nToggle Statistics"},
    {32813, "Show the play control\nShow the Play Control"},
    {32814, "Automatically toggle the play control\nAutomatically toggle the Play Control"},
    {32815, "Hide the play control\nHide the Play Control"},
    {32816, "Play/Pause\nPlay/Pause"},
    {32817, "Stop\nStop"},
    {32818, "Play on load\nPlay On Load"},
    {32819, "Play in 25% speed\nPlay in 25% speed"},
    {32820, "Play in 50% speed\nPlay in 50% speed"},
    {32821, "Play in 100% speed\nPlay in 100% speed"},
    {32822, "Play in 150% speed\nPlay in 150% speed"},
    {32823, "Play in 200% speed\nPlay in 200% speed"},
    {32824, "Toggle to force synchronization\nToggle Force Sync"},
    {32825, "Toggle loop\nToggle Loop"},
    {32826, "Volume up\nVolume Up"},
    {32827, "Volume down\nVolume Down"},
    {32828, "Mute volume\nMute Volume"},
    {32830,
     "Supported "
     "Files|*.avi;*.wmv;*.mpg;*.mpeg;*.m1v;*.mov;*.bmp;*.bms;*.jpg;*.jpeg;*.jps;*.gif;*.gis;*.pbm;*"
     ".pgm;*.png;*.png;*.pns;*.psd;*.psp;*.bw;*.rgb;*.rgba;*.sgi;*.tga;*.tif;*.tiff;*.raw;*.ppm;*."
     "pnm;*.pam;*.webp;*.avif;*.heic;*.heif;*.jxl;*.duw;*."
     "txt|Movie Files|*.avi;*.wmv;*.mpg;*.mpeg;*.m1v;*.mov|Image "
     "Files|*.bmp;*.bms;*.jpg;*.jpeg;*.jps;*.gif;*.gis;*.pbm;*.pgm;*.png;*.png;*.pns;*.psd;*.psp;*."
     "bw;*.rgb;*.rgba;*.sgi;*.tga;*.tif;*.tiff;*.raw;*.ppm;*.pnm;*.pam;*.webp;*.avif;*.heic;*.heif;"
     "*.jxl|Slide Show Files|*.duv;*.txt|All Files "
     "(*.*)|*.*||"},
    {32831, "Setting Files (*.duv;*.xml)|*.duv;*.xml|All Files (*.*)|*.*||"},
    {32832, "Resize to half size\nResize to Half size"},
    {32833, "Resize to original size\nResize to Original size"},
    {32834, "Resize to double size\nResize to Double size"},
    {32835, "Toggle full screen\nToggle Full Screen"},
    {32838, "First slide\nFirst Slide"},
    {32839, "Last slide\nLast Slide"},
    {32840, "Previous slide\nPrevious Slide"},
    {32841, "Next slide\nNext Slide"},
    {32842, "Fade transition\nFade Transition"},
    {32843, "Keep aspect ratio\nKeep Aspect Ratio"},
    {32844, "Save modified settings when exit.\nSave Modified Settings when Exit.\n"},
    {32845, "Checkerboard\nCheckerboard"},
    {32846, "Mix the anaglyph's eyes through their colors\nColor Masks"},
    {32847,
     "Mix the anaglyph's eyes by least squares (Dubois), for red-cyan, green-magenta and "
     "amber-blue glasses\nLeast-Squares Anaglyph"},
    {32848,
     "Keep the interleaved eyes on the screen's even and odd rows wherever the window is\n"
     "Interleave by Screen Rows"},
};

// Compares a menu row by row with its table. The span takes either array together with its length,
// so no count has to be kept beside the tables. The function returns void because ASSERT_EQ leaves
// it with a plain return, which ends this function and not the test that called it.
void ExpectMenu(unsigned id, std::span<const Entry> expected) {
    // The result is dereferenced at once, so the number must be that of a menu the built-in
    // resources hold.
    const Menu menu = *BuiltinResources().FindMenu(id);
    // Has to come before the loop, which uses one index for both sides and would read past the end
    // of a shorter table. One extra row in the menu therefore gives a single message about the
    // sizes and no list of rows.
    ASSERT_EQ(menu.size(), expected.size()) << id;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        // EXPECT lets the loop go on after a mismatch, so one run lists the rows that differ. If
        // rows 1 and 2 were swapped, both would be reported. Row numbers in the messages count
        // from 0, separators and End rows included.
        EXPECT_EQ(menu[i].kind, expected[i].kind) << id << " entry " << i;
        EXPECT_EQ(menu[i].id, expected[i].id) << id << " entry " << i;
        EXPECT_EQ(menu[i].text, expected[i].text) << id << " entry " << i;
    }
}

TEST(MenuTexts, TheMainMenuKeepsEveryText) {
    ExpectMenu(kMainMenu, kMainMenuTexts);
}

TEST(MenuTexts, TheContextMenuKeepsEveryText) {
    ExpectMenu(kContextMenu, kContextMenuTexts);
}

// Checks in both directions: the count catches a string the table does not know, and the lookups
// catch a changed or absent one. If 32812 gained a string and 32811 lost its own, the count would
// still be 67, but the lookup of 32811 would fail.
TEST(MenuTexts, EveryCommandKeepsItsPromptAndTooltip) {
    std::vector<unsigned> held;
    // Runs from the table's first number to its last, both included. Strings outside it, such as
    // one for 57665 (E&xit), are not looked at. A command added after 32848 needs this bound
    // raised along with its row in the table.
    for (unsigned id = 32778; id <= 32848; ++id)
        if (BuiltinResources().FindString(id)) held.push_back(id);
    // Compares just how many strings were found, so it relies on the table having no number twice
    // and none outside the range above.
    ASSERT_EQ(held.size(), std::size(kCommandPrompts));
    for (const Prompt& p : kCommandPrompts)
        EXPECT_EQ(BuiltinResources().FindString(p.id), p.text) << p.id;
}

}  // namespace
