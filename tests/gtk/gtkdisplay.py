"""What the widget's Python tests share: a private X server and private folders, set up
before GTK starts, a side-by-side test picture, pixels read back from the screen, and a wait
that runs the GTK loop."""
import ctypes
import os
import signal
import subprocess
import tempfile
import time

_folder = tempfile.TemporaryDirectory(prefix="duovue-gtk-")
# A test that made the user's folders itself (with a registry in them) keeps them.
if os.environ.get("DUOVUE_TEST_FOLDERS") != "given":
    for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.environ[name] = os.path.join(_folder.name, name.lower())
        os.makedirs(os.environ[name], exist_ok=True)



def _end_with_this_process():
    # The server goes when the test does, even when the test is killed.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


_read, _write = os.pipe()
_server = subprocess.Popen(
    ["Xvfb", "-displayfd", str(_write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
     "-noreset"], pass_fds=(_write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    preexec_fn=_end_with_this_process)
os.close(_write)
with os.fdopen(_read) as announced:
    os.environ["DISPLAY"] = ":" + announced.readline().strip()

import atexit  # noqa: E402

atexit.register(_server.terminate)

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("Duovue", "1.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402,F401

FOLDER = _folder.name
# Each eye of the picture is 160 x 120: the left one white, the right one black, so that an
# anaglyph shows the left eye's filter colour.
EYE_WIDTH, EYE_HEIGHT = 160, 120


def side_by_side_picture(name="sbs.png"):
    path = os.path.join(FOLDER, name)
    picture = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 2 * EYE_WIDTH,
                                   EYE_HEIGHT)
    picture.fill(0x000000FF)
    picture.new_subpixbuf(0, 0, EYE_WIDTH, EYE_HEIGHT).fill(0xFFFFFFFF)
    picture.savev(path, "png", [], [])
    return path


def wait_until(condition, limit=20.0):
    """Runs the GTK loop until `condition` holds; False if it never did within `limit`."""
    end = time.monotonic() + limit
    while not condition():
        if time.monotonic() > end:
            return False
        Gtk.main_iteration_do(False)
        time.sleep(0.002)
    return True


def settle(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        Gtk.main_iteration_do(False)
        time.sleep(0.002)


def centre_colour(widget):
    """The colour on the screen at the middle of `widget`, as the X server has it."""
    allocation = widget.get_allocation()
    _, x, y = widget.get_window().get_origin()
    x += allocation.width // 2
    y += allocation.height // 2
    pixel = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 1, 1)
    return tuple(pixel.get_pixels()[:3])


def screen_point(widget):
    allocation = widget.get_allocation()
    _, x, y = widget.get_window().get_origin()
    return x + allocation.width // 2, y + allocation.height // 2


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)
