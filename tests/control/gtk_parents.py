#!/usr/bin/env python3
"""A host of the control in Python with PyGObject and ctypes, written from the header alone:
the module loaded by path, its class factory, the in-place interface. Each case puts a control
into the window of one kind of GTK widget and prints what it saw, one line a fact, for the test
that runs it. Usage: gtk_parents.py MODULE PICTURE CASE... (a name of PARENTS, or about), or
gtk_parents.py MODULE FOLDER interleave: a row interleave of a white and a black eye whose
window moves a row on the screen."""
import ctypes
import os
import subprocess
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf, GdkX11, GLib, Gtk  # noqa: E402

HRESULT = ctypes.c_int32


class Guid(ctypes.Structure):
    _fields_ = [("d1", ctypes.c_uint32), ("d2", ctypes.c_uint16), ("d3", ctypes.c_uint16),
                ("d4", ctypes.c_uint8 * 8)]


def guid(text):
    t = text.strip("{}").replace("-", "")
    return Guid(int(t[0:8], 16), int(t[8:12], 16), int(t[12:16], 16),
                (ctypes.c_uint8 * 8)(*bytes.fromhex(t[16:32])))


CLSID = guid("{6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}")
IID_CLASSFACTORY = guid("{00000001-0000-0000-C000-000000000046}")
IID_DISPATCH = guid("{00020400-0000-0000-C000-000000000046}")
IID_INPLACE = guid("{6B1D3F31-8C47-4E2B-9A61-3D5E7F0C9B14}")


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("w", ctypes.c_int32),
                ("h", ctypes.c_int32)]


class Key(ctypes.Structure):
    _fields_ = [("keysym", ctypes.c_uint32), ("modifiers", ctypes.c_uint32)]


class Variant(ctypes.Structure):
    _fields_ = [("vt", ctypes.c_uint16), ("r1", ctypes.c_uint16), ("r2", ctypes.c_uint16),
                ("r3", ctypes.c_uint16), ("value", ctypes.c_uint64)]


class DispParams(ctypes.Structure):
    _fields_ = [("args", ctypes.POINTER(Variant)), ("named", ctypes.POINTER(ctypes.c_int32)),
                ("count", ctypes.c_uint), ("namedCount", ctypes.c_uint)]


class Object:
    """An interface pointer: method n of its table, called with the pointer first."""

    def __init__(self, pointer):
        self.p = ctypes.c_void_p(pointer)

    def call(self, index, restype, *args):
        table = ctypes.cast(self.p, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
        types = [ctypes.c_void_p] + [type(a) if not isinstance(a, int) else ctypes.c_uint64
                                     for a in args]
        function = ctypes.CFUNCTYPE(restype, *types)(table[index])
        return function(self.p, *args)

    def query(self, iid):
        out = ctypes.c_void_p()
        hr = self.call(0, HRESULT, ctypes.pointer(iid), ctypes.pointer(out))
        return Object(out.value) if hr == 0 else None

    def release(self):
        return self.call(2, ctypes.c_uint32)


class Site:
    """The host's in-place site, a table of four functions: a click on the control asks it to
    make the control the active one."""

    QI = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p)
    REF = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)
    REQUEST = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p)

    def __init__(self, name):
        self.requests = 0

        def query(this, iid, out):
            ctypes.cast(out, ctypes.POINTER(ctypes.c_void_p))[0] = this
            return 0

        def request(this):
            self.requests += 1
            say(name, "click asks to be active")
            return 0

        self.functions = [Site.QI(query), Site.REF(lambda this: 2), Site.REF(lambda this: 1),
                          Site.REQUEST(request)]
        self.table = (ctypes.c_void_p * 4)(*[ctypes.cast(f, ctypes.c_void_p) for f in
                                             self.functions])
        self.object = ctypes.c_void_p(ctypes.addressof(self.table))


class Control:
    VT_R4 = 4

    def __init__(self, module):
        factory = ctypes.c_void_p()
        module.DllGetClassObject(ctypes.pointer(CLSID), ctypes.pointer(IID_CLASSFACTORY),
                                 ctypes.pointer(factory))
        factory = Object(factory.value)
        out = ctypes.c_void_p()
        factory.call(3, HRESULT, ctypes.c_void_p(), ctypes.pointer(IID_DISPATCH), ctypes.pointer(out))
        factory.release()
        self.dispatch = Object(out.value)
        self.inplace = self.dispatch.query(IID_INPLACE)

    def id_of(self, name):
        names = (ctypes.c_char_p * 1)(name.encode())
        dispid = ctypes.c_int32(-1)
        self.dispatch.call(5, HRESULT, ctypes.c_void_p(), names, ctypes.c_uint(1),
                           ctypes.c_uint32(0), ctypes.pointer(dispid))
        return dispid.value

    def put_text(self, name, text):
        value = Variant()
        value.vt = 8  # VT_BSTR: the control copies what it is given
        keep = ctypes.create_string_buffer(text.encode())
        value.value = ctypes.addressof(keep)
        named = ctypes.c_int32(-3)  # DISPID_PROPERTYPUT
        params = DispParams(ctypes.pointer(value), ctypes.pointer(named), 1, 1)
        return self.dispatch.call(6, HRESULT, ctypes.c_int32(self.id_of(name)), ctypes.c_void_p(),
                                  ctypes.c_uint32(0), ctypes.c_uint16(4), ctypes.pointer(params),
                                  ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p())

    def put_long(self, name, number):
        value = Variant()
        value.vt = 3  # VT_I4
        value.value = number
        named = ctypes.c_int32(-3)  # DISPID_PROPERTYPUT
        params = DispParams(ctypes.pointer(value), ctypes.pointer(named), 1, 1)
        return self.dispatch.call(6, HRESULT, ctypes.c_int32(self.id_of(name)), ctypes.c_void_p(),
                                  ctypes.c_uint32(0), ctypes.c_uint16(4), ctypes.pointer(params),
                                  ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p())

    def call(self, name):
        params = DispParams(None, None, 0, 0)
        return self.dispatch.call(6, HRESULT, ctypes.c_int32(self.id_of(name)), ctypes.c_void_p(),
                                  ctypes.c_uint32(0), ctypes.c_uint16(1), ctypes.pointer(params),
                                  ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p())

    def swap(self):
        result = Variant()
        params = DispParams(None, None, 0, 0)
        self.dispatch.call(6, HRESULT, ctypes.c_int32(self.id_of("Swap")), ctypes.c_void_p(),
                           ctypes.c_uint32(0), ctypes.c_uint16(2), ctypes.pointer(params),
                           ctypes.pointer(result), ctypes.c_void_p(), ctypes.c_void_p())
        return ctypes.c_int16.from_buffer(result, 8).value != 0

    def activate(self, xid, w, h, site=None, at=(0, 0)):
        rect = Rect(at[0], at[1], w, h)
        return self.inplace.call(3, HRESULT, ctypes.c_uint64(xid), ctypes.pointer(rect),
                                 ctypes.c_void_p(ctypes.addressof(site.object)) if site
                                 else ctypes.c_void_p())

    def ui_activate(self):
        return self.inplace.call(5, HRESULT)

    def deactivate(self):
        return self.inplace.call(7, HRESULT)

    def translate(self, keysym, modifiers):
        key = Key(keysym, modifiers)
        return self.inplace.call(8, HRESULT, ctypes.pointer(key))

    def window(self):
        xid = ctypes.c_uint64(0)
        self.inplace.call(10, HRESULT, ctypes.pointer(xid))
        return xid.value

    def release(self):
        self.inplace.release()
        return self.dispatch.release()


def pump(seconds):
    end = GLib.get_monotonic_time() + int(seconds * 1e6)
    while GLib.get_monotonic_time() < end:
        Gtk.main_iteration_do(False)


def centre(xid):
    """The colour at the middle of the control's window, as the X server has it."""
    display = GdkX11.X11Display.get_default()
    window = GdkX11.X11Window.foreign_new_for_display(display, xid)
    picture = Gdk.pixbuf_get_from_window(window, 80, 60, 1, 1) if window else None
    if not picture:
        return "none"
    return "%d %d %d" % tuple(picture.get_pixels()[0:3])


def fixed_with_window():
    fixed = Gtk.Fixed()
    fixed.set_has_window(True)
    return fixed, fixed


def bare(kind):
    """A widget without a window of its own: the host gives the window it draws in, which is
    its parent's, and the control's place in it."""
    def make():
        widget = kind()
        return widget, widget
    return make


def scrolled():
    outer = Gtk.ScrolledWindow()
    inner = Gtk.EventBox()
    inner.set_size_request(160, 120)
    outer.add(inner)  # in a viewport of its own
    return outer, inner


def alone(kind):
    def make():
        widget = kind()
        return widget, widget
    return make


# Each case: the widget packed into the host's window and the one whose window takes the
# control.
PARENTS = {
    "drawing-area": alone(Gtk.DrawingArea),
    "event-box": alone(Gtk.EventBox),
    "socket": alone(Gtk.Socket),
    "about": alone(Gtk.EventBox),
    "layout": alone(Gtk.Layout),
    "fixed": fixed_with_window,
    "bare-fixed": bare(Gtk.Fixed),
    "scrolled": scrolled,
}


def place_of(widget):
    """Where the widget's own area lies in the window it draws in."""
    if widget.get_has_window():
        return 0, 0
    allocation = widget.get_allocation()
    return allocation.x, allocation.y


def size(xid):
    """The control window's size, as the X server has it."""
    display = GdkX11.X11Display.get_default()
    window = GdkX11.X11Window.foreign_new_for_display(display, xid)
    return "%d %d" % tuple(window.get_geometry()[2:4]) if window else "none"


def say(*words):
    print(*words, flush=True)


def hr_text(hr):
    return "0x%08X" % (hr & 0xFFFFFFFF)


def plain_picture(path, colour):
    picture = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 64, 48)
    picture.fill(colour)
    picture.savev(path, "png", [], [])
    return path


def left_eye_rows(x, y, count):
    """Which of the screen's rows the white (left) eye is on, in a column of the root
    window: "even", "odd" or "both"."""
    column = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 1, count)
    stride = column.get_rowstride()
    pixels = column.get_pixels()
    parities = {(y + row) % 2 for row in range(count) if pixels[row * stride] > 128}
    return {frozenset([0]): "even", frozenset([1]): "odd"}.get(frozenset(parities), "both")


def interleave(module, folder):
    """The window moves by one row: the white eye stays on the same rows of the screen, with
    nothing else happening in the host that would make the control draw."""
    top = Gtk.Window(title="gtk parents interleave")
    widget = Gtk.EventBox()
    widget.set_size_request(160, 120)
    top.add(widget)
    top.move(40, 40)
    top.show_all()
    pump(0.3)
    control = Control(module)
    control.put_text("LeftFile", plain_picture(os.path.join(folder, "white.png"), 0xFFFFFFFF))
    control.put_text("RightFile", plain_picture(os.path.join(folder, "black.png"), 0x000000FF))
    control.put_long("Format", 0)
    control.put_long("StereoType", 5)  # row interleave
    widget.get_window().ensure_native()
    hr = control.activate(widget.get_window().get_xid(), 160, 120)
    say("interleave activate", hr_text(hr))
    pump(1.0)
    for step in ("before", "moved"):
        _, x, y = widget.get_window().get_origin()
        say("interleave", step, "left eye on", left_eye_rows(x + 80, y + 40, 16), "rows")
        if step == "before":
            top.move(*[v + 1 for v in top.get_position()])
            pump(1.0)
            _, x2, y2 = widget.get_window().get_origin()
            say("interleave window moved by", x2 - x, y2 - y)
    control.deactivate()
    control.release()
    pump(0.3)
    say("unload", hr_text(module.DllCanUnloadNow()))


def main():
    module = ctypes.CDLL(sys.argv[1])
    module.DllCanUnloadNow.restype = HRESULT
    cases = sys.argv[3:]
    if cases == ["interleave"]:
        return interleave(module, sys.argv[2])
    top = Gtk.Window(title="gtk parents")
    box = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL)
    top.add(box)
    parents = {}
    for case in cases:
        outer, widget = PARENTS[case]()
        outer.set_size_request(160, 120)
        box.pack_start(outer, False, False, 4)
        parents[case] = widget
    top.show_all()
    pump(0.3)
    controls = {}
    sites = {}
    # Keys reach the host's window first, which hands them to the active control, as a host
    # of the platform's controls pre-translates them.
    active = []

    def on_key(widget, event):
        if active:
            hr = active[0].translate(event.keyval, 0)
            say("key", event.keyval, "translated", hr_text(hr))
            return hr == 0
        return False

    top.connect("key-press-event", on_key)
    for case, widget in parents.items():
        window = widget.get_window()
        window.ensure_native()
        control = Control(module)
        control.put_text("LeftFile", sys.argv[2])
        control.put_text("RightFile", sys.argv[2])
        sites[case] = Site(case)
        hr = control.activate(window.get_xid(), 160, 120, sites[case], place_of(widget))
        xid = control.window()
        say(case, "activate", hr_text(hr), "window", "yes" if xid else "no")
        if hr == 0 and not xid:
            say(case, "activated without a window")
        controls[case] = control
    pump(0.5)
    # The containers lay their children out again, as they do whenever the host's window
    # changes: the control keeps its size.
    for widget in parents.values():
        widget.queue_resize()
    top.resize(900, 200)
    pump(0.5)
    top.present()
    if "about" in controls:
        # Without a window manager nothing could give a modal box the focus: the call returns.
        say("about", hr_text(controls["about"].call("AboutBox")))
        pump(0.3)
    for case, control in controls.items():
        if not control.window() or case == "about":
            continue
        say(case, "centre", centre(control.window()))
        say(case, "size", size(control.window()))
        control.ui_activate()
        active[:] = [control]
        before = control.swap()
        widget = parents[case]
        origin = widget.get_window().get_origin()
        at = place_of(widget)
        x, y = origin[1] + at[0] + 80, origin[2] + at[1] + 60
        wid = top.get_window().get_xid()
        subprocess.run(["xdotool", "windowfocus", "--sync", str(wid)], check=False)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=False)
        pump(0.3)
        subprocess.run(["xdotool", "click", "1"], check=False)
        pump(0.3)
        subprocess.run(["xdotool", "key", "w"], check=False)
        pump(0.5)
        say(case, "swap by key", "changed" if control.swap() != before else "stayed")
        # Again in the same window, and once more: each time clean.
        for again in range(2):
            control.deactivate()
            pump(0.2)
            window = widget.get_window()
            hr = control.activate(window.get_xid(), 160, 120, sites[case], place_of(widget))
            pump(0.3)
            say(case, "again", again, hr_text(hr), "window", "yes" if control.window() else "no")
    for case, control in controls.items():
        control.deactivate()
        control.release()
    pump(0.3)
    say("unload", hr_text(module.DllCanUnloadNow()))


if __name__ == "__main__":
    main()
