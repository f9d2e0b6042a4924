// What the main frame is made of, as data the toolkit code walks: the toolbar's buttons, the
// popups its drop-down arrows open, the status bar's indicators, and the view size a resize
// asks for. Free of any toolkit so that it can be tested without a window.
#pragma once

#include <optional>
#include <span>

#include "frontend/Resources.h"
#include "platform/WindowFit.h"

namespace frame {

enum class ToolStyle { Button, DropDown, Separator };

struct ToolButton {
    unsigned command;  // 0 for a separator
    ToolStyle style;
    int image;  // index into the toolbar bitmap, -1 for a separator
};

// The toolbar's positions from left to right.
std::span<const ToolButton> ToolbarButtons();

// The popup a drop-down button opens: that popup of the main menu's "&View" popup, as a menu
// of one popup (what desktop::BuildPopup takes). Nothing for a button without one, or when the
// menu lacks the popup (a satellite's menu may be shaped otherwise).
std::optional<commands::Menu> DropDownPopup(const commands::Menu& mainMenu, unsigned command);

enum class LockKey { Caps, Num, Scroll };

struct Indicator {
    unsigned text;  // string number of the text shown while the lock is on
    LockKey key;
};

// The status bar's fields after the message pane.
std::span<const Indicator> StatusIndicators();

struct ViewSize {
    int width, height;
};

// The view size that shows a source of `clientWidth` x `clientHeight` at `factor`, each side
// truncated toward zero; nothing when either comes out 0 (no source open).
std::optional<ViewSize> SourceViewSize(int clientWidth, int clientHeight, float factor);

// Every resize of the frame to the source, the first one and every later one alike: the view
// size SourceViewSize asks for, scaled down with its proportions kept where the frame (the view
// and `chrome`, what the frame adds around it) would not fit the work area, and the frame's
// place at `x`, `y` moved only as far as it takes to lie in the work area. Nothing when
// SourceViewSize gives nothing.
std::optional<platform::Placement> FitFrameToSource(int clientWidth, int clientHeight, float factor,
                                                    platform::Extent chrome, int x, int y,
                                                    platform::Area workArea);

}  // namespace frame
