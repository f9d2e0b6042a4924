"""Duovue.Player from Python: its properties by kebab-case name, the control's enumerations,
read-only properties, refused values, the needs-resize signal, keys and methods."""
import ctypes
import os
import unittest

import gtkdisplay
from gtkdisplay import EYE_HEIGHT, EYE_WIDTH, GLib, Gtk
from gi.repository import Duovue, GObject


def status(code):
    """A status code as GError carries it: a signed 32-bit int."""
    return ctypes.c_int32(code).value


E_INVALIDARG = status(0x80070057)
DISP_E_TYPEMISMATCH = status(0x80020005)
DISP_E_UNKNOWNNAME = status(0x80020006)
DISP_E_OVERFLOW = status(0x8002000A)
CTL_E_SETNOTSUPPORTED = status(0x800A017F)

PICTURE = gtkdisplay.side_by_side_picture()
OTHER_PICTURE = gtkdisplay.side_by_side_picture("other.png")


def shown_player(**properties):
    window = Gtk.Window(title="player test")
    player = Duovue.Player(**properties)
    window.add(player)
    window.show_all()
    gtkdisplay.wait_until(lambda: player.get_mapped())
    return window, player


class Properties(unittest.TestCase):
    def test_values_read_back_by_kebab_case_name(self):
        cases = [
            ("left-file", PICTURE),
            ("right-file", OTHER_PICTURE),
            ("format", Duovue.Format.VERTICALLY_COMBINED),
            ("stereo-type", Duovue.StereoType.CHECKERBOARD),
            ("play-control", Duovue.PlayControl.SHOW),
            ("swap", True),
            ("zoom", 2.5),
            ("offset", 7),
            ("pan-x", 0.25),
            ("pan-y", -0.5),
            ("left-color", 0x00FF00),
            ("right-color", 0xFF0000),
            ("base-color", 0x123456),
            ("statistics-color", 0x00FFFF),
            ("speed", 1.5),
            ("loop", True),
            ("force-sync", True),
            ("statistics", True),
            ("play-on-load", True),
            ("statistics-font", "Sans,14"),
        ]
        player = Duovue.Player()
        for name, value in cases:
            with self.subTest(name=name):
                player.set_property(name, value)
                self.assertEqual(player.get_property(name), value)
                # The same through the explicit setter, which reports what it refuses.
                player.put(name, GObject.Value(player.find_property(name).value_type, value))
                self.assertEqual(player.get_property(name), value)

    def test_enumerations_are_the_control_s(self):
        cases = [
            (Duovue.Format, "format", [("SEPARATED", 0), ("HORIZONTALLY_COMBINED", 1),
                                       ("VERTICALLY_COMBINED_AND_COMPRESSED", 4)]),
            (Duovue.StereoType, "stereo-type", [("LEFT_ONLY", 0), ("ANAGRYPH", 2),
                                                ("SHARP3D", 7), ("CHECKERBOARD", 9)]),
            (Duovue.PlayControl, "play-control", [("HIDE", 0), ("AUTO", 1), ("SHOW", 2)]),
        ]
        player = Duovue.Player()
        for enumeration, name, values in cases:
            with self.subTest(enumeration=enumeration.__name__):
                self.assertEqual(player.find_property(name).value_type, enumeration.__gtype__)
                for value_name, number in values:
                    self.assertEqual(int(getattr(enumeration, value_name)), number)
                player.set_property(name, values[-1][1])
                self.assertEqual(player.get_property(name), getattr(enumeration, values[-1][0]))

    def test_read_only_properties_refuse_a_value(self):
        player = Duovue.Player()
        for name in ("source-width", "source-height", "source-duration", "client-width",
                     "client-height", "is-playing", "last-error"):
            with self.subTest(name=name):
                spec = player.find_property(name)
                self.assertFalse(spec.flags & GObject.ParamFlags.WRITABLE)
                before = player.get_property(name)
                with self.assertRaises(TypeError):
                    player.set_property(name, before)
                with self.assertRaises(GLib.Error) as refused:
                    player.put(name, GObject.Value(spec.value_type, before))
                self.assertEqual(refused.exception.code, CTL_E_SETNOTSUPPORTED)

    def test_a_bad_value_is_refused_with_an_error_and_nothing_is_lost(self):
        cases = [
            # A system colour index past the table's end.
            ("left-color", GObject.TYPE_UINT, 0x80000099, E_INVALIDARG),
            ("stereo-type", GObject.TYPE_INT, 99, DISP_E_OVERFLOW),
            ("format", GObject.TYPE_INT, -1, DISP_E_OVERFLOW),
            ("statistics-font", GObject.TYPE_STRING, "no size", DISP_E_TYPEMISMATCH),
            ("zoom", GObject.TYPE_STRING, "large", DISP_E_TYPEMISMATCH),
            ("no-such-property", GObject.TYPE_INT, 1, DISP_E_UNKNOWNNAME),
        ]
        player = Duovue.Player(left_color=0x0000FF, stereo_type=Duovue.StereoType.ANAGRYPH)
        everything = {spec.name: player.get_property(spec.name)
                      for spec in player.list_properties()
                      if spec.owner_type == Duovue.Player.__gtype__}
        for name, value_type, value, code in cases:
            with self.subTest(name=name):
                with self.assertRaises(GLib.Error) as refused:
                    player.put(name, GObject.Value(value_type, value))
                self.assertEqual(refused.exception.domain, "duovue-player-error-quark")
                self.assertEqual(refused.exception.code, code)
                self.assertIn(name, refused.exception.message)
        # The control's refusal through the property itself is a warning, and changes nothing.
        player.set_property("left-color", 0x80000099)
        now = {name: player.get_property(name) for name in everything}
        self.assertEqual(now, everything)

    def test_names_the_control_uses_are_taken_too(self):
        player = Duovue.Player()
        player.put("StereoType", GObject.Value(GObject.TYPE_INT, 2))
        self.assertEqual(player.props.stereo_type, Duovue.StereoType.ANAGRYPH)


class InAWindow(unittest.TestCase):
    def test_needs_resize_is_heard_and_the_natural_size_is_the_picture_s(self):
        window, player = shown_player(stereo_type=Duovue.StereoType.ANAGRYPH)
        heard = []
        player.connect("needs-resize", lambda p: heard.append(
            (p.props.client_width, p.props.client_height)))
        player.props.left_file = PICTURE
        self.assertTrue(gtkdisplay.wait_until(lambda: heard))
        self.assertIn((EYE_WIDTH, EYE_HEIGHT), heard)
        self.assertEqual(player.get_preferred_width().natural_width, EYE_WIDTH)
        self.assertEqual(player.get_preferred_height().natural_height, EYE_HEIGHT)
        window.destroy()

    def test_a_file_given_before_the_window_is_measured_once_shown(self):
        window = Gtk.Window(title="player test")
        player = Duovue.Player(left_file=PICTURE)
        heard = []
        player.connect("needs-resize", lambda p: heard.append(p.props.client_width))
        window.add(player)
        window.show_all()
        self.assertTrue(gtkdisplay.wait_until(lambda: EYE_WIDTH in heard))
        self.assertEqual(player.get_preferred_width().natural_width, EYE_WIDTH)
        window.destroy()

    def test_keys_reach_the_control_with_the_pointer_over_it(self):
        window, player = shown_player(stereo_type=Duovue.StereoType.ANAGRYPH,
                                      left_file=PICTURE)
        window.resize(EYE_WIDTH, EYE_HEIGHT)
        self.assertTrue(gtkdisplay.wait_until(
            lambda: player.get_allocation().width == EYE_WIDTH))
        before = player.props.format
        x, y = gtkdisplay.screen_point(player)
        gtkdisplay.xdotool("mousemove", x, y)
        gtkdisplay.xdotool("click", 1)
        self.assertTrue(gtkdisplay.wait_until(lambda: player.has_focus()))
        # "F" steps the format on.
        gtkdisplay.xdotool("key", "f")
        self.assertTrue(gtkdisplay.wait_until(lambda: player.props.format != before))
        window.destroy()

    def test_the_anaglyph_is_on_the_screen(self):
        cases = [(0x0000FF, (255, 0, 0)), (0x00FF00, (0, 255, 0))]
        for left_color, seen in cases:
            with self.subTest(left_color=hex(left_color)):
                window, player = shown_player(stereo_type=Duovue.StereoType.ANAGRYPH,
                                              left_file=PICTURE, left_color=left_color)
                # At the eye's own size: a view of a pixel or two would show the filtered mean
                # of the whole eye, fill texels and all, not its colour.
                window.resize(EYE_WIDTH, EYE_HEIGHT)
                self.assertTrue(gtkdisplay.wait_until(
                    lambda: player.get_allocation().width == EYE_WIDTH))
                self.assertTrue(gtkdisplay.wait_until(
                    lambda: gtkdisplay.centre_colour(player) == seen))
                window.destroy()

    def test_containers_that_place_their_children_show_the_picture_at_its_size(self):
        def scrolled(player):
            outer = Gtk.ScrolledWindow()
            outer.add(player)  # in a viewport of its own
            return outer

        def placed(kind):
            def put(player):
                container = kind()
                container.put(player, 0, 0)
                return container
            return put

        # A scrolled window smaller than the picture scrolls it rather than squeeze it.
        cases = [("layout", placed(Gtk.Layout), 2), ("fixed", placed(Gtk.Fixed), 2),
                 ("scrolled", scrolled, 0.75)]
        for name, contain, room in cases:
            with self.subTest(container=name):
                window = Gtk.Window(title="player test")
                player = Duovue.Player(stereo_type=Duovue.StereoType.ANAGRYPH,
                                       left_file=PICTURE, left_color=0x0000FF)
                window.add(contain(player))
                window.set_default_size(int(room * EYE_WIDTH), int(room * EYE_HEIGHT))
                window.show_all()
                # These give a child its minimum size: a widget that asked for a pixel got one.
                self.assertTrue(gtkdisplay.wait_until(
                    lambda: player.get_allocation().width == EYE_WIDTH), name)
                self.assertEqual(player.get_allocation().height, EYE_HEIGHT)
                self.assertTrue(gtkdisplay.wait_until(
                    lambda: gtkdisplay.centre_colour(player) == (255, 0, 0)), name)
                window.destroy()

    def test_methods(self):
        window, player = shown_player()
        cases = [
            (player.open_left_file, PICTURE, True),
            (player.open_right_file, OTHER_PICTURE, True),
            (player.open_left_file, os.path.join(gtkdisplay.FOLDER, "missing.png"), False),
            (player.save_setting, os.path.join(gtkdisplay.FOLDER, "saved.xml"), True),
            (player.open_setting, os.path.join(gtkdisplay.FOLDER, "saved.xml"), True),
            (player.open_setting, os.path.join(gtkdisplay.FOLDER, "none.xml"), False),
        ]
        for method, argument, worked in cases:
            with self.subTest(method=method.__name__, argument=os.path.basename(argument)):
                self.assertEqual(method(argument), worked)
        player.play()
        player.pause()
        player.stop()
        player.set_position(0.0)
        self.assertEqual(player.get_position(), 0.0)
        window.destroy()


if __name__ == "__main__":
    unittest.main(verbosity=2)
