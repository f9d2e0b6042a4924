#include "control/X11Support.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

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

namespace {

// Containers that place each child at a position of its own. They give a child no more than
// its minimum size, and the toolkit's canvas asks for none (its natural size is the size it was
// set to): alone there it was allocated 1x1 at their next layout and never drew. It goes into
// a box of ours instead, whose requested size is the control's rectangle.
struct Positioner {
    GType (*type)();
    void (*put)(GtkWidget* container, GtkWidget* child, int x, int y);
    void (*move)(GtkWidget* container, GtkWidget* child, int x, int y);
};
const Positioner kPositioners[] = {
    {gtk_fixed_get_type,
     [](GtkWidget* c, GtkWidget* child, int x, int y) { gtk_fixed_put(GTK_FIXED(c), child, x, y); },
     [](GtkWidget* c, GtkWidget* child, int x, int y) {
         gtk_fixed_move(GTK_FIXED(c), child, x, y);
     }},
    {gtk_layout_get_type,
     [](GtkWidget* c, GtkWidget* child, int x, int y) {
         gtk_layout_put(GTK_LAYOUT(c), child, x, y);
     },
     [](GtkWidget* c, GtkWidget* child, int x, int y) {
         gtk_layout_move(GTK_LAYOUT(c), child, x, y);
     }},
};

const Positioner* PositionerOf(GtkWidget* container) {
    if (!container) return nullptr;
    for (const Positioner& p : kPositioners)
        if (G_TYPE_CHECK_INSTANCE_TYPE(container, p.type())) return &p;
    return nullptr;
}

}  // namespace

GtkWidget* PutInLocalContainer(std::uint64_t parent, GtkWidget* child, int x, int y, int width,
                               int height) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || parent == 0 || !child) return nullptr;
    GdkWindow* window = gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), parent);
    if (!window) return nullptr;
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (!owner || !GTK_IS_CONTAINER(owner)) return nullptr;
    GtkWidget* container = GTK_WIDGET(owner);
    const Positioner* positioner = PositionerOf(container);
    // A bin that holds its child already (a window whose widget has no window of its own, a
    // viewport) has no room: the control then gets a window of its own inside.
    if (!positioner && GTK_IS_BIN(owner) && gtk_bin_get_child(GTK_BIN(owner))) return nullptr;
    GtkWidget* old = gtk_widget_get_parent(child);
    g_object_ref(child);
    if (old) gtk_container_remove(GTK_CONTAINER(old), child);
    GtkWidget* placed = child;
    if (positioner) {
        placed = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_pack_start(GTK_BOX(placed), child, TRUE, TRUE, 0);
        positioner->put(container, placed, x, y);
    } else {
        gtk_container_add(GTK_CONTAINER(owner), child);
    }
    g_object_unref(child);
    gtk_widget_show(child);
    gtk_widget_show(placed);
    MoveInLocalContainer(placed, x, y, width, height);
    return placed;
}

void MoveInLocalContainer(GtkWidget* placed, int x, int y, int width, int height) {
    GtkWidget* parent = placed ? gtk_widget_get_parent(placed) : nullptr;
    if (!parent) return;
    if (const Positioner* positioner = PositionerOf(parent)) {
        positioner->move(parent, placed, x, y);
    } else {
        // A container that lays out its child itself (a bin, a box) gives it all its room:
        // margins and alignment keep it at its place and size there.
        gtk_widget_set_halign(placed, GTK_ALIGN_START);
        gtk_widget_set_valign(placed, GTK_ALIGN_START);
        gtk_widget_set_margin_start(placed, x);
        gtk_widget_set_margin_top(placed, y);
    }
    gtk_widget_set_size_request(placed, width, height);
    // Shown at once, before the container's next layout.
    GtkAllocation allocation{x, y, width, height};
    if (!gtk_widget_get_has_window(parent)) {
        GtkAllocation outer;
        gtk_widget_get_allocation(parent, &outer);
        allocation.x += outer.x;
        allocation.y += outer.y;
    }
    gtk_widget_size_allocate(placed, &allocation);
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

bool IsEmbedSocket(std::uint64_t xid) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || xid == 0) return false;
    GdkWindow* window = gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), xid);
    gpointer owner = nullptr;
    if (window) gdk_window_get_user_data(window, &owner);
    return owner && GTK_IS_SOCKET(owner);
}

bool WindowManagerRuns() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    // The manager's check window names itself in the same property, and only while it runs.
    auto checkWindow = [x](Window on, Window& found) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom property = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        const bool read = XGetWindowProperty(x, on, property, 0, 1, False, XA_WINDOW, &type,
                                             &format, &count, &after, &data) == Success;
        found = read && type == XA_WINDOW && format == 32 && count == 1
                    ? static_cast<Window>(*reinterpret_cast<unsigned long*>(data))
                    : None;
        if (data) XFree(data);
        return found != None;
    };
    gdk_x11_display_error_trap_push(display);
    Window check = None, again = None;
    const bool runs =
        checkWindow(DefaultRootWindow(x), check) && checkWindow(check, again) && again == check;
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    return runs && !failed;
}

namespace {

gboolean ForwardKey(GdkEventKey* key, gpointer data) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return FALSE;
    const Window host = static_cast<Window>(reinterpret_cast<std::uintptr_t>(data));
    // A window of this process: the key goes to the toolkit's window that holds it, as the
    // toolkit hands a key to a window, which passes it on to its focus. The host's toolkit
    // reads keys from the input extension and would never see a key sent as an X event.
    if (GdkWindow* own = gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), host)) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(own, &owner);
        GtkWidget* top =
            owner && GTK_IS_WIDGET(owner) ? gtk_widget_get_toplevel(GTK_WIDGET(owner)) : nullptr;
        if (!top || !GTK_IS_WINDOW(top)) return FALSE;
        GdkEvent* copy = gdk_event_copy(reinterpret_cast<GdkEvent*>(key));
        g_object_unref(copy->key.window);
        copy->key.window = GDK_WINDOW(g_object_ref(own));
        copy->key.send_event = TRUE;
        gtk_widget_event(top, copy);
        gdk_event_free(copy);
        return TRUE;
    }
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    XKeyEvent event{};
    event.type = key->type == GDK_KEY_PRESS ? KeyPress : KeyRelease;
    event.display = x;
    event.window = host;
    event.root = DefaultRootWindow(x);
    event.subwindow = None;
    event.time = key->time;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.state = key->state;
    event.keycode = key->hardware_keycode;
    event.same_screen = True;
    gdk_x11_display_error_trap_push(display);
    XSendEvent(x, host, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
    XFlush(x);
    gdk_x11_display_error_trap_pop_ignored(display);
    return TRUE;
}

}  // namespace

void ForwardKeys(GtkWidget* toplevel, std::uint64_t host) {
    if (!toplevel || host == 0) return;
    // On the first signal a widget emits for an event: the toolkit's handler of the key
    // signals, connected when the window was made, takes a key before any connected later.
    g_signal_connect(toplevel, "event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer data) -> gboolean {
                         if (event->type != GDK_KEY_PRESS && event->type != GDK_KEY_RELEASE)
                             return FALSE;
                         return ForwardKey(&event->key, data);
                     }),
                     reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(host)));
}

bool HearTopLevelMoves(GdkWindow* window) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || !window || !GDK_IS_X11_WINDOW(window) ||
        gdk_window_is_destroyed(window))
        return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    gdk_x11_display_error_trap_push(display);
    // Up to the root's child: the window that moves when the host's window is moved.
    Window at = GDK_WINDOW_XID(window), root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    while (XQueryTree(x, at, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        children = nullptr;
        if (parent == root || parent == None) {
            found = parent == root;
            break;
        }
        at = parent;
    }
    // Added to what this process hears of it already: the host's toolkit may own it.
    XWindowAttributes attributes;
    if (found && XGetWindowAttributes(x, at, &attributes))
        XSelectInput(x, at, attributes.your_event_mask | StructureNotifyMask);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    return found && !failed;
}

namespace {

struct ConfigureWatch {
    void (*configured)(void*);
    void* data;
};

GdkFilterReturn HearConfigure(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    if (static_cast<XEvent*>(xevent)->type == ConfigureNotify) {
        const auto* watch = static_cast<ConfigureWatch*>(data);
        watch->configured(watch->data);
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace

void* WatchConfigures(void (*configured)(void*), void* data) {
    auto* watch = new ConfigureWatch{configured, data};
    gdk_window_add_filter(nullptr, &HearConfigure, watch);
    return watch;
}

void EndWatchingConfigures(void* watch) {
    if (!watch) return;
    gdk_window_remove_filter(nullptr, &HearConfigure, watch);
    delete static_cast<ConfigureWatch*>(watch);
}

}  // namespace controlx11
