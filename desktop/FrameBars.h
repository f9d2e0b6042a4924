// The main frame's toolbar and status bar, made from the frame's layout tables.
#pragma once

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace desktop {

// The toolbar with its buttons and the program's own bitmap, not yet shown; null when it
// cannot be made.
wxToolBar* CreateFrameToolBar(wxFrame& frame);

// The status bar with the message pane and the key indicators; null when it cannot be made.
wxStatusBar* CreateFrameStatusBar(wxFrame& frame, bool shown);

// Each indicator shows its text only while its lock is on.
void UpdateIndicators(wxStatusBar& bar);

// Lets the frame grow narrower than its menu bar, which GTK would otherwise hold at the width
// of all its titles; false when the bar is not where it was expected.
bool LetMenuBarShrink(wxFrame& frame);

// The screen point below the left edge of a tool, where its drop-down opens.
wxPoint ToolBottomLeft(wxToolBar& bar, int toolId);

}  // namespace desktop
