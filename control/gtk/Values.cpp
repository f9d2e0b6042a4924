/*
 * Translates between automation variants and GObject values through a table of conversions. KindOf
 * picks a row from a member's declared type; that row's functions give the GType, build the
 * property's spec from an initial value and convert in both directions. The GType comes first,
 * since the spec and the conversion from a variant work on a GValue already initialised to it.
 * Enumerations become GEnum types on first request, with names built by the CamelCase splitter,
 * and stay cached under a lock. Fonts take the longest route: they are objects, so reading one
 * back goes through CallMember.
 */
#include "control/gtk/Values.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include "control/gtk/ControlClass.h"

namespace duovuegtk {

namespace {

// The interface's floats cover the whole range: the control itself says what it takes.
constexpr float kFloatLimit = 3.4e38f;

// A capital starts a word after a lower-case letter, or when it ends a run of capitals and a
// lower-case letter follows: "HTMLFile" splits before the F, while "PlayURL" splits only before
// the U. Reading name[i + 1] stays in bounds because at the last letter it is the terminating
// zero, which is not lower case.
bool WordStartsAt(const char* name, std::size_t i) {
    if (i == 0 || !std::isupper(static_cast<unsigned char>(name[i]))) return false;
    const unsigned char before = name[i - 1], after = name[i + 1];
    return std::islower(before) || (std::isupper(before) && std::islower(after));
}

// `letter` is called on an unsigned char value, because the C case functions are undefined for
// negative arguments other than EOF.
std::string Words(const char* name, char separator, int (*letter)(int)) {
    std::string out;
    for (std::size_t i = 0; name[i]; ++i) {
        // A digit stays with the word before it, and so does a capital right after a digit
        // ("Sharp3D").
        if (WordStartsAt(name, i)) out += separator;
        out += static_cast<char>(letter(static_cast<unsigned char>(name[i])));
    }
    return out;
}

struct StatusName {
    const char* name;
    std::uint32_t value;
};
// The list header is expanded inside the array below, so this macro must be defined before that
// include; #name turns the identifier into the text that StatusText prints.
#define DUVU_STATUS(name, value) {#name, value},
constexpr StatusName kStatusNames[] = {
#include "platform/StatusCodes.h"
};
#undef DUVU_STATUS

// Starting from an initialised variant lets a caller clear it on every path, even when nothing was
// stored in it.
VARIANT Empty() {
    VARIANT v;
    DuvuVariantInit(&v);
    return v;
}

// ---- one pair of conversions for each interface type ----------------------------------

GType StringType(const DuvuMemberDesc&) {
    return G_TYPE_STRING;
}
GParamSpec* StringSpec(const char* name, GParamFlags flags, const DuvuMemberDesc& member,
                       const GValue& initial) {
    return g_param_spec_string(name, member.name, member.name, g_value_get_string(&initial), flags);
}
// A GValue string may be null; it goes to the control as an empty string, so a null result can
// only mean that the allocation failed.
HRESULT StringToVariant(const GValue& in, VARIANT& out) {
    const char* text = g_value_get_string(&in);
    out.vt = VT_BSTR;
    out.u.strVal = DuvuStrDup(text ? text : "");
    return out.u.strVal ? S_OK : E_OUTOFMEMORY;
}
// Only an exact VT_BSTR is taken, without coercion. A null BSTR is an empty string by automation's
// convention, and becomes "".
HRESULT StringFromVariant(const VARIANT& in, GValue& out) {
    if (in.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    g_value_set_string(&out, in.u.strVal ? in.u.strVal : "");
    return S_OK;
}

GType BoolType(const DuvuMemberDesc&) {
    return G_TYPE_BOOLEAN;
}
GParamSpec* BoolSpec(const char* name, GParamFlags flags, const DuvuMemberDesc& member,
                     const GValue& initial) {
    return g_param_spec_boolean(name, member.name, member.name, g_value_get_boolean(&initial),
                                flags);
}
// Automation's true is -1 and GLib's TRUE is 1, so the value is mapped, not copied; on the way
// back anything but VARIANT_FALSE counts as true.
HRESULT BoolToVariant(const GValue& in, VARIANT& out) {
    out.vt = VT_BOOL;
    out.u.boolVal = g_value_get_boolean(&in) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT BoolFromVariant(const VARIANT& in, GValue& out) {
    if (in.vt != VT_BOOL) return DISP_E_TYPEMISMATCH;
    g_value_set_boolean(&out, in.u.boolVal != VARIANT_FALSE);
    return S_OK;
}

GType IntType(const DuvuMemberDesc&) {
    return G_TYPE_INT;
}
// The spec allows the whole int range, so GObject clamps nothing and a narrower limit is left to
// the control.
GParamSpec* IntSpec(const char* name, GParamFlags flags, const DuvuMemberDesc& member,
                    const GValue& initial) {
    return g_param_spec_int(name, member.name, member.name, G_MININT, G_MAXINT,
                            g_value_get_int(&initial), flags);
}
HRESULT IntToVariant(const GValue& in, VARIANT& out) {
    out.vt = VT_I4;
    out.u.lVal = g_value_get_int(&in);
    return S_OK;
}
HRESULT IntFromVariant(const VARIANT& in, GValue& out) {
    if (in.vt != VT_I4) return DISP_E_TYPEMISMATCH;
    g_value_set_int(&out, in.u.lVal);
    return S_OK;
}

GType FloatType(const DuvuMemberDesc&) {
    return G_TYPE_FLOAT;
}
GParamSpec* FloatSpec(const char* name, GParamFlags flags, const DuvuMemberDesc& member,
                      const GValue& initial) {
    return g_param_spec_float(name, member.name, member.name, -kFloatLimit, kFloatLimit,
                              g_value_get_float(&initial), flags);
}
HRESULT FloatToVariant(const GValue& in, VARIANT& out) {
    out.vt = VT_R4;
    out.u.fltVal = g_value_get_float(&in);
    return S_OK;
}
HRESULT FloatFromVariant(const VARIANT& in, GValue& out) {
    if (in.vt != VT_R4) return DISP_E_TYPEMISMATCH;
    g_value_set_float(&out, in.u.fltVal);
    return S_OK;
}

// A colour is the interface's OLE_COLOR, system colour indices included.
GType ColorType(const DuvuMemberDesc&) {
    return G_TYPE_UINT;
}
GParamSpec* ColorSpec(const char* name, GParamFlags flags, const DuvuMemberDesc& member,
                      const GValue& initial) {
    return g_param_spec_uint(name, member.name, member.name, 0, G_MAXUINT32,
                             g_value_get_uint(&initial), flags);
}
HRESULT ColorToVariant(const GValue& in, VARIANT& out) {
    out.vt = VT_UI4;
    out.u.ulVal = g_value_get_uint(&in);
    return S_OK;
}
HRESULT ColorFromVariant(const VARIANT& in, GValue& out) {
    if (in.vt != VT_UI4) return DISP_E_TYPEMISMATCH;
    g_value_set_uint(&out, in.u.ulVal);
    return S_OK;
}

// A member without a type name stops here, because EnumType builds a std::string from the name and
// that must not be null.
GType EnumOf(const DuvuMemberDesc& member) {
    return member.typeName ? EnumType(member.typeName) : G_TYPE_INVALID;
}
// The enumeration is read from the type of `initial`, so no second lookup is needed. GLib refuses
// a default that is not one of the enumeration's values.
GParamSpec* EnumSpec(const char* name, GParamFlags flags, const DuvuMemberDesc& member,
                     const GValue& initial) {
    return g_param_spec_enum(name, member.name, member.name, G_VALUE_TYPE(&initial),
                             g_value_get_enum(&initial), flags);
}
// VT_DUVU_ENUM only selects the row by the member's declared type; the value itself travels as a
// VT_I4.
HRESULT EnumToVariant(const GValue& in, VARIANT& out) {
    out.vt = VT_I4;
    out.u.lVal = g_value_get_enum(&in);
    return S_OK;
}
HRESULT EnumFromVariant(const VARIANT& in, GValue& out) {
    if (in.vt != VT_I4) return DISP_E_TYPEMISMATCH;
    g_value_set_enum(&out, in.u.lVal);
    return S_OK;
}

// A font is its page text form, "Face,points", as a page would give it.
HRESULT FontMember(IDispatch* font, const char* name, VARIANT& out) {
    // The id is looked up by name on the object at hand; when the lookup fails, `out` is left as
    // it came.
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = font->GetIDsOfNames(nullptr, &name, 1, 0, &id);
    return SUCCEEDED(hr) ? CallMember(font, id, DISPATCH_PROPERTYGET, nullptr, 0, &out) : hr;
}
// The split is at the last comma, so a face name may contain commas itself. "Sans,12.5" gives face
// "Sans" and 12.5 points; "Sans", ",12", "Sans," and "Sans,12pt" are refused. Writing the test as
// !(points > 0) also turns away NaN, along with zero and negative sizes.
HRESULT FontToVariant(const GValue& in, VARIANT& out) {
    const char* text = g_value_get_string(&in);
    const char* comma = text ? std::strrchr(text, ',') : nullptr;
    if (!comma || comma == text) return DISP_E_TYPEMISMATCH;
    char* end = nullptr;
    const double points = g_ascii_strtod(comma + 1, &end);
    if (end == comma + 1 || *end != '\0' || !(points > 0)) return DISP_E_TYPEMISMATCH;
    const std::string face(text, comma);
    out.vt = VT_DISPATCH;
    return DuvuCreateFont(face.c_str(), points, &out.u.pdispVal);
}
HRESULT FontFromVariant(const VARIANT& in, GValue& out) {
    if (in.vt != VT_DISPATCH || !in.u.pdispVal) return DISP_E_TYPEMISMATCH;
    VARIANT name = Empty(), size = Empty();
    HRESULT hr = FontMember(in.u.pdispVal, "Name", name);
    if (SUCCEEDED(hr)) hr = FontMember(in.u.pdispVal, "Size", size);
    // The size is brought to a double first, whatever numeric type the font object returns, so one
    // format serves.
    if (SUCCEEDED(hr)) hr = DuvuVariantChangeType(&size, &size, VT_R8);
    if (SUCCEEDED(hr) && name.vt == VT_BSTR) {
        char points[G_ASCII_DTOSTR_BUF_SIZE];
        // The ASCII formatter writes a point as decimal sign in every locale, which
        // FontToVariant's g_ascii_strtod needs to read the text back: 8.25 becomes "8.25".
        g_ascii_formatd(points, sizeof points, "%g", size.u.dblVal);
        const std::string text = std::string(name.u.strVal ? name.u.strVal : "") + "," + points;
        g_value_set_string(&out, text.c_str());
    } else if (SUCCEEDED(hr)) {
        hr = DISP_E_TYPEMISMATCH;
    }
    // Reached on success and failure alike, so the name string is released even when reading the
    // size failed.
    DuvuVariantClear(&name);
    DuvuVariantClear(&size);
    return hr;
}

// A null type name accepts every member of that interface type. The last row is limited to "Font",
// so other dispatch objects have no conversion.
constexpr ValueKind kKinds[] = {
    {VT_BSTR, nullptr, StringType, StringSpec, StringToVariant, StringFromVariant},
    {VT_BOOL, nullptr, BoolType, BoolSpec, BoolToVariant, BoolFromVariant},
    {VT_I4, nullptr, IntType, IntSpec, IntToVariant, IntFromVariant},
    {VT_R4, nullptr, FloatType, FloatSpec, FloatToVariant, FloatFromVariant},
    {VT_DUVU_COLOR, nullptr, ColorType, ColorSpec, ColorToVariant, ColorFromVariant},
    {VT_DUVU_ENUM, nullptr, EnumOf, EnumSpec, EnumToVariant, EnumFromVariant},
    {VT_DISPATCH, "Font", StringType, StringSpec, FontToVariant, FontFromVariant},
};

// "EnumFormat" -> "Format": the GEnum's name within the namespace.
std::string EnumShortName(const char* typeName) {
    // A type called just "Enum" keeps its name, since cutting the prefix would leave nothing.
    return std::strncmp(typeName, "Enum", 4) == 0 && typeName[4] ? typeName + 4 : typeName;
}

// For "EnumStereoType" the GType is DuovueStereoType, and a constant "PanX" would get the name
// DUOVUE_STEREO_TYPE_PAN_X and the nick "pan-x".
GType RegisterEnum(const char* typeName) {
    const DuvuTypeDesc* type = FindType(typeName);
    if (!type || type->kind != DUVU_TKIND_ENUM) return G_TYPE_INVALID;
    const std::string shortName = EnumShortName(type->name);
    const std::string prefix = "DUOVUE_" + UpperSnakeName(shortName.c_str()) + "_";
    // Types live as long as the process, and so do the value tables they are made from.
    auto* values = g_new0(GEnumValue, type->memberCount + 1);
    // The table has one entry more than there are constants; it stays zeroed and is the terminator
    // GLib looks for.
    for (unsigned i = 0; i < type->memberCount; ++i) {
        const DuvuMemberDesc& constant = type->members[i];
        // In an enumeration's description, a member's id holds the constant's value.
        values[i].value = constant.id;
        values[i].value_name = g_strdup((prefix + UpperSnakeName(constant.name)).c_str());
        values[i].value_nick = g_strdup(KebabName(constant.name).c_str());
    }
    return g_enum_register_static(g_intern_string(("Duovue" + shortName).c_str()), values);
}

}  // namespace

std::string KebabName(const char* name) {
    return Words(name, '-', [](int c) { return std::tolower(c); });
}

std::string UpperSnakeName(const char* name) {
    return Words(name, '_', [](int c) { return std::toupper(c); });
}

// A code without a name in the table comes out as its eight hex digits alone; when two names share
// a value, the first listed wins.
std::string StatusText(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    for (const StatusName& status : kStatusNames)
        if (status.value == static_cast<std::uint32_t>(hr))
            return std::string(status.name) + " (" + code + ")";
    return code;
}

// The interface type must match and, where the row names a type, that name too; a member without a
// type name therefore never matches the font row.
const ValueKind* KindOf(const DuvuMemberDesc& member) {
    for (const ValueKind& kind : kKinds)
        if (kind.vt == member.vt &&
            (!kind.typeName ||
             (member.typeName && std::strcmp(kind.typeName, member.typeName) == 0)))
            return &kind;
    return nullptr;
}

GType EnumType(const char* typeName) {
    // Asked for by the class set-up and by each public type function, all on the thread
    // that makes widgets; the lock keeps two threads from registering one type twice.
    static GMutex lock;
    // Failures are cached as well: a name that gave G_TYPE_INVALID is not looked up again. The
    // lock is held during registration and a GMutex is not recursive, so RegisterEnum must not
    // call back into this function.
    static std::map<std::string, GType> types;
    g_mutex_lock(&lock);
    const std::string key = typeName;
    auto at = types.find(key);
    GType type = at != types.end() ? at->second : (types[key] = RegisterEnum(typeName));
    g_mutex_unlock(&lock);
    return type;
}

HRESULT CallMember(IDispatch* object, DISPID id, std::uint16_t flags, VARIANT* args, unsigned count,
                   VARIANT* result) {
    // Room for four arguments; a longer call is refused before the object is reached.
    VARIANT reversed[4];
    if (count > std::size(reversed)) return E_INVALIDARG;
    // Arguments a, b, c are passed as c, b, a. These are plain struct copies and are not cleared
    // here, so strings and objects in `args` remain the caller's to release.
    for (unsigned i = 0; i < count; ++i) reversed[count - 1 - i] = args[i];
    DISPID put = DISPID_PROPERTYPUT;
    // The comparison is exact: only a flags value of DISPATCH_PROPERTYPUT alone gets the named
    // argument. `put` labels the first entry of the reversed array, which is the last declared
    // argument, the new value.
    const bool isPut = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS params{count ? reversed : nullptr, isPut ? &put : nullptr, count, isPut ? 1u : 0u};
    unsigned argError = 0;
    return object->Invoke(id, nullptr, 0, flags, &params, result, nullptr, &argError);
}

}  // namespace duovuegtk
