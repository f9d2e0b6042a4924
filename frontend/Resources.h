// The program's resources as data: strings, menus, accelerator tables and the About dialog,
// by the numbers the desktop program, the control and satellite libraries share. Toolkit code
// builds its menus, accelerators and dialogs from these.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace commands {

enum ResourceId : unsigned {
    kMainMenu = 128,
    kFrameAccelerators = 128,
    kDocumentString = 128,
    kAboutDialog = 100,
    kControlAboutDialog = 1,
    kContextMenu = 201,
    kViewAccelerators = 202,
    // Messages of the drawing context.
    kMsgNoClientDc = 32768,
    kMsgChoosePixelFormat = 32769,
    kMsgSetPixelFormat = 32770,
    kMsgCreateContext = 32771,
    kMsgMakeCurrent = 32772,
    kMsgDeleteContext = 32773,
    kMsgSwapBuffers = 32774,
    kFilterSources = 32830,
    kFilterSettings = 32831,
    kAppTitle = 57344,
    kIdleMessage = 57345,
    kIndicatorCaps = 59137,
    kIndicatorNum = 59138,
    kIndicatorScroll = 59139,
    // The framework's own prompts.
    kUntitled = 61440,
    kSaveChangesQuestion = 61441,
    kAllFilesFilter = 61442,
    kSaveAsTitle = 61443,
};

enum class MenuEntryKind : std::uint8_t { Item, Separator, Popup, End };

// A menu as a flat list: a Popup entry opens a submenu that the next End closes.
struct MenuEntry {
    MenuEntryKind kind;
    unsigned id;  // command number of an Item
    std::string text;
    bool operator==(const MenuEntry&) const = default;
};
using Menu = std::vector<MenuEntry>;

// True when every Popup has its End and no End is left over.
bool IsBalancedMenu(const Menu& menu);

enum KeyModifier : unsigned { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4 };

// Keys of our own: printable characters and letters by their upper-case code, the rest
// from 0x100 on.
enum Key : unsigned {
    kKeyNumpadAdd = 0x100,
    kKeyNumpadSubtract,
    kKeyNumpadMultiply,
    kKeyLeft,
    kKeyRight,
    kKeyUp,
    kKeyDown,
    kKeyHome,
    kKeyEnd,
    kKeyPageUp,
    kKeyPageDown,
    kKeySpace,
    kKeyReturn,
    kKeyEscape,
    kKeyF9,
    kKeyF10,
    kKeyF11,
};

struct Accelerator {
    unsigned modifiers;
    unsigned key;  // a Key, or 'A'..'Z', or a character such as '.'
    unsigned command;
};

enum class DialogItemKind : std::uint8_t { Icon, Text, DefaultButton };

// Positions and sizes in dialog units.
struct DialogItem {
    DialogItemKind kind;
    unsigned id;
    int x, y, width, height;
    std::string text;
    bool operator==(const DialogItem&) const = default;
};

struct DialogTemplate {
    std::string caption;
    int width = 0, height = 0;
    std::string fontFace;
    int fontPoints = 0;
    std::vector<DialogItem> items;
    bool operator==(const DialogTemplate&) const = default;
};

// Lookups by number; nothing when the module does not hold the resource.
class ResourceModule {
  public:
    virtual ~ResourceModule() = default;
    virtual std::optional<std::string> FindString(unsigned id) const = 0;
    virtual std::optional<Menu> FindMenu(unsigned id) const = 0;
    virtual std::optional<DialogTemplate> FindDialog(unsigned id) const = 0;
};

// The program's own resources.
const ResourceModule& BuiltinResources();
// Accelerator tables are always the program's own: they are taken before any satellite.
std::span<const Accelerator> BuiltinAccelerators(unsigned id);
// A command's accelerator in the program's tables (the view's before the frame's), or null.
const Accelerator* FindAccelerator(unsigned command);
// The key as the menus name it after a tab: "L", "Ctrl+L", "Ctrl+Left Arrow", "+" (the
// keypad's), "Alt+Return"; without its Ctrl when `withoutCtrl`.
std::string KeyNameOf(const Accelerator& accelerator, bool withoutCtrl = false);

// A string's status-bar prompt (before the line feed) and tooltip (after it).
std::string PromptOf(const std::string& text);
std::string TooltipOf(const std::string& text);

// A filter string of the form "Description|pattern|...||" as description/pattern pairs.
struct FilterEntry {
    std::string description, pattern;
    bool operator==(const FilterEntry&) const = default;
};
std::vector<FilterEntry> SplitFilter(const std::string& filter);

}  // namespace commands
