#!/usr/bin/python3
"""How much of a GTK host's thread controls in place leave to the host: a Python GTK 3 program
(PyGObject) puts N controls in event boxes of its window through the module's class factory
(ctypes, no binding layer of ours), lets them show their still picture, and then counts how
often a 1 ms GLib timeout fires and how often idle callbacks run in a second.

Usage: gtk_host_availability.py MODULE PICTURE [CONTROLS ...]   (under scripts/with-display)
  MODULE  the control's module (build/bin/DuvuCtrl.so); PICTURE a stereo picture it shows.
  CONTROLS how many controls to measure with, default "0 1 2".
Prints one line per count: controls, 1 ms timeouts a second, idle callbacks a second.

  gtk_host_availability.py MODULE --check
With two controls showing a picture made here, exits 0 when the host's timeout and idle
callbacks both ran at all (a test of starvation, not of speed), 1 otherwise."""
import ctypes
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401


class Guid(ctypes.Structure):
    _fields_ = [("d1", ctypes.c_uint32), ("d2", ctypes.c_uint16), ("d3", ctypes.c_uint16),
                ("d4", ctypes.c_uint8 * 8)]


def guid(d1, d2, d3, *d4):
    return Guid(d1, d2, d3, (ctypes.c_uint8 * 8)(*d4))


CLSID = guid(0x6B1D3F2D, 0x8C47, 0x4E2B, 0x9A, 0x61, 0x3D, 0x5E, 0x7F, 0x0C, 0x9B, 0x14)
IID_IClassFactory = guid(0x00000001, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)
IID_IDispatch = guid(0x00020400, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)
IID_IDuvuInPlaceObject = guid(0x6B1D3F31, 0x8C47, 0x4E2B, 0x9A, 0x61, 0x3D, 0x5E, 0x7F, 0x0C,
                              0x9B, 0x14)
VT_I4, VT_BSTR = 3, 8
DISPATCH_PROPERTYPUT = 4
DISPID_PROPERTYPUT = -3


class Variant(ctypes.Structure):
    class U(ctypes.Union):
        _fields_ = [("lVal", ctypes.c_int32), ("strVal", ctypes.c_char_p),
                    ("dblVal", ctypes.c_double)]
    _fields_ = [("vt", ctypes.c_uint16), ("reserved", ctypes.c_uint16 * 3), ("u", U)]


class DispParams(ctypes.Structure):
    _fields_ = [("rgvarg", ctypes.POINTER(Variant)), ("named", ctypes.POINTER(ctypes.c_int32)),
                ("cArgs", ctypes.c_uint), ("cNamed", ctypes.c_uint)]


HRESULT = ctypes.c_int32
P = ctypes.c_void_p


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("w", ctypes.c_int32),
                ("h", ctypes.c_int32)]


def method(obj, index, restype, *argtypes):
    """The index-th entry of the object's table of functions."""
    table = ctypes.cast(ctypes.cast(obj, ctypes.POINTER(P))[0], ctypes.POINTER(P))
    return ctypes.CFUNCTYPE(restype, P, *argtypes)(table[index])


class Control:
    def __init__(self, module):
        factory = P()
        module.DllGetClassObject(ctypes.byref(CLSID), ctypes.byref(IID_IClassFactory),
                                 ctypes.byref(factory))
        self.dispatch = P()
        create = method(factory, 3, HRESULT, P, P, P)
        create(factory, None, ctypes.addressof(IID_IDispatch), ctypes.addressof(self.dispatch))
        method(factory, 2, ctypes.c_uint32)(factory)
        self.inplace = P()
        method(self.dispatch, 0, HRESULT, P, P)(self.dispatch, ctypes.addressof(
            IID_IDuvuInPlaceObject), ctypes.addressof(self.inplace))

    def put(self, name, value):
        ids = (ctypes.c_int32 * 1)()
        names = (ctypes.c_char_p * 1)(name.encode())
        method(self.dispatch, 5, HRESULT, P, P, ctypes.c_uint, ctypes.c_uint32, P)(
            self.dispatch, None, ctypes.cast(names, P), 1, 0, ctypes.addressof(ids))
        arg = Variant()
        if isinstance(value, int):
            arg.vt, arg.u.lVal = VT_I4, value
        else:
            arg.vt, arg.u.strVal = VT_BSTR, value.encode()
        named = (ctypes.c_int32 * 1)(DISPID_PROPERTYPUT)
        params = DispParams(ctypes.pointer(arg), named, 1, 1)
        err = ctypes.c_uint()
        invoke = method(self.dispatch, 6, HRESULT, ctypes.c_int32, P, ctypes.c_uint32,
                        ctypes.c_uint16, P, P, P, P)
        return invoke(self.dispatch, ids[0], None, 0, DISPATCH_PROPERTYPUT,
                      ctypes.addressof(params), None, None, ctypes.addressof(err))

    def activate(self, xid, width, height):
        rect = Rect(0, 0, width, height)
        return method(self.inplace, 3, HRESULT, ctypes.c_uint64, P, P)(
            self.inplace, xid, ctypes.addressof(rect), None)

    def deactivate(self):
        method(self.inplace, 7, HRESULT)(self.inplace)
        method(self.inplace, 2, ctypes.c_uint32)(self.inplace)
        method(self.dispatch, 2, ctypes.c_uint32)(self.dispatch)


def measure(module, picture, count, settle=2.0, window_s=2.0):
    top = Gtk.Window()
    row = Gtk.Box(spacing=4)
    top.add(row)
    boxes = []
    for _ in range(max(count, 1)):
        box = Gtk.EventBox()
        box.set_size_request(320, 180)
        row.pack_start(box, False, False, 0)
        boxes.append(box)
    top.show_all()
    controls = []
    for box in boxes[:count]:
        gdk_window = box.get_window()
        gdk_window.ensure_native()
        control = Control(module)
        control.put("LeftFile", picture)
        control.put("StereoType", 2)
        control.activate(GdkX11.X11Window.get_xid(gdk_window), 320, 180)
        controls.append(control)

    counts = {"timeout": 0, "idle": 0}
    state = {"counting": False}

    def on_timeout():
        if state["counting"]:
            counts["timeout"] += 1
        return True

    def on_idle():
        if state["counting"]:
            counts["idle"] += 1
        return True

    def start():
        state["counting"] = True
        GLib.timeout_add(int(window_s * 1000), stop)
        return False

    def stop():
        state["counting"] = False
        Gtk.main_quit()
        return False

    GLib.timeout_add(1, on_timeout)
    idle = GLib.idle_add(on_idle)
    GLib.timeout_add(int(settle * 1000), start)
    Gtk.main()
    GLib.source_remove(idle)
    for control in controls:
        control.deactivate()
    top.destroy()
    while Gtk.events_pending():
        Gtk.main_iteration()
    return counts["timeout"] / window_s, counts["idle"] / window_s


def check(module):
    import os
    import tempfile

    from gi.repository import GdkPixbuf

    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "still.png")
        pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 128, 48)
        pixbuf.fill(0xC02020FF)
        pixbuf.savev(picture, "png", [], [])
        timeouts, idles = measure(module, picture, 2)
    print("two still controls: %.0f timeouts/s, %.0f idle runs/s" % (timeouts, idles))
    return 0 if timeouts > 0 and idles > 0 else 1


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    module = ctypes.CDLL(sys.argv[1])
    module.DllGetClassObject.restype = HRESULT
    module.DllGetClassObject.argtypes = [P, P, P]
    if sys.argv[2] == "--check":
        return check(module)
    counts = [int(c) for c in sys.argv[3:]] or [0, 1, 2]
    print("%-9s %14s %14s" % ("controls", "timeouts/s", "idle runs/s"))
    for count in counts:
        timeouts, idles = measure(module, sys.argv[2], count)
        print("%-9d %14.0f %14.0f" % (count, timeouts, idles))
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
