// The few X11 calls of the control's window, apart from the toolkit's headers (Xlib's macros
// clash with them).
#pragma once

#include <cstdint>

struct _GdkWindow;
struct _GtkWidget;

namespace controlx11 {

// Leaves no GL context current on this thread; false when the switch failed.
bool ReleaseCurrentGL();
// Whether any GL context is current on this thread.
bool AnyGLCurrent();
// The X window id of a GDK window, made native first; 0 for none.
std::uint64_t XidOf(_GdkWindow* window);
// When `parent` is a window of this very process held by a GTK container that has room,
// puts `child` into that container at the rectangle and returns the widget placed there (the
// child, or a box of ours holding it): GDK then routes the child's input to it, which it does
// not for a toplevel reparented into one of its own windows. Null when it cannot.
_GtkWidget* PutInLocalContainer(std::uint64_t parent, _GtkWidget* child, int x, int y, int width,
                                int height);
void MoveInLocalContainer(_GtkWidget* placed, int x, int y, int width, int height);
// A window of our own inside `parent` (of any process) at the rectangle, unknown to GDK: the
// toolkit's container of a foreign window takes it as a toplevel of its own and, when it goes,
// unmaps and reparents it to the root, neither of which may happen to the host's window.
// 0 when it could not be made.
std::uint64_t MakePlace(std::uint64_t parent, int x, int y, int width, int height);
void MovePlace(std::uint64_t place, int x, int y, int width, int height);
void DestroyPlace(std::uint64_t place);
// Whether an X window of this id exists on the display.
bool WindowExists(std::uint64_t xid);
// A GDK window for another window's id (one reference, the caller's), or null.
_GdkWindow* ForeignWindow(std::uint64_t xid);
// Whether `xid` is the window of an XEmbed socket of this process: its only children are the
// plugs it embeds, and a child put in it is never realised.
bool IsEmbedSocket(std::uint64_t xid);
// Whether a window manager runs on the display, as it announces itself on the root window.
bool WindowManagerRuns();
// Keys the X server gives `toplevel`'s windows (with the pointer over them while the host's
// window has the focus) go on to `host`'s window, as if they had come there: the host
// pre-translates keys from its own window.
void ForwardKeys(_GtkWidget* toplevel, std::uint64_t host);

// Makes this process hear when the top-level window that holds `window` (a window manager's
// frame, or the host's own window without one) moves: the host moves it without a word to
// the control inside. False while `window` is not yet on the display.
bool HearTopLevelMoves(_GdkWindow* window);
// Calls `configured(data)` whenever this process hears that one of the display's windows
// moved or changed size, until EndWatchingConfigures is given what this returned.
void* WatchConfigures(void (*configured)(void*), void* data);
void EndWatchingConfigures(void* watch);

}  // namespace controlx11
