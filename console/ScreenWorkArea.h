// The part of the screen Duolite's window may take: GLUT knows only the screen's size, and a
// window manager keeps its panels clear through the root window's _NET_WORKAREA and tells what
// its frame adds around a window through _NET_FRAME_EXTENTS.
#pragma once

#include "platform/WindowFit.h"

// The current desktop's work area on the default screen of the current GL window's display, or
// of $DISPLAY before there is one; the whole screen where no window manager announces one;
// 0 x 0 when there is no display to ask.
platform::Area ScreenWorkArea();

// Whether a window manager runs on the display (the current GL window's, or $DISPLAY before
// there is one), and so frames windows.
bool WindowManagerRuns();

// What the window manager's frame adds to the current GL window's width and height: asked for
// and waited on briefly when the window has not been framed yet; 0 x 0 without a window
// manager or a current window.
platform::Extent CurrentWindowFrame();
