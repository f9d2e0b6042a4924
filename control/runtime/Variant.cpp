// Variants and automation's coercions between them. Numbers are read and written in the
// invariant locale whatever the process's locale, as hosts pass them in page parameters.
#include <strings.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "control/runtime/Duvu.h"

namespace {

// Must stay in step with NumericValue: a type accepted here but not handled there would silently
// read as 0. A double holds every value of these types exactly.
bool IsNumeric(std::uint16_t vt) {
    switch (vt) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BOOL:
        case VT_UI1:
        case VT_UI4:
        case VT_INT:
            return true;
        default:
            return false;
    }
}

double NumericValue(const VARIANT& v) {
    switch (v.vt) {
        case VT_I2:
            return v.u.iVal;
        case VT_I4:
        case VT_INT:
            return v.u.lVal;
        case VT_R4:
            return v.u.fltVal;
        case VT_R8:
            return v.u.dblVal;
        case VT_BOOL:
            // Automation's true is -1, so True becomes -1 as VT_I4 and overflows as VT_UI1, which
            // has no negative values.
            return v.u.boolVal ? -1.0 : 0.0;
        case VT_UI1:
            return v.u.bVal;
        case VT_UI4:
            return v.u.ulVal;
        default:
            return 0.0;
    }
}

std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    std::size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// Accepts a number with blanks around it and nothing else: " 1.5 " gives 1.5, while "12abc" and
// empty text are type mismatches.
HRESULT ParseNumber(const char* text, double& value) {
    std::string s = Trimmed(text);
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    const char* first = s.data();
    // from_chars does not take a leading plus sign, so it is skipped here.
    if (*first == '+') ++first;
    auto [end, error] = std::from_chars(first, s.data() + s.size(), value);
    if (error == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (error != std::errc() || end != s.data() + s.size()) return DISP_E_TYPEMISMATCH;
    // from_chars also reads words such as "inf" and "nan", which are not numbers to automation.
    if (!std::isfinite(value)) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

// Automation rounds to the nearest integer, halves to even.
template <class T>
HRESULT ToInteger(double d, T& out) {
    // NaN compares false with both limits, so it would pass the range test below and reach a cast
    // with no defined result.
    if (std::isnan(d)) return DISP_E_OVERFLOW;
    // Rounding comes before the range test. In the default rounding mode 2.5 gives 2 and 3.5 gives
    // 4; for VT_I2, 32767.4 fits as 32767 but 32767.5 becomes 32768 and overflows.
    double r = std::nearbyint(d);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(r);
    return S_OK;
}

// sourceVt matters only when the target is text. The out variant must come in zeroed: its type is
// set before the conversion succeeds, and the caller clears it on failure, which would otherwise
// free or release a stray pointer.
HRESULT FromNumber(double d, std::uint16_t sourceVt, std::uint16_t vt, VARIANT& out) {
    out.vt = vt;
    switch (vt) {
        case VT_I2:
            return ToInteger(d, out.u.iVal);
        case VT_I4:
        case VT_INT:
            return ToInteger(d, out.u.lVal);
        case VT_UI1:
            return ToInteger(d, out.u.bVal);
        case VT_UI4:
            return ToInteger(d, out.u.ulVal);
        case VT_R4:
            // Tested before the cast, so 1e39 or an infinity is an overflow.
            if (std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
            out.u.fltVal = static_cast<float>(d);
            return S_OK;
        case VT_R8:
            out.u.dblVal = d;
            return S_OK;
        case VT_BOOL:
            out.u.boolVal = d != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case VT_BSTR: {
            char text[64];
            // The source type picks the text: a Boolean gives a word, and integers print without a
            // decimal point. A VT_R4 is narrowed back to float first, so 0.1 prints as "0.1" and
            // not as the longer digits of its double value.
            if (sourceVt == VT_BOOL)
                std::snprintf(text, sizeof text, "%s", d != 0.0 ? "True" : "False");
            else if (sourceVt == VT_R4 || sourceVt == VT_R8) {
                // The shortest text that reads back as the same value.
                auto r = sourceVt == VT_R4
                             ? std::to_chars(text, text + sizeof text - 1, static_cast<float>(d))
                             : std::to_chars(text, text + sizeof text - 1, d);
                *r.ptr = '\0';
            } else
                std::snprintf(text, sizeof text, "%.0f", d);
            out.u.strVal = DuvuStrDup(text);
            return out.u.strVal ? S_OK : E_OUTOFMEMORY;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

HRESULT FromText(const char* text, std::uint16_t vt, VARIANT& out) {
    if (vt == VT_BSTR) {
        out.vt = VT_BSTR;
        out.u.strVal = DuvuStrDup(text ? text : "");
        return out.u.strVal ? S_OK : E_OUTOFMEMORY;
    }
    if (vt == VT_BOOL) {
        // The two words are tried first, then the text is read as a number: " TRUE " and "2" both
        // give true, "0" gives false and "yes" is a type mismatch.
        std::string s = Trimmed(text);
        if (strcasecmp(s.c_str(), "true") == 0 || strcasecmp(s.c_str(), "false") == 0) {
            out.vt = VT_BOOL;
            out.u.boolVal = strcasecmp(s.c_str(), "true") == 0 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }
    double d = 0.0;
    HRESULT hr = ParseNumber(text, d);
    if (FAILED(hr)) return hr;
    // Text reaches integers through a double and is rounded the same way, so "2.5" becomes 2 as
    // VT_I4 and "70000" overflows VT_I2.
    return FromNumber(d, VT_R8, vt, out);
}

}  // namespace

// The copy comes from malloc and is freed with free, as DuvuVariantClear does.
extern "C" char* DuvuStrDup(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Releases nothing, so it is for variants that own nothing yet.
extern "C" void DuvuVariantInit(VARIANT* v) {
    if (v) std::memset(v, 0, sizeof *v);
}

extern "C" HRESULT DuvuVariantClear(VARIANT* v) {
    if (!v) return E_POINTER;
    switch (v->vt) {
        case VT_BSTR:
            std::free(v->u.strVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (v->u.punkVal) v->u.punkVal->Release();
            break;
        default:
            break;
    }
    // Leaves the variant empty, so clearing it again does no harm.
    std::memset(v, 0, sizeof *v);
    return S_OK;
}

extern "C" HRESULT DuvuVariantCopy(VARIANT* dest, const VARIANT* source) {
    if (!dest || !source) return E_POINTER;
    // The bitwise copy is given its own string or reference before dest is touched, so running out
    // of memory leaves dest unchanged.
    VARIANT copy = *source;
    if (copy.vt == VT_BSTR) {
        // A null string is copied as an empty one, which also lets a null result mean only that
        // memory ran out.
        copy.u.strVal = DuvuStrDup(source->u.strVal ? source->u.strVal : "");
        if (!copy.u.strVal) return E_OUTOFMEMORY;
    } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.u.punkVal) {
        copy.u.punkVal->AddRef();
    }
    if (dest != source) DuvuVariantClear(dest);
    *dest = copy;
    return S_OK;
}

// The result is built in a local variant and dest is replaced at the end, so dest may be the same
// variant as source and keeps its value on failure. As dest is cleared, it must be initialised
// beforehand.
extern "C" HRESULT DuvuVariantChangeType(VARIANT* dest, const VARIANT* source, std::uint16_t vt) {
    if (!dest || !source) return E_POINTER;
    VARIANT out;
    DuvuVariantInit(&out);
    HRESULT hr = S_OK;
    // Comes first, so that an equal type is simply copied, even one the branches below do not
    // know.
    if (source->vt == vt) {
        hr = DuvuVariantCopy(&out, source);
    } else if (vt == VT_EMPTY) {
        hr = S_OK;
    } else if (source->vt == VT_EMPTY) {
        // An empty source counts as "", 0 or False, depending on the target.
        if (vt == VT_BSTR)
            hr = FromText("", vt, out);
        else if (IsNumeric(vt))
            hr = FromNumber(0.0, VT_I4, vt, out);
        else
            hr = DISP_E_TYPEMISMATCH;
    } else if (IsNumeric(source->vt)) {
        hr = FromNumber(NumericValue(*source), source->vt, vt, out);
    } else if (source->vt == VT_BSTR) {
        hr = FromText(source->u.strVal, vt, out);
    } else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) &&
               (vt == VT_DISPATCH || vt == VT_UNKNOWN)) {
        IUnknown* object = source->u.punkVal;
        void* asked = nullptr;
        // A null object skips the query and becomes a null pointer of the wanted type.
        if (object)
            hr = object->QueryInterface(vt == VT_DISPATCH ? &IID_IDispatch : &IID_IUnknown, &asked);
        // The reference gained from QueryInterface passes to out, so there is no further AddRef.
        if (SUCCEEDED(hr)) {
            out.vt = vt;
            out.u.punkVal = static_cast<IUnknown*>(asked);
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
    } else if (source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN || source->vt == VT_ERROR) {
        hr = DISP_E_TYPEMISMATCH;
    } else {
        // Left for source types that no branch above knows, as opposed to known ones that do not
        // convert.
        hr = DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) {
        DuvuVariantClear(&out);
        return hr;
    }
    DuvuVariantClear(dest);
    *dest = out;
    return S_OK;
}
