// The control's methods as the widget's: one thin function each, as introspection wants a real
// function for every method, all of them one call by the method's name.
#include "control/gtk/PlayerCall.h"

namespace {

using duovuegtk::CallByName;

// The variant returned owns its string, so the caller has to clear it, as FileMethod does. A null
// text becomes an empty string, so the control gets a VT_BSTR either way.
VARIANT Text(const gchar* text) {
    VARIANT v;
    DuvuVariantInit(&v);
    v.vt = VT_BSTR;
    v.u.strVal = DuvuStrDup(text ? text : "");
    return v;
}

// The methods that take a file name and answer whether it worked.
gboolean FileMethod(DuovuePlayer* self, const char* name, const gchar* fileName, GError** error) {
    VARIANT file = Text(fileName), result;
    // Initialised before the call because CallByName can fail before the control has filled it,
    // and it is cleared below in either case.
    DuvuVariantInit(&result);
    const bool called = CallByName(self, name, &file, 1, &result, error);
    // FALSE has two meanings: with `error` set the call itself failed, with `error` unset the
    // control answered something other than a true VT_BOOL.
    const gboolean worked = called && result.vt == VT_BOOL && result.u.boolVal != VARIANT_FALSE;
    DuvuVariantClear(&file);
    DuvuVariantClear(&result);
    return worked;
}

// These methods return nothing, so `error` is the only sign of failure; a caller that passes null
// for it won't learn of one.
void Plain(DuovuePlayer* self, const char* name, GError** error) {
    CallByName(self, name, nullptr, 0, nullptr, error);
}

}  // namespace

gboolean duovue_player_open_left_file(DuovuePlayer* self, const gchar* file_name, GError** error) {
    return FileMethod(self, "OpenLeftFile", file_name, error);
}
gboolean duovue_player_open_right_file(DuovuePlayer* self, const gchar* file_name, GError** error) {
    return FileMethod(self, "OpenRightFile", file_name, error);
}
gboolean duovue_player_open_setting(DuovuePlayer* self, const gchar* file_name, GError** error) {
    return FileMethod(self, "OpenSetting", file_name, error);
}
gboolean duovue_player_save_setting(DuovuePlayer* self, const gchar* file_name, GError** error) {
    return FileMethod(self, "SaveSetting", file_name, error);
}
void duovue_player_play(DuovuePlayer* self, GError** error) {
    Plain(self, "Play", error);
}
void duovue_player_pause(DuovuePlayer* self, GError** error) {
    Plain(self, "Pause", error);
}
void duovue_player_stop(DuovuePlayer* self, GError** error) {
    Plain(self, "Stop", error);
}
void duovue_player_about_box(DuovuePlayer* self, GError** error) {
    Plain(self, "AboutBox", error);
}
void duovue_player_set_position(DuovuePlayer* self, gfloat position, GError** error) {
    VARIANT at;
    DuvuVariantInit(&at);
    at.vt = VT_R4;
    at.u.fltVal = position;
    // A VT_R4 holds nothing to free, so `at` needs no clearing.
    CallByName(self, "SetPosition", &at, 1, nullptr, error);
}
gfloat duovue_player_get_position(DuovuePlayer* self, GError** error) {
    VARIANT result;
    DuvuVariantInit(&result);
    // A failed call also gives 0, so only `error` tells it from a real position of 0.
    if (!CallByName(self, "GetPosition", nullptr, 0, &result, error)) return 0.0f;
    // The answer is not converted: a VT_I4 of 3 would read as 0, with `error` unset.
    const gfloat position = result.vt == VT_R4 ? result.u.fltVal : 0.0f;
    DuvuVariantClear(&result);
    return position;
}
