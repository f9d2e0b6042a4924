#include "control/X11Support.h"

#include <GL/glx.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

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

void MoveInLocalContainer(GtkWidget* child, int x, int y, int width, int height);

bool PutInLocalContainer(std::uint64_t parent, GtkWidget* child, int x, int y, int width,
                         int height) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || parent == 0 || !child) return false;
    GdkWindow* window = gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), parent);
    if (!window) return false;
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (!owner || !GTK_IS_CONTAINER(owner)) return false;
    GtkWidget* old = gtk_widget_get_parent(child);
    g_object_ref(child);
    if (old) gtk_container_remove(GTK_CONTAINER(old), child);
    if (GTK_IS_FIXED(owner))
        gtk_fixed_put(GTK_FIXED(owner), child, x, y);
    else
        gtk_container_add(GTK_CONTAINER(owner), child);
    g_object_unref(child);
    gtk_widget_show(child);
    MoveInLocalContainer(child, x, y, width, height);
    return true;
}

void MoveInLocalContainer(GtkWidget* child, int x, int y, int width, int height) {
    GtkWidget* parent = child ? gtk_widget_get_parent(child) : nullptr;
    if (!parent) return;
    if (GTK_IS_FIXED(parent)) {
        gtk_fixed_move(GTK_FIXED(parent), child, x, y);
    } else {
        // A container that lays out its child itself (a bin, a box) gives it all its room:
        // margins and alignment keep it at its place and size there.
        gtk_widget_set_halign(child, GTK_ALIGN_START);
        gtk_widget_set_valign(child, GTK_ALIGN_START);
        gtk_widget_set_margin_start(child, x);
        gtk_widget_set_margin_top(child, y);
    }
    gtk_widget_set_size_request(child, width, height);
    // A container that lays out only the children it knows of itself (a toolkit's own
    // fixed-position container) would leave this one without a size.
    GtkAllocation allocation{x, y, width, height};
    if (!gtk_widget_get_has_window(parent)) {
        GtkAllocation outer;
        gtk_widget_get_allocation(parent, &outer);
        allocation.x += outer.x;
        allocation.y += outer.y;
    }
    gtk_widget_size_allocate(child, &allocation);
}

std::uint64_t MakePlace(std::uint64_t parent, int x, int y, int width, int height) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || parent == 0) return 0;
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    // No background of its own: the canvas covers it, and the host's picture shows until then.
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    gdk_x11_display_error_trap_push(display);
    const Window place = XCreateWindow(xdisplay, parent, x, y, width, height, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWBackPixmap, &attributes);
    XMapWindow(xdisplay, place);
    XSync(xdisplay, False);
    // The parent may have gone meanwhile.
    if (gdk_x11_display_error_trap_pop(display) != 0) return 0;
    return place;
}

void MovePlace(std::uint64_t place, int x, int y, int width, int height) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || place == 0) return;
    gdk_x11_display_error_trap_push(display);
    XMoveResizeWindow(GDK_DISPLAY_XDISPLAY(display), place, x, y, width, height);
    gdk_x11_display_error_trap_pop_ignored(display);
}

void DestroyPlace(std::uint64_t place) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || place == 0) return;
    // Gone already with the host's window, when the host went first.
    gdk_x11_display_error_trap_push(display);
    XDestroyWindow(GDK_DISPLAY_XDISPLAY(display), place);
    XSync(GDK_DISPLAY_XDISPLAY(display), False);
    gdk_x11_display_error_trap_pop_ignored(display);
}

bool WindowExists(std::uint64_t xid) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || xid == 0) return false;
    XWindowAttributes attributes;
    gdk_x11_display_error_trap_push(display);
    const Status found = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), xid, &attributes);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    return found && !failed;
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
