#include "console/ScreenWorkArea.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A CARDINAL or WINDOW property, as Xlib hands 32-bit items over: one long each.
std::vector<long> Cardinals(Display* display, Window window, const char* name,
                            Atom type = XA_CARDINAL) {
    std::vector<long> values;
    const Atom property = XInternAtom(display, name, True);
    if (property == 0) return values;
    Atom got = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &got, &format, &count,
                           &left, &data) == Success &&
        data != nullptr && got == type && format == 32) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

}  // namespace

// Once the window's GL is current its connection answers: a connection of its own costs a
// round of set-up at the server each time, and the window is sized on the way to its first
// frame.
platform::Area ScreenWorkArea() {
    Display* current = glXGetCurrentDisplay();
    Display* display = current != nullptr ? current : XOpenDisplay(nullptr);
    if (display == nullptr) return {0, 0, 0, 0};
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    platform::Area area{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const std::vector<long> desktop = Cardinals(display, root, "_NET_CURRENT_DESKTOP");
    if (auto announced = platform::WorkAreaFromHint(Cardinals(display, root, "_NET_WORKAREA"),
                                                    desktop.empty() ? 0 : desktop[0]))
        area = *announced;
    if (display != current) XCloseDisplay(display);
    return area;
}

bool WindowManagerRuns() {
    Display* current = glXGetCurrentDisplay();
    Display* display = current != nullptr ? current : XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const bool runs =
        !Cardinals(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
             .empty();
    if (display != current) XCloseDisplay(display);
    return runs;
}

platform::Extent CurrentWindowFrame() {
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return {0, 0};
    const Window root = DefaultRootWindow(display);
    // Without a window manager nobody would answer the request below.
    if (Cardinals(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return {0, 0};
    std::vector<long> extents = Cardinals(display, window, "_NET_FRAME_EXTENTS");
    if (extents.size() < 4) {
        // A window not framed yet: the manager says what its frame will add.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &request);
        XFlush(display);
        for (int attempt = 0; attempt < 25 && extents.size() < 4; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            extents = Cardinals(display, window, "_NET_FRAME_EXTENTS");
        }
    }
    if (extents.size() < 4) return {0, 0};
    return {int(extents[0] + extents[1]), int(extents[2] + extents[3])};
}
