/*
 * Turns the C tables of a satellite library into owned C++ maps and answers lookups by number from
 * them. Load opens the library and calls its entry function, then FromResources checks the
 * interface version and has CopyTables validate and copy every table, so one bad entry refuses the
 * whole. Lookups then read only the copies. CurrentResources holds one module for the process in a
 * function-local static and falls back to the built-in resources while that is empty.
 */
#include "frontend/Satellite.h"

#include <dlfcn.h>

#include <cstring>
#include <map>

#include "frontend/SatelliteAbi.h"
#include "platform/TrustedCode.h"

namespace commands {

// Owned copies keyed by resource number, so lookups never follow a pointer into the library.
struct SatelliteModule::Tables {
    std::map<unsigned, std::string> strings;
    std::map<unsigned, Menu> menus;
    std::map<unsigned, DialogTemplate> dialogs;
};

namespace {

// A text from the library: present, of bounded length and valid UTF-8.
bool TakeText(const char* text, std::string& out) {
    if (!text) return false;
    // The scan stops one byte past the limit, so an unterminated text is read for at most 65537
    // bytes. A result of 65537 means too long, while 65536 still passes.
    std::size_t length = strnlen(text, kMaxSatelliteText + 1);
    if (length > kMaxSatelliteText || !IsValidUtf8(text, length)) return false;
    out.assign(text, length);
    return true;
}

bool InUnits(std::int32_t v) {
    return v >= 0 && v <= kMaxDialogUnits;
}

// A null array is accepted only with a count of zero. The count is bounded before any loop trusts
// it as an index limit.
template <typename T>
bool ValidArray(std::uint32_t count, const T* items) {
    return count <= kMaxSatelliteEntries && (count == 0 || items != nullptr);
}

// Fills `t` step by step and stops at the first bad entry, leaving `t` partly filled for the
// caller to discard. Every failing return must set a non-empty `why`, because FromResources judges
// success by that text alone.
bool CopyTables(const DuovueSatelliteResources& r, SatelliteModule::Tables& t, std::string& why) {
    if (!ValidArray(r.stringCount, r.strings) || !ValidArray(r.menuEntryCount, r.menuEntries) ||
        !ValidArray(r.dialogCount, r.dialogs) || !ValidArray(r.dialogItemCount, r.dialogItems)) {
        why = "a table is missing or too large";
        return false;
    }
    for (std::uint32_t i = 0; i < r.stringCount; ++i) {
        std::string text;
        if (!TakeText(r.strings[i].text, text)) {
            why = "string " + std::to_string(r.strings[i].id) + " is not valid text";
            return false;
        }
        // A number that occurs twice keeps its last text.
        t.strings[r.strings[i].id] = std::move(text);
    }
    for (std::uint32_t i = 0; i < r.menuEntryCount; ++i) {
        const DuovueSatelliteMenuEntry& e = r.menuEntries[i];
        if (e.kind > DUOVUE_MENU_END) {
            why = "a menu entry of unknown kind";
            return false;
        }
        std::string text;
        // Unlike a string, a menu entry may have no text; it is then stored as empty.
        if (e.text && !TakeText(e.text, text)) {
            why = "a menu text is not valid text";
            return false;
        }
        t.menus[e.menu].push_back({MenuEntryKind(e.kind), e.id, std::move(text)});
    }
    // Balance can be judged only once all entries are in, since an End may come at any later place
    // in the table.
    for (const auto& [id, menu] : t.menus)
        if (!IsBalancedMenu(menu)) {
            why = "menu " + std::to_string(id) + " is not balanced";
            return false;
        }
    for (std::uint32_t i = 0; i < r.dialogCount; ++i) {
        const DuovueSatelliteDialog& d = r.dialogs[i];
        DialogTemplate dialog;
        if (!TakeText(d.caption, dialog.caption) || !TakeText(d.fontFace, dialog.fontFace) ||
            !InUnits(d.width) || !InUnits(d.height) || d.fontPoints < 1 || d.fontPoints > 72) {
            why = "dialog " + std::to_string(d.id) + " is malformed";
            return false;
        }
        dialog.width = d.width;
        dialog.height = d.height;
        dialog.fontPoints = d.fontPoints;
        t.dialogs[d.id] = std::move(dialog);
    }
    // Runs after the dialogs are stored, because each item is attached to its dialog by number and
    // one naming an unknown dialog is refused.
    for (std::uint32_t i = 0; i < r.dialogItemCount; ++i) {
        const DuovueSatelliteDialogItem& e = r.dialogItems[i];
        auto dialog = t.dialogs.find(e.dialog);
        DialogItem item{DialogItemKind(e.kind), e.id, e.x, e.y, e.width, e.height, {}};
        // The range check uses the raw `e.kind`, not the narrowed enum value in `item`. The last
        // condition also fills the item's text.
        if (dialog == t.dialogs.end() || e.kind > DUOVUE_DIALOG_DEFAULT_BUTTON || !InUnits(e.x) ||
            !InUnits(e.y) || !InUnits(e.width) || !InUnits(e.height) ||
            (e.text && !TakeText(e.text, item.text))) {
            why = "a dialog item is malformed";
            return false;
        }
        dialog->second.items.push_back(std::move(item));
    }
    return true;
}

}  // namespace

bool IsValidUtf8(const char* text, std::size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        unsigned c = s[i];
        std::size_t extra;
        // `minimum` is the smallest value that needs this sequence length. For example, C0 80
        // decodes to 0, below 0x80, and is refused as overlong.
        unsigned value, minimum;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, value = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, value = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, value = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte is at i + extra and must lie inside the text: a three-byte
        // sequence at 0 needs length 3, and with length 2 the test 0 + 2 >= 2 refuses it.
        if (i + extra >= length) return false;  // cut off at the end
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (s[i + k] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::unique_ptr<SatelliteModule> SatelliteModule::FromResources(
    const DuovueSatelliteResources& resources, std::string* why) {
    std::string reason;
    auto tables = std::make_unique<Tables>();
    // The version is compared before the other fields are used. A larger structSize is accepted, a
    // smaller one is not, since fields would then be read past its end.
    if (resources.abiVersion != DUOVUE_SATELLITE_ABI_VERSION ||
        resources.structSize < sizeof(DuovueSatelliteResources))
        reason = "another interface version";
    else
        CopyTables(resources, *tables, reason);
    if (!reason.empty()) {
        if (why) *why = reason;
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<SatelliteModule> module(new SatelliteModule);
    module->tables_ = std::move(tables);
    return module;
}

std::unique_ptr<SatelliteModule> SatelliteModule::Load(const std::string& path, std::string* why) {
    // Checked before it is opened: loading it runs its constructors.
    std::string trusted;
    if (std::string refusal = platform::WhyNotTrustedCode(path, &trusted); !refusal.empty()) {
        if (why) *why = refusal;
        return nullptr;
    }
    // Opens the path the check handed back, not the caller's. RTLD_NOW makes unresolved symbols
    // fail here instead of at a later call, and RTLD_LOCAL keeps the library's symbols from
    // resolving those of libraries loaded later.
    void* handle = dlopen(trusted.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (why) *why = dlerror();
        return nullptr;
    }
    auto entry = reinterpret_cast<DuovueSatelliteEntry>(dlsym(handle, DUOVUE_SATELLITE_ENTRY));
    const DuovueSatelliteResources* resources = entry ? entry() : nullptr;
    std::unique_ptr<SatelliteModule> module;
    if (!entry) {
        if (why) *why = "no entry point";
    } else if (!resources) {
        if (why) *why = "no resources";
    } else {
        module = FromResources(*resources, why);
    }
    if (!module) {
        dlclose(handle);
        return nullptr;
    }
    // Ownership of the handle passes to the module only on success; the refusal path above closes
    // it itself.
    module->handle_ = handle;
    return module;
}

SatelliteModule::~SatelliteModule() {
    // The handle is null for a module made by FromResources alone, so nothing is closed then.
    if (handle_) dlclose(handle_);
}

std::optional<std::string> SatelliteModule::FindString(unsigned id) const {
    auto it = tables_->strings.find(id);
    if (it == tables_->strings.end()) return std::nullopt;
    return it->second;
}

std::optional<Menu> SatelliteModule::FindMenu(unsigned id) const {
    auto it = tables_->menus.find(id);
    if (it == tables_->menus.end()) return std::nullopt;
    return it->second;
}

std::optional<DialogTemplate> SatelliteModule::FindDialog(unsigned id) const {
    auto it = tables_->dialogs.find(id);
    if (it == tables_->dialogs.end()) return std::nullopt;
    return it->second;
}

namespace {
// Built on first use and shared by the CurrentResources methods; null means no module is switched
// in.
std::unique_ptr<ResourceModule>& Switched() {
    static std::unique_ptr<ResourceModule> module;
    return module;
}
}  // namespace

// The reference holds only until the next Switch or Reset, which may destroy the module behind it.
const ResourceModule& CurrentResources::Module() {
    return Switched() ? *Switched() : BuiltinResources();
}

// Takes ownership and destroys the previous module; passing null has the effect of Reset.
void CurrentResources::Switch(std::unique_ptr<ResourceModule> module) {
    Switched() = std::move(module);
}

void CurrentResources::Reset() {
    Switched().reset();
}

std::string CurrentResources::String(unsigned id) {
    return Module().FindString(id).value_or("");
}

}  // namespace commands
