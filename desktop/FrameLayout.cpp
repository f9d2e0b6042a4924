#include "desktop/FrameLayout.h"

#include "frontend/CommandIds.h"

namespace frame {

using namespace commands;

namespace {

constexpr ToolButton kSeparator{0, ToolStyle::Separator, -1};

constexpr ToolButton kToolbar[] = {
    {kOpenLeft, ToolStyle::Button, 0},
    {kOpenRight, ToolStyle::Button, 1},
    {kOpenSettings, ToolStyle::Button, 2},
    {kSaveSettings, ToolStyle::Button, 3},
    kSeparator,
    {kCycleFormat, ToolStyle::DropDown, 4},
    {kCycleStereoType, ToolStyle::DropDown, 5},
    {kSwap, ToolStyle::Button, 6},
    {kStatistics, ToolStyle::Button, 7},
    {kCyclePlayControl, ToolStyle::DropDown, 8},
    kSeparator,
    {kAbout, ToolStyle::Button, 9},
};

struct DropDown {
    unsigned command;
    int position;  // of the popup among the entries of "&View"
};

constexpr DropDown kDropDowns[] = {
    {kCycleFormat, 5},
    {kCycleStereoType, 6},
    {kCyclePlayControl, 2},
};

// "&View" is the main menu's second popup.
constexpr int kViewPopup = 1;

constexpr Indicator kIndicators[] = {
    {kIndicatorCaps, LockKey::Caps},
    {kIndicatorNum, LockKey::Num},
    {kIndicatorScroll, LockKey::Scroll},
};

// The entry after the one that opens a popup at `at` and the End that closes it; size() when
// the menu ends first.
std::size_t SkipPopup(const Menu& menu, std::size_t at) {
    int depth = 0;
    for (; at < menu.size(); ++at) {
        if (menu[at].kind == MenuEntryKind::Popup) ++depth;
        if (menu[at].kind == MenuEntryKind::End && --depth == 0) return at + 1;
    }
    return menu.size();
}

// The index of the `n`th direct entry of the popup opened at `popup`, if it has that many.
std::optional<std::size_t> NthEntry(const Menu& menu, std::size_t popup, int n) {
    std::size_t at = popup + 1;
    for (int i = 0; at < menu.size() && menu[at].kind != MenuEntryKind::End; ++i) {
        if (i == n) return at;
        at = menu[at].kind == MenuEntryKind::Popup ? SkipPopup(menu, at) : at + 1;
    }
    return std::nullopt;
}

}  // namespace

std::span<const ToolButton> ToolbarButtons() {
    return kToolbar;
}

std::span<const Indicator> StatusIndicators() {
    return kIndicators;
}

std::optional<Menu> DropDownPopup(const Menu& mainMenu, unsigned command) {
    const DropDown* dropDown = nullptr;
    for (const DropDown& d : kDropDowns)
        if (d.command == command) dropDown = &d;
    if (!dropDown || !IsBalancedMenu(mainMenu)) return std::nullopt;
    // The top-level popups follow one another.
    std::size_t view = 0;
    for (int i = 0; i < kViewPopup && view < mainMenu.size(); ++i) view = SkipPopup(mainMenu, view);
    if (view >= mainMenu.size() || mainMenu[view].kind != MenuEntryKind::Popup) return std::nullopt;
    std::optional<std::size_t> popup = NthEntry(mainMenu, view, dropDown->position);
    if (!popup || mainMenu[*popup].kind != MenuEntryKind::Popup) return std::nullopt;
    return Menu(mainMenu.begin() + std::ptrdiff_t(*popup),
                mainMenu.begin() + std::ptrdiff_t(SkipPopup(mainMenu, *popup)));
}

std::optional<ViewSize> SourceViewSize(int clientWidth, int clientHeight, float factor) {
    // Truncation toward zero, as a conversion to int does: 641 x 0.5 gives 320.
    const int width = int(float(clientWidth) * factor);
    const int height = int(float(clientHeight) * factor);
    if (width <= 0 || height <= 0) return std::nullopt;
    return ViewSize{width, height};
}

std::optional<platform::Placement> FitFrameToSource(int clientWidth, int clientHeight, float factor,
                                                    platform::Extent chrome, int x, int y,
                                                    platform::Area workArea) {
    const std::optional<ViewSize> size = SourceViewSize(clientWidth, clientHeight, factor);
    if (!size) return std::nullopt;
    return platform::FitWindow({size->width, size->height}, chrome, x, y, workArea);
}

}  // namespace frame
