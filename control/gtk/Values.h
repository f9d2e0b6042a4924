// How the control's values become GObject values and back: the names (the type library's
// CamelCase as kebab-case property names, signal names and enumeration nicks), one row for
// each interface type of the type library, and the enumerations as GEnum types.
#pragma once

#include <glib-object.h>

#include <string>

#include "control/runtime/Duvu.h"

namespace duovuegtk {

// "LeftFile" -> "left-file"; "PanX" -> "pan-x"; "Sharp3D" -> "sharp3d".
std::string KebabName(const char* name);
// "HorizontallyCombined" -> "HORIZONTALLY_COMBINED".
std::string UpperSnakeName(const char* name);

// "E_INVALIDARG (0x80070057)", for messages.
std::string StatusText(HRESULT hr);

// A GObject view of one interface type.
struct ValueKind {
    std::uint16_t vt;
    const char* typeName;  // only this alias or type of the interface type; null for any
    GType (*gtype)(const DuvuMemberDesc& member);
    // `initial`, of the GType, becomes the default.
    GParamSpec* (*spec)(const char* name, GParamFlags flags, const DuvuMemberDesc& member,
                        const GValue& initial);
    // `out` is empty on entry; whoever gets it clears it.
    HRESULT (*toVariant)(const GValue& in, VARIANT& out);
    // `out` is initialised to the GType.
    HRESULT (*fromVariant)(const VARIANT& in, GValue& out);
};

// The row for a property, or null for an interface type the widget cannot show.
const ValueKind* KindOf(const DuvuMemberDesc& member);

// The GEnum of the type library's enumeration `typeName` ("EnumFormat" is DuovueFormat),
// registered on first use; G_TYPE_INVALID when the library has no such enumeration.
GType EnumType(const char* typeName);

// Calls a member of a dispatch object by id, with `args` in declared order (the call passes
// them last first). A put carries its value as the named argument automation requires.
HRESULT CallMember(IDispatch* object, DISPID id, std::uint16_t flags, VARIANT* args, unsigned count,
                   VARIANT* result);

}  // namespace duovuegtk
