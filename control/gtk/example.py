#!/usr/bin/python3
# Two players side by side, each showing a side-by-side stereo picture as an anaglyph, the
# second with a green filter for the left eye. Usage: example.py PICTURE
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Duovue", "1.0")
from gi.repository import Duovue, Gtk


def resized(player):
    # The window grows to show each picture at its own size.
    print("needs-resize", player.props.client_width, player.props.client_height)
    natural = window.get_preferred_size()[1]
    window.resize(natural.width, natural.height)


window = Gtk.Window(title="Duovue")
box = Gtk.Box(spacing=8)
window.add(box)
for left_color in (0x0000FF, 0x00FF00):  # OLE colours: 0x00BBGGRR
    player = Duovue.Player(left_color=left_color)
    player.connect("needs-resize", resized)
    player.props.stereo_type = Duovue.StereoType.ANAGRYPH
    player.props.left_file = sys.argv[1]
    box.pack_start(player, True, True, 0)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
