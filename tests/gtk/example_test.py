"""The README's example, run as it is: its two players show the anaglyph (the left eye's
filter colour on the screen), and the host's own 1 ms timeout keeps firing beside them.
    example_test.py EXAMPLE README"""
import contextlib
import io
import runpy
import sys

import gtkdisplay
from gtkdisplay import EYE_HEIGHT, EYE_WIDTH, GLib, Gtk

# The players' left-eye filters, in the order the example packs them.
EXPECTED_COLOURS = [(255, 0, 0), (0, 255, 0)]
faults = []


def check():
    windows = [w for w in Gtk.Window.list_toplevels() if w.get_title() == "Duovue"]
    players = windows[0].get_child().get_children() if windows else []
    if len(players) != len(EXPECTED_COLOURS):
        faults.append(f"{len(players)} players")
        return
    if not gtkdisplay.wait_until(
            lambda: all(p.get_allocation().width == EYE_WIDTH for p in players)):
        faults.append("the window did not grow to the pictures: " +
                      str([(p.get_allocation().width, p.get_allocation().height)
                           for p in players]))
    for player, colour in zip(players, EXPECTED_COLOURS):
        if not gtkdisplay.wait_until(lambda: gtkdisplay.centre_colour(player) == colour):
            faults.append(f"centre {gtkdisplay.centre_colour(player)}, not {colour}")
    # How often a 1 ms timeout of the host's fires in a second with both players shown.
    fired = [0]

    def tick():
        fired[0] += 1
        return GLib.SOURCE_CONTINUE

    source = GLib.timeout_add(1, tick)
    gtkdisplay.settle(1.0)
    GLib.source_remove(source)
    print(f"1 ms timeout: {fired[0]} per second with two players", file=sys.stderr)
    if fired[0] == 0:
        faults.append("the host's timeout never fired")


def check_and_close():
    check()
    # The example's own ending: its window closed, its loop quits.
    for window in Gtk.Window.list_toplevels():
        if window.get_title() == "Duovue":
            window.destroy()
    return GLib.SOURCE_REMOVE


run_loop = Gtk.main


def main():
    # At the loop's default priority: idle callbacks may wait behind the players' drawing.
    GLib.timeout_add(10, check_and_close)
    run_loop()


Gtk.main = main
# The README shows the example as it is, line by line.
with open(sys.argv[2]) as readme:
    shown = [line.strip() for line in readme]
with open(sys.argv[1]) as example:
    for line in example:
        if line.strip() not in shown:
            faults.append(f"the README does not show the example's line {line.strip()!r}")
sys.argv = [sys.argv[1], gtkdisplay.side_by_side_picture()]
printed = io.StringIO()
with contextlib.redirect_stdout(printed):
    runpy.run_path(sys.argv[0], run_name="__main__")
print(printed.getvalue(), end="")
if f"needs-resize {EYE_WIDTH} {EYE_HEIGHT}" not in printed.getvalue():
    faults.append("needs-resize was not heard with the picture's size")
for fault in faults:
    print("FAULT:", fault)
sys.exit(1 if faults else 0)
