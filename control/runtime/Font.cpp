/*
 * Presents a font description to automation hosts as dispatch properties, and builds descriptions
 * from two other sources: another object's dispatch interface and a "Face,points" text. One member
 * table serves name lookup, property calls and the list of properties asked of another font
 * object. In Invoke, reads go to GetValue, while writes go through PutValue onto a copy that
 * replaces the stored font only if accepted, after which the listener runs. ReadFontDescription
 * uses PutValue too, so another object's values meet the same range checks as a host's write.
 */
#include "control/runtime/Font.h"

#include <charconv>
#include <cmath>
#include <new>

#include "control/runtime/Dispatch.h"

namespace duvu {

namespace {

// A row added here also needs a case in GetValue and PutValue, which otherwise answer
// DISP_E_MEMBERNOTFOUND for it. ReadFontDescription walks the rows as well and coerces each answer
// to the row's type, so that type must match the union field PutValue reads.
const DuvuMemberDesc kFontMembers[] = {
    {kFontName, "Name", DUVU_MEMBER_PROPERTY, VT_BSTR, nullptr, 0, 0, nullptr, 0},
    {kFontSize, "Size", DUVU_MEMBER_PROPERTY, VT_R8, nullptr, 0, 0, nullptr, 0},
    {kFontBold, "Bold", DUVU_MEMBER_PROPERTY, VT_BOOL, nullptr, 0, 0, nullptr, 0},
    {kFontItalic, "Italic", DUVU_MEMBER_PROPERTY, VT_BOOL, nullptr, 0, 0, nullptr, 0},
    {kFontUnderline, "Underline", DUVU_MEMBER_PROPERTY, VT_BOOL, nullptr, 0, 0, nullptr, 0},
    {kFontStrikethrough, "Strikethrough", DUVU_MEMBER_PROPERTY, VT_BOOL, nullptr, 0, 0, nullptr, 0},
    {kFontWeight, "Weight", DUVU_MEMBER_PROPERTY, VT_I2, nullptr, 0, 0, nullptr, 0},
    {kFontCharset, "Charset", DUVU_MEMBER_PROPERTY, VT_I2, nullptr, 0, 0, nullptr, 0},
};

const DuvuTypeDesc kFontType = {"Font",
                                DUVU_TKIND_DISPATCH,
                                IID_IFontDisp,
                                "Font",
                                0,
                                sizeof kFontMembers / sizeof kFontMembers[0],
                                kFontMembers};

HRESULT GetValue(const FontDescription& f, DISPID id, VARIANT& out) {
    switch (id) {
        case kFontName:
            out.vt = VT_BSTR;
            out.u.strVal = DuvuStrDup(f.name.c_str());
            return out.u.strVal ? S_OK : E_OUTOFMEMORY;
        case kFontSize:
            out.vt = VT_R8;
            out.u.dblVal = f.points;
            return S_OK;
        case kFontBold:
            out.vt = VT_BOOL;
            // Bold has no field of its own; it is derived from the weight. A weight of 600 reads
            // as not bold, 700 and 900 as bold.
            out.u.boolVal = f.weight >= 700 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case kFontItalic:
        case kFontUnderline:
        case kFontStrikethrough: {
            bool on = id == kFontItalic      ? f.italic
                      : id == kFontUnderline ? f.underline
                                             : f.strikethrough;
            out.vt = VT_BOOL;
            out.u.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        case kFontWeight:
            out.vt = VT_I2;
            out.u.iVal = static_cast<std::int16_t>(f.weight);
            return S_OK;
        case kFontCharset:
            out.vt = VT_I2;
            out.u.iVal = static_cast<std::int16_t>(f.charset);
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

// `value` has been coerced to the member's type.
HRESULT PutValue(FontDescription& f, DISPID id, const VARIANT& value) {
    // Each case checks its value before it writes, so a refused value leaves `f` as it was.
    switch (id) {
        case kFontName:
            // A null string stands for an empty name; assigning a null pointer to a std::string
            // would be undefined.
            f.name = value.u.strVal ? value.u.strVal : "";
            return S_OK;
        case kFontSize:
            // Written as a negated comparison so that NaN, which compares false with everything,
            // is refused along with zero and negative sizes.
            if (!(value.u.dblVal > 0.0) || value.u.dblVal > kMaxPoints) return E_INVALIDARG;
            f.points = value.u.dblVal;
            return S_OK;
        case kFontBold:
            // Setting Bold overwrites the exact weight: a font of weight 900 set to bold becomes
            // 700, and one of 300 set to not bold becomes 400.
            f.weight = value.u.boolVal ? 700 : 400;
            return S_OK;
        case kFontItalic:
            f.italic = value.u.boolVal != 0;
            return S_OK;
        case kFontUnderline:
            f.underline = value.u.boolVal != 0;
            return S_OK;
        case kFontStrikethrough:
            f.strikethrough = value.u.boolVal != 0;
            return S_OK;
        case kFontWeight:
            if (value.u.iVal < 0 || value.u.iVal > 1000) return E_INVALIDARG;
            f.weight = value.u.iVal;
            return S_OK;
        case kFontCharset:
            if (value.u.iVal < 0 || value.u.iVal > 255) return E_INVALIDARG;
            f.charset = value.u.iVal;
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace

const DuvuTypeDesc& FontObject::Type() {
    return kFontType;
}

HRESULT FontObject::QueryInterface(const DuvuGuid* iid, void** out) {
    DUVU_OWNER_THREAD_ONLY();
    // The class has two bases, so the cast picks the IDispatch part, the pointer a caller of
    // either interface must receive.
    return QuerySingle(static_cast<IDispatch*>(this), iid, out, {&IID_IDispatch, &IID_IFontDisp});
}

HRESULT FontObject::GetTypeInfoCount(unsigned* count) {
    DUVU_OWNER_THREAD_ONLY();
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT FontObject::GetTypeInfo(unsigned, LCID, ITypeInfo** info) {
    DUVU_OWNER_THREAD_ONLY();
    if (!info) return E_POINTER;
    *info = nullptr;
    // GetTypeInfoCount reports zero, so no index can be valid.
    return DISP_E_BADINDEX;
}

HRESULT FontObject::GetIDsOfNames(const DuvuGuid*, const char* const* names, unsigned count, LCID,
                                  DISPID* ids) {
    DUVU_OWNER_THREAD_ONLY();
    return IdsOfNames(kFontType, names, count, ids);
}

HRESULT FontObject::Invoke(DISPID id, const DuvuGuid*, LCID, std::uint16_t flags,
                           DISPPARAMS* params, VARIANT* result, void*, unsigned* argError) {
    DUVU_OWNER_THREAD_ONLY();
    return InvokeMember(kFontType, id, flags, params, result, argError,
                        [this](const DuvuMemberDesc& member, Access access, VARIANT* args,
                               VARIANT* out) -> HRESULT {
                            if (access == Access::Get) return GetValue(font_, member.id, *out);
                            // The change is tried on a copy, so a refused value leaves the font
                            // untouched and the listener silent.
                            FontDescription changed = font_;
                            HRESULT hr = PutValue(changed, member.id, args[0]);
                            if (FAILED(hr)) return hr;
                            font_ = changed;
                            // Called after the font is stored, so a listener that reads
                            // Description() sees the new value. It runs for every accepted write,
                            // even one that changes nothing.
                            if (changed_) changed_();
                            return S_OK;
                        });
}

HRESULT ReadFontDescription(IDispatch* font, const FontDescription& base, FontDescription& out) {
    if (!font) return E_POINTER;
    // Gathered in a local, so `out` is written once at the end and may be the same object as
    // `base`.
    FontDescription read = base;
    for (const DuvuMemberDesc& member : kFontMembers) {
        if (member.id == kFontBold) continue;  // the weight says it more precisely
        const char* name = member.name;
        DISPID id = DISPID_UNKNOWN;
        // The object is asked by name because it may number its properties differently; the id it
        // returns is used only to call it, and PutValue gets the table's own id. A name it doesn't
        // know is skipped, so an object that answers none still yields S_OK and a copy of `base`.
        if (FAILED(font->GetIDsOfNames(nullptr, &name, 1, 0x409, &id))) continue;
        VARIANT value, coerced;
        DuvuVariantInit(&value);
        DuvuVariantInit(&coerced);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        HRESULT hr =
            font->Invoke(id, nullptr, 0x409, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        if (SUCCEEDED(hr) && SUCCEEDED(DuvuVariantChangeType(&coerced, &value, member.vt)))
            PutValue(read, member.id, coerced);  // a refused value keeps the base's
        // Both variants are cleared whether or not the read worked, which is why they are
        // initialised before the call.
        DuvuVariantClear(&value);
        DuvuVariantClear(&coerced);
    }
    out = read;
    return S_OK;
}

bool ParseFontText(const std::string& text, const FontDescription& base, FontDescription& out) {
    // The last comma splits the text, so a face may itself contain commas: "Foo, Bar,12" gives the
    // face "Foo, Bar" and 12 points.
    const std::size_t comma = text.rfind(',');
    if (comma == std::string::npos) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t faceBegin = 0, faceEnd = comma;
    while (faceBegin < faceEnd && blank(text[faceBegin])) ++faceBegin;
    while (faceEnd > faceBegin && blank(text[faceEnd - 1])) --faceEnd;
    const char* first = text.data() + comma + 1;
    const char* last = text.data() + text.size();
    while (first < last && blank(*first)) ++first;
    while (last > first && blank(last[-1])) --last;
    double points = 0.0;
    // from_chars, not strtod: a host in a locale that writes "9,5" must not read "9.5" as 9.
    const auto [end, error] = std::from_chars(first, last, points);
    // Requiring the number to end at `last` refuses trailing text such as "12pt". from_chars also
    // accepts "nan" and "inf", which the two range tests turn away. `out` is not touched until all
    // of this has passed.
    if (faceBegin == faceEnd || error != std::errc() || end != last || !(points > 0.0) ||
        points > kMaxPoints)
        return false;
    out = base;
    out.name = text.substr(faceBegin, faceEnd - faceBegin);
    out.points = points;
    return true;
}

int PixelHeightFromPoints(double points) {
    if (!(points > 0.0)) return 0;
    // A point is 1/72 inch, so 12 points give 16 pixels and 9.5 give 12.67, rounded to 13. Capping
    // first keeps the result within an int even for infinity; the largest is 13333. A tiny
    // positive size such as 0.3 still rounds to 0.
    return static_cast<int>(std::lround(std::min(points, kMaxPoints) * 96.0 / 72.0));
}

}  // namespace duvu
