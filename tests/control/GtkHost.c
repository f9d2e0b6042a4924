/* A host that is a plain GTK3 program, not a wx one: it puts one control in place in an event
 * box of its window, lets it draw, and prints the colour at the control's centre and whether
 * any GL context is current on its thread. With --foreign the control's place is a window of
 * another process instead, made with plain Xlib, as a host in another process would give it;
 * with --drawing-area it is the window of a widget that holds no children. Once drawn, the
 * control is moved and shrunk in its place and says where its window is.
 *   GtkHost PICTURE [--foreign|--drawing-area] */
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "control/runtime/Duvu.h"

static IDispatch* control;
static IDuvuInPlaceObject* inPlace;
static int frames;
static uint64_t place;

static HRESULT Put(const char* name, const char* text) {
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = control->lpVtbl->GetIDsOfNames(control, NULL, &name, 1, 0, &id);
    if (FAILED(hr)) return hr;
    VARIANT value;
    DuvuVariantInit(&value);
    value.vt = VT_BSTR;
    value.u.strVal = DuvuStrDup(text);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&value, &put, 1, 1};
    unsigned argError = 0;
    hr = control->lpVtbl->Invoke(control, id, NULL, 0, DISPATCH_PROPERTYPUT, &params, NULL, NULL,
                                 &argError);
    DuvuVariantClear(&value);
    return hr;
}

static gboolean Look(gpointer unused) {
    (void)unused;
    /* A few ticks of the control's own timer first, then its place moves and shrinks. */
    if (++frames == 10) {
        DuvuRect moved = {20, 10, 120, 90};
        printf("moved: 0x%08X\n", (unsigned)inPlace->lpVtbl->SetObjectRect(inPlace, &moved));
    }
    if (frames < 20) return G_SOURCE_CONTINUE;
    uint64_t xid = 0;
    inPlace->lpVtbl->GetWindow(inPlace, &xid);
    /* Where the control's window is in the host's place, as the X server has it. */
    Display* x = gdk_x11_get_default_xdisplay();
    XWindowAttributes own;
    Window child;
    int atX = -1, atY = -1;
    if (xid && XGetWindowAttributes(x, xid, &own) &&
        XTranslateCoordinates(x, xid, place, 0, 0, &atX, &atY, &child))
        printf("control at %d %d %d %d\n", atX, atY, own.width, own.height);
    GdkWindow* window =
        xid ? gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), xid) : NULL;
    GdkPixbuf* picture = window ? gdk_pixbuf_get_from_window(window, 60, 45, 1, 1) : NULL;
    if (picture) {
        const guchar* p = gdk_pixbuf_get_pixels(picture);
        printf("centre %d %d %d\n", p[0], p[1], p[2]);
        g_object_unref(picture);
    } else {
        printf("no picture\n");
    }
    if (window) g_object_unref(window);
    printf("current context: %s\n", glXGetCurrentContext() ? "yes" : "none");
    inPlace->lpVtbl->InPlaceDeactivate(inPlace);
    /* The host's window stays where it was, shown, once the control is gone from it. */
    XWindowAttributes attributes;
    Display* display = gdk_x11_get_default_xdisplay();
    if (XGetWindowAttributes(display, place, &attributes))
        printf("place after: %s\n", attributes.map_state == IsViewable ? "shown" : "hidden");
    inPlace->lpVtbl->Release(inPlace);
    control->lpVtbl->Release(control);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

/* The other process: a mapped window of its own connection, its id written to `out`, kept
 * until the host closes the pipe. */
static void ForeignPlace(int out, int done) {
    Display* display = XOpenDisplay(NULL);
    if (!display) _exit(1);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 160, 120, 0, 0,
                                        WhitePixel(display, DefaultScreen(display)));
    XMapWindow(display, window);
    XSync(display, False);
    unsigned long id = window;
    if (write(out, &id, sizeof id) != sizeof id) _exit(1);
    char c;
    while (read(done, &c, 1) > 0) {
    }
    XCloseDisplay(display);
    _exit(0);
}

static pid_t other;
static int otherDone = -1;

static uint64_t StartForeignPlace(void) {
    int ids[2], done[2];
    if (pipe(ids) != 0 || pipe(done) != 0) return 0;
    other = fork();
    if (other == 0) {
        close(ids[0]);
        close(done[1]);
        ForeignPlace(ids[1], done[0]);
    }
    close(ids[1]);
    close(done[0]);
    otherDone = done[1];
    unsigned long id = 0;
    if (other < 0 || read(ids[0], &id, sizeof id) != sizeof id) id = 0;
    close(ids[0]);
    return id;
}

int main(int argc, char** argv) {
    const int foreign = argc == 3 && strcmp(argv[2], "--foreign") == 0;
    const int drawingArea = argc == 3 && strcmp(argv[2], "--drawing-area") == 0;
    if (argc != 2 && !foreign && !drawingArea) return 2;
    /* Before the toolkit starts, so that the other process holds nothing of it. */
    const uint64_t foreignPlace = foreign ? StartForeignPlace() : 0;
    if (foreign && !foreignPlace) {
        printf("no foreign window\n");
        return 1;
    }
    gtk_init(&argc, &argv);
    place = foreignPlace;
    if (!foreign) {
        GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* box = drawingArea ? gtk_drawing_area_new() : gtk_event_box_new();
        gtk_widget_set_size_request(box, 160, 120);
        gtk_container_add(GTK_CONTAINER(top), box);
        gtk_widget_show_all(top);
        GdkWindow* boxWindow = gtk_widget_get_window(box);
        gdk_window_ensure_native(boxWindow);
        place = GDK_WINDOW_XID(boxWindow);
    }

    DuvuGuid clsid;
    HRESULT hr = DuvuCLSIDFromProgID("DUOVUE.DuovueCtrl.1", &clsid);
    if (SUCCEEDED(hr)) hr = DuvuCreateInstance(&clsid, &IID_IDispatch, (void**)&control);
    if (FAILED(hr)) {
        printf("create: error 0x%08X\n", (unsigned)hr);
        return 1;
    }
    IPersistPropertyBag* persist = NULL;
    control->lpVtbl->QueryInterface(control, &IID_IPersistPropertyBag, (void**)&persist);
    if (persist) {
        persist->lpVtbl->InitNew(persist);
        persist->lpVtbl->Release(persist);
    }
    printf("put: 0x%08X\n", (unsigned)Put("LeftFile", argv[1]));
    control->lpVtbl->QueryInterface(control, &IID_IDuvuInPlaceObject, (void**)&inPlace);
    DuvuRect rect = {0, 0, 160, 120};
    hr = inPlace ? inPlace->lpVtbl->InPlaceActivate(inPlace, place, &rect, NULL) : E_NOINTERFACE;
    printf("in place: 0x%08X\n", (unsigned)hr);
    if (FAILED(hr)) return 1;

    /* A second control, given a window id that names nothing, refuses and the host lives on. */
    IDispatch* second = NULL;
    IDuvuInPlaceObject* secondInPlace = NULL;
    if (SUCCEEDED(DuvuCreateInstance(&clsid, &IID_IDispatch, (void**)&second))) {
        second->lpVtbl->QueryInterface(second, &IID_IDuvuInPlaceObject, (void**)&secondInPlace);
        printf("bogus window: 0x%08X\n", (unsigned)secondInPlace->lpVtbl->InPlaceActivate(
                                             secondInPlace, 0x3FFFFFFF, &rect, NULL));
        secondInPlace->lpVtbl->Release(secondInPlace);
        second->lpVtbl->Release(second);
    }

    /* The host's picture of the control is its base colour. */
    Put("BaseColor", "255");
    uint32_t pixels[4 * 3];
    hr = inPlace->lpVtbl->DrawPicture(inPlace, pixels, 3, 3, 4);
    printf("picture: 0x%08X %06X\n", (unsigned)hr, (unsigned)pixels[4 + 1]);
    Put("BaseColor", "0");
    g_timeout_add(50, Look, NULL);
    gtk_main();
    if (otherDone >= 0) {
        close(otherDone);
        waitpid(other, NULL, 0);
    }
    return 0;
}
