#include "frontend/wx/ExposeWatch.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>

namespace desktop {

namespace {

GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    const XEvent* event = static_cast<const XEvent*>(native);
    if (event->type == Expose || event->type == GraphicsExpose)
        static_cast<std::atomic<bool>*>(data)->store(true);
    // The toolkit still turns it into its paint.
    return GDK_FILTER_CONTINUE;
}

}  // namespace

// Held with a reference of its own: a host may unrealise the widget, destroying the window,
// before the watch goes.
ExposeWatch::ExposeWatch(GdkWindow* window) : window_(window) {
    if (!window_) return;
    g_object_ref(window_);
    gdk_window_add_filter(window_, &Filter, &exposed_);
}

ExposeWatch::~ExposeWatch() {
    if (!window_) return;
    gdk_window_remove_filter(window_, &Filter, &exposed_);
    g_object_unref(window_);
}

}  // namespace desktop
