/*
 * Answers dispatch calls from a DuvuTypeDesc table, so an object supplies only a description and
 * one handler. IdsOfNames turns names into ids; InvokeMember takes such an id, finds the member
 * with FindMember, settles which access is meant and converts each argument through CoerceTo
 * before the handler runs. A call refused along the way never reaches the handler. Nothing is kept
 * between calls.
 */
#include "control/runtime/Dispatch.h"

#include <strings.h>

namespace duvu {

// The pointer returned points into the type's own table, so it is not the caller's to free; null
// means no member has the id.
const DuvuMemberDesc* FindMember(const DuvuTypeDesc& type, DISPID id) {
    for (unsigned i = 0; i < type.memberCount; ++i)
        if (type.members[i].id == id) return &type.members[i];
    return nullptr;
}

HRESULT IdsOfNames(const DuvuTypeDesc& type, const char* const* names, unsigned count,
                   DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    if (count == 0) return E_INVALIDARG;
    // An unknown name is remembered here rather than returned at once, so the remaining ids are
    // still filled in.
    HRESULT hr = S_OK;
    for (unsigned n = 0; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        // Only the first name is a member; the others name its arguments.
        const char* name = names[n];
        if (!name) {
            hr = DISP_E_UNKNOWNNAME;
            continue;
        }
        if (n == 0) {
            for (unsigned i = 0; i < type.memberCount; ++i)
                if (strcasecmp(type.members[i].name, name) == 0) ids[0] = type.members[i].id;
        } else if (ids[0] != DISPID_UNKNOWN) {
            // An argument's id is its position in declared order: for a method with parameters x
            // and y, asking for its name and then "Y" gives ids[1] = 1.
            const DuvuMemberDesc* member = FindMember(type, ids[0]);
            for (unsigned a = 0; member && a < member->paramCount; ++a)
                if (strcasecmp(member->params[a].name, name) == 0) ids[n] = static_cast<DISPID>(a);
        }
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// The described-only types mean nothing to DuvuVariantChangeType, so CoerceTo maps them here
// first.
std::uint16_t CarrierType(std::uint16_t describedVt) {
    switch (describedVt) {
        case VT_DUVU_COLOR:
            return VT_UI4;
        case VT_DUVU_ENUM:
            return VT_I4;
        default:
            return describedVt;
    }
}

HRESULT CoerceTo(std::uint16_t describedVt, const VARIANT& in, VARIANT& out) {
    // Signed input skips the range-checked conversion: -2147483633 becomes 0x8000000F, system
    // colour 15, with its bits unchanged.
    if (describedVt == VT_DUVU_COLOR && (in.vt == VT_I4 || in.vt == VT_INT)) {
        DuvuVariantClear(&out);
        out.vt = VT_UI4;
        out.u.ulVal = static_cast<std::uint32_t>(in.u.lVal);
        return S_OK;
    }
    return DuvuVariantChangeType(&out, &in, CarrierType(describedVt));
}

namespace {

// Every slot starts out empty, so the destructor can clear them all on any return, even when
// coercion stopped halfway.
struct Arguments {
    VARIANT values[kMaxArguments];
    Arguments() {
        for (VARIANT& v : values) DuvuVariantInit(&v);
    }
    ~Arguments() {
        for (VARIANT& v : values) DuvuVariantClear(&v);
    }
};

}  // namespace

HRESULT InvokeMember(const DuvuTypeDesc& type, DISPID id, std::uint16_t flags, DISPPARAMS* params,
                     VARIANT* result, unsigned* argError, const MemberHandler& handler) {
    if (!params) return E_INVALIDARG;
    if ((params->cArgs > 0 && !params->rgvarg) ||
        (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) ||
        params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;
    const DuvuMemberDesc* member = FindMember(type, id);
    if (!member || (member->kind != DUVU_MEMBER_PROPERTY && member->kind != DUVU_MEMBER_METHOD))
        return DISP_E_MEMBERNOTFOUND;

    // When a host sets both put and get flags on a property, put wins.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool get = (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
    Access access;
    unsigned expected;
    std::uint16_t argumentTypes[kMaxArguments] = {};
    if (member->kind == DUVU_MEMBER_PROPERTY) {
        if (put) {
            if (member->readOnly) return CTL_E_SETNOTSUPPORTED;
            access = Access::Put;
            expected = 1;
            argumentTypes[0] = member->vt;
            // As the platform's own dispatch: the value travels as the named argument
            // DISPID_PROPERTYPUT, and a put without it names no value to set.
            if (params->cArgs == 0) return DISP_E_BADPARAMCOUNT;
            if (params->cNamedArgs == 0) return DISP_E_PARAMNOTOPTIONAL;
            for (unsigned i = 0; i < params->cNamedArgs; ++i)
                if (params->rgdispidNamedArgs[i] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
        } else if (get) {
            access = Access::Get;
            expected = 0;
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
    } else {
        // A method is called, never read: a property get alone does not run it.
        if (put || (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
        access = Access::Call;
        expected = member->paramCount;
        // Both fixed arrays hold kMaxArguments entries, so this must come before either is filled.
        if (expected > kMaxArguments) return E_UNEXPECTED;
        for (unsigned i = 0; i < expected; ++i) argumentTypes[i] = member->params[i].vt;
    }
    if (access != Access::Put && params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
    if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
    if (access == Access::Get && !result) return E_POINTER;

    Arguments args;
    for (unsigned i = 0; i < expected; ++i) {
        // Declared argument i is the i-th from the end of rgvarg.
        unsigned given = expected - 1 - i;
        HRESULT hr = CoerceTo(argumentTypes[i], params->rgvarg[given], args.values[i]);
        if (FAILED(hr)) {
            // The index reported is the position in rgvarg, not the declared one: with three
            // arguments, a bad first one reports 2.
            if (argError) *argError = given;
            return hr == DISP_E_BADVARTYPE || hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
    }
    // The handler can write a result even when the caller wants none; this one is cleared
    // afterwards.
    VARIANT discarded;
    DuvuVariantInit(&discarded);
    VARIANT* out = result ? result : &discarded;
    // The caller's result is initialised, not cleared: whatever it held before is not freed.
    if (result) DuvuVariantInit(result);
    HRESULT hr = handler(*member, access, args.values, out);
    DuvuVariantClear(&discarded);
    return hr;
}

}  // namespace duvu
