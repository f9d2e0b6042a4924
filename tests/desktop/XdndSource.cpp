/*
 * Plays the source side of a drag without a real pointer. DropFiles opens its own display
 * connection, reads which protocol version the target announces, then sends enter, position and
 * drop as client messages built by Send. The file list does not travel in those messages: the
 * target asks for it through the XdndSelection selection, and Await answers while it waits for the
 * target's next reply. So the steps run on one thread and one connection, and the selection must
 * be owned before the target hears of the drag.
 */
#include "tests/desktop/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace desktoptest {

namespace {

// Atom numbers belong to one X server, so they are looked up per connection. Passing False makes
// the server create a name it does not know yet, instead of returning None.
struct Atoms {
    Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList, leave;
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)),
          enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)),
          selection(XInternAtom(d, "XdndSelection", False)),
          actionCopy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False)),
          leave(XInternAtom(d, "XdndLeave", False)) {}
};

void Send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers the event to the client that created the target
    // window, whatever events that client selected. The flush matters because Xlib would otherwise
    // hold the request in its output buffer.
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// Waits for a client message of `type` to `source`, answering selection requests meanwhile.
bool Await(Display* d, const Atoms& atoms, Window source, Atom type, const std::string& data,
           XEvent* out) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // Drain Xlib's own queue before sleeping: events already read from the socket would not
        // wake select. Events that match neither branch are dropped.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                // None tells the requestor that the conversion was refused; it stays so for a
                // target other than text/uri-list. Otherwise the data is written to the property
                // first, so it is there when the notification arrives.
                reply.xselection.property = None;
                if (r.target == atoms.uriList) {
                    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()),
                                    int(data.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (e.type == ClientMessage && e.xclient.message_type == type &&
                       e.xclient.window == source) {
                *out = e;
                return true;
            }
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        // The 50 ms limit brings the loop back to check its ten-second deadline even if the target
        // stays silent.
        timeval wait{0, 50000};
        select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &wait);
    }
    return false;
}

}  // namespace

bool DropFiles(const std::string& displayName, const std::string& window, int x, int y,
               const std::vector<std::string>& paths) {
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return false;
    const Atoms atoms(d);
    const Window target = Window(std::strtoul(window.c_str(), nullptr, 10));
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);

    // The target's protocol version. A program that has just shown its window may say it
    // takes drops a moment later (a loaded machine, a sanitizer's build): it is given a while.
    long version = 0;
    for (int attempt = 0; attempt < 200 && version == 0; ++attempt) {
        Atom actual;
        int format;
        unsigned long count = 0, left;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(d, target, atoms.aware, 0, 1, False, XA_ATOM, &actual, &format,
                               &count, &left, &value) == Success &&
            value && count == 1)
            version = std::min(5L, *reinterpret_cast<long*>(value));
        if (value) XFree(value);
        if (version == 0) usleep(50000);
    }
    bool done = false;
    if (version >= 3) {
        std::string data;
        for (const std::string& path : paths) data += FileUri(path) + "\r\n";
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(d, target, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
        // Own the selection before announcing the drag, since a target may ask for the data as
        // early as enter or position.
        XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
        // The version sits in the top byte, so 5 becomes 0x05000000. Bit 0 stays clear, which
        // means the offered types are in the message itself, here just one.
        Send(d, target, atoms.enter, long(source), version << 24, long(atoms.uriList), 0, 0);
        // The protocol wants root coordinates packed into one value, x in the high 16 bits: (300,
        // 200) becomes 0x012C00C8.
        Send(d, target, atoms.position, long(source), 0, (long(rootX) << 16) | rootY, CurrentTime,
             long(atoms.actionCopy));
        XEvent status;
        if (Await(d, atoms, source, atoms.status, data, &status) &&
            (status.xclient.data.l[1] & 1)) {
            Send(d, target, atoms.drop, long(source), 0, CurrentTime, 0, 0);
            XEvent finished;
            done = Await(d, atoms, source, atoms.finished, data, &finished);
        } else {
            // No reply in time, or a status with its accept bit clear: leave ends the drag on the
            // target's side, and the result stays false.
            Send(d, target, atoms.leave, long(source), 0, 0, 0, 0);
        }
    }
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    return done;
}

}  // namespace desktoptest
