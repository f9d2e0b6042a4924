/*
 * Turns the command set's resource tables into wx objects. A menu arrives as one flat list in
 * which a Popup entry opens a level and an End entry closes it, so the builders walk it with a
 * single index that the recursion shares. Labels pass through MenuLabel, and menu items and
 * accelerators both get their ids from ToolkitId, so a key and its item raise the same command.
 */
#include "frontend/wx/WxResources.h"

#include <vector>

#include "frontend/CommandIds.h"
#include "frontend/CommandTable.h"
#include "frontend/Satellite.h"

namespace desktop {

using commands::MenuEntryKind;

// The length is passed, so a zero byte inside the text does not cut it short. wx gives an empty
// string for bytes that are not valid UTF-8.
wxString FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

wxString ResourceString(unsigned id) {
    return FromUtf8(commands::CurrentResources::String(id));
}

bool HasCheckMark(unsigned id) {
    using namespace commands;
    // FindCommand may give null; such an id can still match the list below, which names the
    // commands that are check items whatever their table entry says.
    const Command* command = FindCommand(id);
    if (command && command->HasCheckRule()) return true;
    for (unsigned frameCheck : {kFullScreen, kToggleToolBar, kToggleStatusBar, kSaveChanges})
        if (id == frameCheck) return true;
    return false;
}

namespace {

// The key names after a tab are shown only: wx would make them accelerators of the whole
// window, while the accelerator tables decide which keys work where.
wxString MenuLabel(const std::string& text) {
    wxString label = FromUtf8(text);
    int tab = label.Find('\t');
    if (tab == wxNOT_FOUND) return label;
    // Only the first tab is replaced: "Open\tCtrl+O" becomes "Open   Ctrl+O".
    return label.Left(tab) + "   " + label.Mid(tab + 1);
}

// Fills one menu level, starting at `at` and stopping after its End or at the end of the list. As
// `at` is a reference, a nested call leaves it behind the submenu's End: with Popup, Item, End,
// Item, the inner call starts at 1 and returns with 3, where the outer loop goes on.
void AddEntries(wxMenu* menu, const commands::Menu& entries, std::size_t& at) {
    while (at < entries.size()) {
        const commands::MenuEntry& entry = entries[at++];
        switch (entry.kind) {
            case MenuEntryKind::End:
                return;
            case MenuEntryKind::Separator:
                menu->AppendSeparator();
                break;
            case MenuEntryKind::Popup: {
                auto* sub = new wxMenu;
                AddEntries(sub, entries, at);
                menu->AppendSubMenu(sub, MenuLabel(entry.text));
                break;
            }
            case MenuEntryKind::Item: {
                // Items with a check rule are check items; the update handlers set the mark.
                menu->Append(commands::ToolkitId(entry.id), MenuLabel(entry.text), wxEmptyString,
                             HasCheckMark(entry.id) ? wxITEM_CHECK : wxITEM_NORMAL);
                break;
            }
        }
    }
}

int WxKey(unsigned key) {
    using namespace commands;
    switch (key) {
        case kKeyNumpadAdd:
            return WXK_NUMPAD_ADD;
        case kKeyNumpadSubtract:
            return WXK_NUMPAD_SUBTRACT;
        case kKeyNumpadMultiply:
            return WXK_NUMPAD_MULTIPLY;
        case kKeyLeft:
            return WXK_LEFT;
        case kKeyRight:
            return WXK_RIGHT;
        case kKeyUp:
            return WXK_UP;
        case kKeyDown:
            return WXK_DOWN;
        case kKeyHome:
            return WXK_HOME;
        case kKeyEnd:
            return WXK_END;
        case kKeyPageUp:
            return WXK_PAGEUP;
        case kKeyPageDown:
            return WXK_PAGEDOWN;
        case kKeySpace:
            return WXK_SPACE;
        case kKeyReturn:
            return WXK_RETURN;
        case kKeyEscape:
            return WXK_ESCAPE;
        case kKeyF9:
            return WXK_F9;
        case kKeyF10:
            return WXK_F10;
        case kKeyF11:
            return WXK_F11;
        default:
            // Any other key keeps its code, which suits letters and digits because wx uses their
            // character codes: 'A' stays 65.
            return int(key);
    }
}

}  // namespace

wxMenuBar* BuildMenuBar(const commands::Menu& menu) {
    auto* bar = new wxMenuBar;
    std::size_t at = 0;
    while (at < menu.size()) {
        const commands::MenuEntry& entry = menu[at++];
        // A menu bar holds only menus, so top-level entries of other kinds are skipped. AddEntries
        // consumes each popup whole, so the entries inside it do not reach this test.
        if (entry.kind != MenuEntryKind::Popup) continue;
        auto* popup = new wxMenu;
        AddEntries(popup, menu, at);
        bar->Append(popup, MenuLabel(entry.text));
    }
    return bar;
}

wxMenu* BuildPopup(const commands::Menu& menu) {
    auto* popup = new wxMenu;
    std::size_t at = 0;
    while (at < menu.size() && menu[at].kind != MenuEntryKind::Popup) ++at;
    if (at < menu.size()) {
        // Steps over the Popup entry itself; otherwise its entries would land in a submenu of the
        // result. Without a popup in the list the caller gets an empty menu, not null.
        ++at;
        AddEntries(popup, menu, at);
    }
    return popup;
}

wxAcceleratorTable BuildAccelerators(unsigned tableId) {
    std::vector<wxAcceleratorEntry> entries;
    for (const commands::Accelerator& a : commands::BuiltinAccelerators(tableId)) {
        // The modifier bits are tested one by one, so Ctrl with Shift yields both flags.
        int flags = wxACCEL_NORMAL;
        if (a.modifiers & commands::kCtrl) flags |= wxACCEL_CTRL;
        if (a.modifiers & commands::kShift) flags |= wxACCEL_SHIFT;
        if (a.modifiers & commands::kAlt) flags |= wxACCEL_ALT;
        entries.emplace_back(flags, WxKey(a.key), commands::ToolkitId(a.command));
    }
    return wxAcceleratorTable(int(entries.size()), entries.data());
}

wxString ToWxFilter(const std::string& filter) {
    wxString out;
    for (const commands::FilterEntry& entry : commands::SplitFilter(filter)) {
        // The bar goes between entries and not after the last: ("A", "*.a") and ("B", "*.b") give
        // "A|*.a|B|*.b", and no entries give an empty string.
        if (!out.empty()) out += "|";
        out += FromUtf8(entry.description) + "|" + FromUtf8(entry.pattern);
    }
    return out;
}

}  // namespace desktop
