/* Duovue.Player: the stereo player control as a GTK 3 widget, for GTK programs in C and for
 * every language that reads GObject introspection (import gi; gi.require_version("Duovue",
 * "1.0")).
 *
 * The widget hosts the control in a native window of its own. Its properties are the
 * control's dispatch properties under kebab-case names (LeftFile is "left-file", StereoType
 * "stereo-type"), made from the control's type library when the class is first used; the
 * control's enumerations are the enumeration types below, its read-only properties are
 * read-only, and its events are signals ("needs-resize"). A value the control refuses through
 * a property is logged as a warning and leaves the property as it was; duovue_player_put()
 * reports it as an error. */
#ifndef DUOVUE_PLAYER_H
#define DUOVUE_PLAYER_H

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define DUOVUE_TYPE_PLAYER (duovue_player_get_type())
G_DECLARE_FINAL_TYPE(DuovuePlayer, duovue_player, DUOVUE, PLAYER, GtkBin)

/**
 * DUOVUE_PLAYER_ERROR:
 *
 * The domain of the errors of #DuovuePlayer; an error's code is the control's status code.
 */
#define DUOVUE_PLAYER_ERROR (duovue_player_error_quark())
GQuark duovue_player_error_quark(void);

/* The control's enumerations, named as its type library names them without "Enum". */
#define DUOVUE_TYPE_FORMAT (duovue_format_get_type())
GType duovue_format_get_type(void);
#define DUOVUE_TYPE_STEREO_TYPE (duovue_stereo_type_get_type())
GType duovue_stereo_type_get_type(void);
#define DUOVUE_TYPE_PLAY_CONTROL (duovue_play_control_get_type())
GType duovue_play_control_get_type(void);

/**
 * duovue_player_new:
 *
 * Returns: (transfer floating): a new player, with the control's initial settings.
 */
GtkWidget* duovue_player_new(void);

/**
 * duovue_player_put:
 * @self: a player
 * @name: a property's kebab-case name or the control's own name for it ("zoom", "Zoom")
 * @value: the new value, of the property's type or one that converts to it
 * @error: return location for a #GError
 *
 * Sets a property as g_object_set_property() does, but reports a refused value.
 *
 * Returns: %TRUE when the control took the value; otherwise the property is as it was.
 */
gboolean duovue_player_put(DuovuePlayer* self, const gchar* name, const GValue* value,
                           GError** error);

/**
 * duovue_player_open_left_file:
 * @self: a player
 * @file_name: (type filename): the picture or movie for the left eye
 * @error: return location for a #GError
 *
 * Returns: whether the file was opened.
 */
gboolean duovue_player_open_left_file(DuovuePlayer* self, const gchar* file_name, GError** error);

/**
 * duovue_player_open_right_file:
 * @self: a player
 * @file_name: (type filename): the picture or movie for the right eye
 * @error: return location for a #GError
 *
 * Returns: whether the file was opened.
 */
gboolean duovue_player_open_right_file(DuovuePlayer* self, const gchar* file_name, GError** error);

/**
 * duovue_player_open_setting:
 * @self: a player
 * @file_name: (type filename): a settings file
 * @error: return location for a #GError
 *
 * Returns: whether the settings were read.
 */
gboolean duovue_player_open_setting(DuovuePlayer* self, const gchar* file_name, GError** error);

/**
 * duovue_player_save_setting:
 * @self: a player
 * @file_name: (type filename): a settings file
 * @error: return location for a #GError
 *
 * Returns: whether the settings were written.
 */
gboolean duovue_player_save_setting(DuovuePlayer* self, const gchar* file_name, GError** error);

/**
 * duovue_player_play:
 * @self: a player
 * @error: return location for a #GError
 */
void duovue_player_play(DuovuePlayer* self, GError** error);

/**
 * duovue_player_pause:
 * @self: a player
 * @error: return location for a #GError
 */
void duovue_player_pause(DuovuePlayer* self, GError** error);

/**
 * duovue_player_stop:
 * @self: a player
 * @error: return location for a #GError
 */
void duovue_player_stop(DuovuePlayer* self, GError** error);

/**
 * duovue_player_set_position:
 * @self: a player
 * @position: seconds from the start
 * @error: return location for a #GError
 */
void duovue_player_set_position(DuovuePlayer* self, gfloat position, GError** error);

/**
 * duovue_player_get_position:
 * @self: a player
 * @error: return location for a #GError
 *
 * Returns: seconds from the start.
 */
gfloat duovue_player_get_position(DuovuePlayer* self, GError** error);

/**
 * duovue_player_about_box:
 * @self: a player
 * @error: return location for a #GError
 */
void duovue_player_about_box(DuovuePlayer* self, GError** error);

G_END_DECLS

#endif /* DUOVUE_PLAYER_H */
