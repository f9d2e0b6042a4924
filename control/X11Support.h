// The few X11 calls of the control's window, apart from the toolkit's headers (Xlib's macros
// clash with them).
#pragma once

#include <cstdint>

struct _GdkWindow;

namespace controlx11 {

// Leaves no GL context current on this thread; false when the switch failed.
bool ReleaseCurrentGL();
// Whether any GL context is current on this thread.
bool AnyGLCurrent();
// The X window id of a GDK window, made native first; 0 for none.
std::uint64_t XidOf(_GdkWindow* window);
// A GDK window for another window's id (one reference, the caller's), or null.
_GdkWindow* ForeignWindow(std::uint64_t xid);

}  // namespace controlx11
