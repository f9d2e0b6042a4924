// The main frame's toolbar and status bar, made from the frame's layout tables.
#pragma once

#include <wx/frame.h>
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

// The screen point below the left edge of a tool, where its drop-down opens.
wxPoint ToolBottomLeft(wxToolBar& bar, int toolId);

}  // namespace desktop
