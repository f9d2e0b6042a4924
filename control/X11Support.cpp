#include "control/X11Support.h"

#include <GL/glx.h>
#include <gdk/gdkx.h>

namespace controlx11 {

bool ReleaseCurrentGL() {
    Display* display = glXGetCurrentDisplay();
    if (!display || !glXGetCurrentContext()) return true;
    return glXMakeCurrent(display, None, nullptr);
}

bool AnyGLCurrent() {
    return glXGetCurrentContext() != nullptr;
}

std::uint64_t XidOf(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
    gdk_window_ensure_native(window);
    return GDK_WINDOW_XID(window);
}

GdkWindow* ForeignWindow(std::uint64_t xid) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || xid == 0) return nullptr;
    // A window that went away meanwhile must not end the host.
    gdk_x11_display_error_trap_push(display);
    GdkWindow* window = gdk_x11_window_foreign_new_for_display(display, xid);
    gdk_x11_display_error_trap_pop_ignored(display);
    return window;
}

}  // namespace controlx11
