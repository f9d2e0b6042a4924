/*
 * Keeps the program's texts, menus, about boxes and accelerator keys in constant tables and hands
 * them out by number. The menu rows hold only structure and command numbers; when a menu is asked
 * for, BuildMenu fetches each item's label through FindCommand and each key name through
 * FindAccelerator and KeyNameOf. A number without an entry gives an empty result instead of an
 * error. The functions at the end take packed texts apart again: prompt and tooltip, and the parts
 * of a file dialog filter.
 */
#include "frontend/Resources.h"

#include <map>

#include "engine/MethodRows.h"
#include "frontend/CommandTable.h"

namespace commands {

namespace {

// The text is one string whatever its use. A command's text holds the prompt, a line feed and the
// tooltip, which PromptOf and TooltipOf separate.
struct StringRow {
    unsigned id;
    const char* text;
};

// The prompts of the commands that choose a format or a method are their rows'.
#define PROMPT(name, number, keyword, panel, command, label, prompt) {command, prompt},

// FindString searches from the top and takes the first row with the number, so a second row with
// the same number would never be seen. The format and method rows expanded here share that one
// number space.
const StringRow kStrings[] = {
    {kDocumentString,
     "Duovue\n\nunnamed\nDuovue Setting Files (*.duv)\n.duv\nDuovue.Document\nDuovue Setting File"},
    {kMsgNoClientDc, "Unable to get a ClientDC."},
    {kMsgChoosePixelFormat, "ChoosePixelFormat() failed."},
    {kMsgSetPixelFormat, "SelectPixelFormat() failed."},
    {kMsgCreateContext, "wglCreateContext() failed."},
    {kMsgMakeCurrent, "wglMakeCurrect() failed."},
    {kMsgDeleteContext, "wglDeleteCotext() failed."},
    {kMsgSwapBuffers, "SwapBuffers() failed."},
    {32778, "Open a left source file...\nOpen Left File..."},
    {32779, "Open a right source file...\nOpen Right File..."},
    {32780, "Open a settings file...\nOpen Settings File..."},
    {32781, "Save a settings file...\nSave Settings File..."},
    // clang-format off
    DUOVUE_FORMAT_ROWS(PROMPT)
    // clang-format on
    {32787, "Change format\nChange Format"},
    // clang-format off
    DUOVUE_STEREO_METHOD_ROWS(PROMPT)
    // clang-format on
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
    {32846, "Mix the anaglyph's eyes through their colors\nColor Masks"},
    {32847,
     "Mix the anaglyph's eyes by least squares (Dubois), for red-cyan, green-magenta and "
     "amber-blue glasses\nLeast-Squares Anaglyph"},
    {32848,
     "Keep the interleaved eyes on the screen's even and odd rows wherever the window is\n"
     "Interleave by Screen Rows"},
    {57616, "Open this document"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
    {kFilterSources,
     "Supported Files|*.avi;*.wmv;*.mpg;*.mpeg;*.m1v;*.mov;*.bmp;*.bms;*.jpg;*.jpeg;*.jps;*.gif;"
     "*.gis;*.pbm;*.pgm;*.png;*.png;*.pns;*.psd;*.psp;*.bw;*.rgb;*.rgba;*.sgi;*.tga;*.tif;*.tiff;"
     "*.raw;*.ppm;*.pnm;*.pam;*.webp;*.avif;*.heic;*.heif;*.jxl;*.duw;*.txt|Movie "
     "Files|*.avi;*.wmv;*.mpg;*.mpeg;*.m1v;*.mov|Image Files|*.bmp;*.bms;"
     "*.jpg;*.jpeg;*.jps;*.gif;*.gis;*.pbm;*.pgm;*.png;*.png;*.pns;*.psd;*.psp;*.bw;*.rgb;*.rgba;"
     "*.sgi;*.tga;*.tif;*.tiff;*.raw;*.ppm;*.pnm;*.pam;*.webp;*.avif;*.heic;*.heif;*.jxl|Slide "
     "Show Files|*.duv;*.txt|All Files (*.*)|*.*||"},
    {kFilterSettings, "Setting Files (*.duv;*.xml)|*.duv;*.xml|All Files (*.*)|*.*||"},
    {kAppTitle, "Duovue"},
    {kIdleMessage, "Ready"},
    {kIndicatorCaps, "CAP"},
    {kIndicatorNum, "NUM"},
    {kIndicatorScroll, "SCRL"},
    {kUntitled, "Untitled"},
    {kSaveChangesQuestion, "Save changes to %1?"},
    {kAllFilesFilter, "All Files (*.*)"},
    {kSaveAsTitle, "Save As"},
};

#undef PROMPT

// Menus by command number: an item's label comes from the command table and the key it names
// from the accelerator tables, by the command row's rule for its key.
struct MenuRow {
    // A Popup opens a level that lasts until its End; items and separators between them belong to
    // the innermost open popup.
    MenuEntryKind kind;
    // The command of an item; 0 in every other kind of row.
    unsigned id;
    const char* text;     // popups only
    unsigned keyCommand;  // a popup that names a key: the command the key runs
};

using E = MenuEntryKind;
constexpr MenuRow Item(unsigned id) {
    return {E::Item, id, nullptr, 0};
}
// A keyCommand of 0 means that the popup names no key; BuildMenu tests for it before it searches
// the accelerators.
constexpr MenuRow Popup(const char* text, unsigned keyCommand = 0) {
    return {E::Popup, 0, text, keyCommand};
}
constexpr MenuRow kSep{E::Separator, 0, nullptr, 0};
constexpr MenuRow kEnd{E::End, 0, nullptr, 0};

// The format and method items are their rows', in the rows' order.
#define ROW_ITEM(name, number, keyword, panel, command, label, prompt) Item(command),
// Each *_POPUP macro carries its own kEnd, so it can be put anywhere in a menu without upsetting
// the nesting. ROW_ITEM leaves a comma after every row, which is why none stands before kEnd here.
#define FORMAT_POPUP Popup("&Format", kCycleFormat), DUOVUE_FORMAT_ROWS(ROW_ITEM) kEnd
#define STEREO_POPUP \
    Popup("Stereo &Type", kCycleStereoType), DUOVUE_STEREO_METHOD_ROWS(ROW_ITEM) kEnd
#define COLOR_POPUP                                                             \
    Popup("Anagryph Color"), Item(kEditLeftColor), Item(kEditRightColor), kSep, \
        Item(kAnaglyphMasks), Item(kAnaglyphDubois), kEnd
#define OFFSET_POPUP \
    Popup("Offset"), Item(kOffsetIncrease), Item(kOffsetDecrease), Item(kOffsetReset), kEnd
#define AREA_POPUP                                                                              \
    Popup("Viewing Area"), Item(kPanLeft), Item(kPanRight), Item(kPanUp), Item(kPanDown), kSep, \
        Item(kZoomUp), Item(kZoomDown), kSep, Item(kViewReset), kEnd
#define PLAY_CONTROL_POPUP                                                                     \
    Popup("&Play Control", kCyclePlayControl), Item(kPlayControlShow), Item(kPlayControlAuto), \
        Item(kPlayControlHide), kEnd
#define SPEED_POPUP                                                                          \
    Popup("Replay Speed"), Item(kSpeed25), Item(kSpeed50), Item(kSpeed100), Item(kSpeed150), \
        Item(kSpeed200), kEnd
#define VOLUME_POPUP Popup("Volume"), Item(kVolumeUp), Item(kVolumeDown), Item(kMute), kEnd
// A run of items without Popup or kEnd, since the main menu puts it under "&File" and the context
// menu directly at its top level. It ends with a separator, so something has to follow it.
#define FILE_ITEMS                                                                     \
    Item(kOpenLeft), Item(kOpenRight), kSep, Item(kOpenSettings), Item(kSaveSettings), \
        Item(kSaveChanges), kSep
// Also without Popup and kEnd: both menus write "&SlideShow" and the closing kEnd around it
// themselves.
#define SLIDE_ITEMS                                                                    \
    Item(kFirstSlide), Item(kLastSlide), Item(kPreviousSlide), Item(kNextSlide), kSep, \
        Item(kFadeTransition)

// One line per popup reads as the menu does.
// clang-format off
const MenuRow kMainMenuRows[] = {
    Popup("&File"), FILE_ITEMS, Item(kRecentFile1), kSep, Item(kExit), kEnd,
    // The toolbar's drop-downs take popups 2, 5 and 6 of this one: keep the positions.
    Popup("&View"), Item(kToggleToolBar), Item(kStatistics), PLAY_CONTROL_POPUP,
        Item(kToggleStatusBar), kSep, FORMAT_POPUP, STEREO_POPUP, COLOR_POPUP, kSep,
        Item(kSwap), Item(kScreenAligned), Item(kKeepAspectRatio), OFFSET_POPUP, AREA_POPUP, kSep,
        Popup("Resize Window"), Item(kHalfSize), Item(kOriginalSize), Item(kDoubleSize), kEnd,
        Item(kFullScreen), kEnd,
    Popup("&Play"), Item(kPlayPause), Item(kStop), Item(kPlayOnLoad), kSep, SPEED_POPUP,
        Item(kForceSync), Item(kLoop), kSep, VOLUME_POPUP, kEnd,
    Popup("&SlideShow"), SLIDE_ITEMS, kEnd,
    Popup("&Help"), Item(kAbout), kEnd,
};

// The whole menu sits inside one popup with an empty label, closed by the last kEnd; the kEnd
// before that closes only "&SlideShow". Adding or dropping one of them breaks the balance that
// IsBalancedMenu tests.
const MenuRow kContextMenuRows[] = {
    Popup(""), FILE_ITEMS, FORMAT_POPUP, STEREO_POPUP, COLOR_POPUP, kSep,
        Item(kSwap), Item(kScreenAligned), Item(kKeepAspectRatio), OFFSET_POPUP, AREA_POPUP, kSep,
        Item(kStatistics), PLAY_CONTROL_POPUP, kSep,
        Item(kPlayPause), Item(kStop), Item(kPlayOnLoad), kSep, SPEED_POPUP,
        Item(kForceSync), Item(kLoop), kSep, VOLUME_POPUP, kSep,
        Popup("&SlideShow"), SLIDE_ITEMS, kEnd,
    kEnd,
};
// clang-format on

#undef ROW_ITEM
#undef FORMAT_POPUP
#undef STEREO_POPUP
#undef COLOR_POPUP
#undef OFFSET_POPUP
#undef AREA_POPUP
#undef PLAY_CONTROL_POPUP
#undef SPEED_POPUP
#undef VOLUME_POPUP
#undef SLIDE_ITEMS
#undef FILE_ITEMS

// These rows also supply key names to the menus, so changing a key here changes what the menu
// shows for that command.
const Accelerator kFrameAcceleratorRows[] = {
    {kNoModifier, kKeyF9, kHalfSize},    {kNoModifier, kKeyF10, kOriginalSize},
    {kNoModifier, kKeyF11, kDoubleSize}, {kAlt, kKeyReturn, kFullScreen},
    {kNoModifier, kKeyEscape, kExit},
};

// The modifier is part of the key: F alone cycles the format while Ctrl+F runs kForceSync. Each
// command has one row here; with two, the menus would name the key of the first.
const Accelerator kViewAcceleratorRows[] = {
    {kNoModifier, '.', kStop},
    {kNoModifier, 'A', kKeepAspectRatio},
    {kNoModifier, 'F', kCycleFormat},
    {kCtrl, 'F', kForceSync},
    {kNoModifier, 'L', kLoop},
    {kCtrl, 'L', kOpenLeft},
    {kCtrl, 'O', kOpenSettings},
    {kNoModifier, 'P', kCyclePlayControl},
    {kCtrl, 'R', kOpenRight},
    {kNoModifier, 'S', kStatistics},
    {kCtrl, 'S', kSaveSettings},
    {kNoModifier, 'T', kCycleStereoType},
    {kCtrl, 'T', kFadeTransition},
    {kNoModifier, kKeyNumpadAdd, kOffsetIncrease},
    {kCtrl, kKeyDown, kPanDown},
    {kCtrl, kKeyHome, kViewReset},
    {kCtrl, kKeyLeft, kPanLeft},
    {kNoModifier, kKeyNumpadMultiply, kOffsetReset},
    {kCtrl, kKeyPageDown, kZoomDown},
    {kCtrl, kKeyPageUp, kZoomUp},
    {kCtrl, kKeyRight, kPanRight},
    {kCtrl, kKeySpace, kPlayPause},
    {kNoModifier, kKeyNumpadSubtract, kOffsetDecrease},
    {kCtrl, kKeyUp, kPanUp},
    {kNoModifier, 'W', kSwap},
    {kShift, kKeyHome, kFirstSlide},
    {kShift, kKeyEnd, kLastSlide},
    {kShift, kKeyLeft, kPreviousSlide},
    {kShift, kKeyRight, kNextSlide},
};

// A label with the key it names after a tab, if any.
std::string Labelled(const char* label, const Accelerator* key, bool withoutCtrl) {
    // A command reached only by keys and buttons has a null label, which must not go into
    // std::string. With a key, the popup "&Format" and the row for kCycleFormat give "&Format", a
    // tab and "F".
    std::string text = label ? label : "";
    if (key != nullptr) text += "\t" + KeyNameOf(*key, withoutCtrl);
    return text;
}

// The command's key rule decides the text. `context` matters only for BareInContext, where it is
// passed on as withoutCtrl: a key on Ctrl+PageUp then reads "PageUp" in the context menu and
// "Ctrl+PageUp" in the main menu.
std::string ItemText(const Command& command, bool context) {
    switch (command.key.name) {
        case KeyName::Accelerator:
            return Labelled(command.menuText, FindAccelerator(command.id), false);
        case KeyName::BareInContext:
            return Labelled(command.menuText, FindAccelerator(command.id), context);
        case KeyName::None:
            return Labelled(command.menuText, nullptr, false);
        case KeyName::Written:
            // A Written row needs both a menuText and a key text, as neither is tested for null
            // here. The accelerator tables are not consulted.
            return std::string(command.menuText) + "\t" + command.key.text;
    }
    // Every enumerator has returned by now; this only gives the function a result for a value
    // outside the enumeration.
    return "";
}

// Turns the rows one for one into entries of a flat list in the same order, so the nesting stays
// expressed by Popup and End. Separators and ends keep an empty text.
Menu BuildMenu(std::span<const MenuRow> rows, bool context) {
    Menu menu;
    for (const MenuRow& row : rows) {
        std::string text;
        if (row.kind == E::Popup)
            text = Labelled(row.text, row.keyCommand ? FindAccelerator(row.keyCommand) : nullptr,
                            false);
        if (row.kind == E::Item) {
            // An item whose command is not in the command table still gets its entry, with its
            // number but an empty text, so the positions of the entries after it do not shift.
            const Command* command = FindCommand(row.id);
            if (command != nullptr) text = ItemText(*command, context);
        }
        menu.push_back({row.kind, row.id, std::move(text)});
    }
    return menu;
}

// The version is written out in the text here and once more in ControlAboutDialog, so the two have
// to be changed together.
DialogTemplate AboutDialog() {
    return {"About Duovue",
            235,
            55,
            "MS Sans Serif",
            8,
            {
                {DialogItemKind::Icon, 128, 11, 17, 20, 20, ""},
                {DialogItemKind::Text, 0xFFFF, 40, 10, 119, 8, "Duovue Version 0.6.0"},
                {DialogItemKind::DefaultButton, 1, 178, 7, 50, 14, "OK"},
            }};
}

// The control's own about box.
DialogTemplate ControlAboutDialog() {
    return {"About Duovue Control",
            260,
            55,
            "MS Sans Serif",
            8,
            {
                {DialogItemKind::Icon, 1, 10, 10, 20, 20, ""},
                {DialogItemKind::Text, 0xFFFF, 40, 10, 150, 8, "Duovue Control, Version 0.6.0"},
                {DialogItemKind::Text, 0xFFFF, 40, 25, 150, 8, "Stereoscopic pictures and movies"},
                {DialogItemKind::DefaultButton, 1, 203, 7, 50, 14, "OK"},
            }};
}

// Holds no state of its own: the answers are built from the constant tables at each call and
// belong to the caller, who may change them freely.
class Builtin : public ResourceModule {
  public:
    std::optional<std::string> FindString(unsigned id) const override {
        // Every recent-file entry shares the first one's prompt.
        if (id > kRecentFile1 && id <= kRecentFileLast) id = kRecentFile1;
        for (const StringRow& row : kStrings)
            if (row.id == id) return std::string(row.text);
        return std::nullopt;
    }
    std::optional<Menu> FindMenu(unsigned id) const override {
        // The flag is BuildMenu's `context`: only the context menu may drop Ctrl from the key
        // names.
        if (id == kMainMenu) return BuildMenu(kMainMenuRows, false);
        if (id == kContextMenu) return BuildMenu(kContextMenuRows, true);
        return std::nullopt;
    }
    std::optional<DialogTemplate> FindDialog(unsigned id) const override {
        if (id == kAboutDialog) return AboutDialog();
        if (id == kControlAboutDialog) return ControlAboutDialog();
        return std::nullopt;
    }
};

}  // namespace

// The one instance is made at the first call, which the language makes safe between threads, and
// lasts until the program ends, so callers may keep the reference.
const ResourceModule& BuiltinResources() {
    static const Builtin builtin;
    return builtin;
}

// The span points into the constant tables and owns nothing; it stays valid for the whole run. An
// unknown number gives an empty span, which a loop simply passes over.
std::span<const Accelerator> BuiltinAccelerators(unsigned id) {
    if (id == kFrameAccelerators) return kFrameAcceleratorRows;
    if (id == kViewAccelerators) return kViewAcceleratorRows;
    return {};
}

// Gives the key the menus name for a command, or null when it has none. The view's table is
// searched first, so its key would win if a command had a row in both tables. The list of spans in
// the loop is temporary, but the result points into the static table behind a span and outlives
// the call.
const Accelerator* FindAccelerator(unsigned command) {
    for (std::span<const Accelerator> table : {std::span<const Accelerator>(kViewAcceleratorRows),
                                               std::span<const Accelerator>(kFrameAcceleratorRows)})
        for (const Accelerator& accelerator : table)
            if (accelerator.command == command) return &accelerator;
    return nullptr;
}

// Puts the modifiers before the key in a fixed order, Ctrl, Shift, Alt: the row of kFirstSlide
// gives "Shift+Home" and that of kFullScreen "Alt+Return".
std::string KeyNameOf(const Accelerator& accelerator, bool withoutCtrl) {
    struct Named {
        unsigned key;
        const char* name;
    };
    // Holds the keys whose code is not the character to show. An accelerator on a further key of
    // that sort needs a row here, or the cast at the end of the function turns its code into some
    // unrelated character.
    static constexpr Named kNames[] = {
        {kKeyNumpadAdd, "+"},     {kKeyNumpadSubtract, "-"},  {kKeyNumpadMultiply, "*"},
        {kKeyLeft, "Left Arrow"}, {kKeyRight, "Right Arrow"}, {kKeyUp, "Up Arrow"},
        {kKeyDown, "Down Arrow"}, {kKeyHome, "Home"},         {kKeyEnd, "End"},
        {kKeyPageUp, "PageUp"},   {kKeyPageDown, "PageDown"}, {kKeySpace, "Space"},
        {kKeyReturn, "Return"},   {kKeyEscape, "Esc"},        {kKeyF9, "F9"},
        {kKeyF10, "F10"},         {kKeyF11, "F11"},
    };
    std::string name;
    // withoutCtrl hides Ctrl alone; Shift and Alt are named in either case.
    if ((accelerator.modifiers & kCtrl) && !withoutCtrl) name += "Ctrl+";
    if (accelerator.modifiers & kShift) name += "Shift+";
    if (accelerator.modifiers & kAlt) name += "Alt+";
    for (const Named& named : kNames)
        if (named.key == accelerator.key) return name + named.name;
    // Letters and printable characters name themselves.
    return name + static_cast<char>(accelerator.key);
}

// Whether every popup has its End and no End comes without one. An empty menu counts as balanced.
bool IsBalancedMenu(const Menu& menu) {
    int depth = 0;
    for (const MenuEntry& entry : menu) {
        if (entry.kind == MenuEntryKind::Popup) ++depth;
        // The depth is lowered only for an End, as && skips the second half otherwise. Testing it
        // at each step matters: End followed by Popup also sums to 0, but fails here at -1.
        if (entry.kind == MenuEntryKind::End && --depth < 0) return false;
    }
    return depth == 0;
}

// The part before the first line feed. Without one, find gives npos and substr takes the whole
// text, as for "Open this document".
std::string PromptOf(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The second line alone, or nothing when there is no line feed. In "Mute volume\nMute Volume" the
// line feed is at 11, so the tooltip starts at 12 and runs to the end.
std::string TooltipOf(const std::string& text) {
    std::size_t lf = text.find('\n');
    if (lf == std::string::npos) return "";
    // A further line feed ends the tooltip, so the one that closes the text of 32844 is left out.
    // If the first line feed is the last character, lf + 1 equals the size, which find and substr
    // both accept, and the tooltip is empty.
    std::size_t end = text.find('\n', lf + 1);
    return text.substr(lf + 1, end == std::string::npos ? std::string::npos : end - lf - 1);
}

// Takes a filter of the form "label|patterns|label|patterns||" apart into pairs. For
// kFilterSettings the bars at 27 and 39 enclose "*.duv;*.xml", and the next label starts at 40;
// its pair ends at 59, and the bar found right at 60 stops the loop.
std::vector<FilterEntry> SplitFilter(const std::string& filter) {
    std::vector<FilterEntry> entries;
    std::size_t at = 0;
    while (at < filter.size()) {
        std::size_t bar = filter.find('|', at);
        // A label with no bar after it is dropped too, so a text without any bar, such as that of
        // kAllFilesFilter, gives an empty list.
        if (bar == std::string::npos || bar == at) break;  // "||" ends the list
        std::size_t next = filter.find('|', bar + 1);
        // The last patterns may run to the end of the text without a closing bar: "A|*.a" still
        // gives one pair. `at` then lies one past the size, which ends the loop.
        if (next == std::string::npos) next = filter.size();
        entries.push_back({filter.substr(at, bar - at), filter.substr(bar + 1, next - bar - 1)});
        at = next + 1;
    }
    return entries;
}

}  // namespace commands
