"""Duovue.Player on either compositor: players in left only, anaglyph and row interleave over a
side-by-side gradient, shown once with DUOVUE_COMPOSITOR=gl and once with =cpu, put the same
pixels on the screen within a level per channel, and the trace says which compositor ran. The
compositor is chosen from the environment as a player starts, so each way runs in a process of
its own."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
METHODS = ["LEFT_ONLY", "ANAGRYPH", "HORIZONTALLY_INTER_LEAVED"]

# Shows the players in one window, waits until each shows a picture that holds still over three
# reads, and writes each player's pixels, as the X server has them, to OUT/<method>.rgb.
SHOW = """
import os, sys
import gtkdisplay
from gtkdisplay import EYE_HEIGHT, EYE_WIDTH, Gdk, GdkPixbuf, GLib, Gtk
from gi.repository import Duovue

out, methods = sys.argv[1], sys.argv[2:]
width, height = 2 * EYE_WIDTH, EYE_HEIGHT
# Red across each eye, green down, blue along the diagonals, the right eye's shifted: a sample
# taken a texel off shows.
data = bytearray()
for y in range(height):
    for x in range(width):
        eye = x // EYE_WIDTH
        data += bytes(((x % EYE_WIDTH) * 255 // EYE_WIDTH, y * 255 // height,
                       (90 * eye + x + y) & 0xFF))
picture = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(data)), GdkPixbuf.Colorspace.RGB,
                                          False, 8, width, height, width * 3)
path = os.path.join(gtkdisplay.FOLDER, "gradient.png")
picture.savev(path, "png", [], [])

window = Gtk.Window(title="compositor test")
box = Gtk.Box(spacing=8)
players = {}
for name in methods:
    player = Duovue.Player(left_file=path, format=Duovue.Format.HORIZONTALLY_COMBINED,
                           stereo_type=getattr(Duovue.StereoType, name))
    player.set_size_request(EYE_WIDTH, EYE_HEIGHT)
    box.pack_start(player, False, False, 0)
    players[name] = player
window.add(box)
window.show_all()


def pixels(player):
    allocation = player.get_allocation()
    if allocation.width != EYE_WIDTH or not player.get_mapped():
        return None
    _, x, y = player.get_window().get_origin()
    if not player.get_has_window():  # drawn in its parent's window, at its allocation
        x, y = x + allocation.x, y + allocation.y
    shot = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, EYE_WIDTH,
                                      EYE_HEIGHT)
    rows = shot.get_pixels()
    return b"".join(rows[r * shot.get_rowstride():r * shot.get_rowstride() + EYE_WIDTH * 3]
                    for r in range(EYE_HEIGHT))


for name, player in players.items():
    seen, same = None, 0

    def settled():
        global seen, same
        now = pixels(player)
        same = same + 1 if now is not None and now == seen and any(now) else 0
        seen = now
        gtkdisplay.settle(0.05)
        return same >= 2

    if not gtkdisplay.wait_until(settled):
        sys.exit("the " + name + " player never showed a picture that held still")
    with open(os.path.join(out, name + ".rgb"), "wb") as written:
        written.write(seen)
window.destroy()
"""


class EitherCompositor(unittest.TestCase):
    def show(self, compositor):
        folder = os.path.join(self.folder.name, compositor)
        os.makedirs(folder)
        trace = os.path.join(folder, "trace.txt")
        environment = dict(os.environ, PYTHONPATH=HERE, DUOVUE_COMPOSITOR=compositor,
                           DUOVUE_TRACE=trace)
        done = subprocess.run([sys.executable, "-c", SHOW, folder, *METHODS], env=environment,
                              cwd=HERE, capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(trace) as lines:
            told = lines.read()
        shown = {}
        for name in METHODS:
            with open(os.path.join(folder, name + ".rgb"), "rb") as read:
                shown[name] = read.read()
        return told, shown

    def test_each_method_shows_the_same_pixels_on_either(self):
        self.folder = tempfile.TemporaryDirectory(prefix="duovue-compositors-")
        gl_told, gl = self.show("gl")
        cpu_told, cpu = self.show("cpu")
        self.assertIn("compositor: gl, as DUOVUE_COMPOSITOR asks for it", gl_told)
        self.assertNotIn("compositor: frames on the processor", gl_told)
        self.assertIn("compositor: cpu, as DUOVUE_COMPOSITOR asks for it", cpu_told)
        self.assertIn("DuvuCtrl: processor frames go out by", cpu_told)
        self.assertIn("compositor: frames on the processor", cpu_told)
        for name in METHODS:
            with self.subTest(method=name):
                self.assertEqual(len(gl[name]), len(cpu[name]))
                off = [i for i, (a, b) in enumerate(zip(gl[name], cpu[name])) if abs(a - b) > 1]
                self.assertEqual(len(off), 0, "%d channels off, the first in pixel %d (rows "
                                 "top first)" % (len(off), off[0] // 3 if off else 0))


if __name__ == "__main__":
    unittest.main(verbosity=2)
