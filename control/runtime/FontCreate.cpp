// A font object for hosts, as they hand one to a font property.
#include <new>

#include "control/runtime/Font.h"

extern "C" HRESULT DuvuCreateFont(const char* name, double points, IDispatch** font) {
    if (!font) return E_POINTER;
    *font = nullptr;
    // Written as a negated comparison so that NaN, for which the comparison is false, is refused
    // together with zero and negative sizes; exactly kMaxPoints is still accepted.
    if (!(points > 0.0) || points > duvu::kMaxPoints) return E_INVALIDARG;
    duvu::FontDescription description;
    description.name = name ? name : "";
    description.points = points;
    *font = new (std::nothrow) duvu::FontObject(description);
    return *font ? S_OK : E_OUTOFMEMORY;
}

// By the time the text is parsed *font is already null, so text that does not parse leaves the
// caller with no stale pointer.
extern "C" HRESULT DuvuCreateFontFromText(const char* text, IDispatch** font) {
    if (!font) return E_POINTER;
    *font = nullptr;
    if (!text) return E_POINTER;
    duvu::FontDescription description;
    if (!duvu::ParseFontText(text, {}, description)) return DISP_E_TYPEMISMATCH;
    *font = new (std::nothrow) duvu::FontObject(description);
    return *font ? S_OK : E_OUTOFMEMORY;
}
