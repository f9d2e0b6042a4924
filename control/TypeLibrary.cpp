/*
 * Builds the static tables that describe the control's type library: three enumerations, the
 * dispatch and event interfaces, and the class that ties them together. DuovueTypeLibrary gathers
 * them into one descriptor that refers to the member arrays above it, so those arrays have static
 * storage. The enumeration tables for formats and stereo methods are generated from shared row
 * lists, the others are written by hand.
 */
#include "control/TypeLibrary.h"

#include "control/DuovueCtrl.h"
#include "engine/MethodRows.h"

namespace {

// The first field carries the constant's value here, whereas kEvents puts the event's id there.
DuvuMemberDesc Constant(const char* name, std::int32_t value) {
    return {value, name, DUVU_MEMBER_CONSTANT, VT_I4, nullptr, 0, 0, nullptr, 0};
}

// Hosts address the members by these names, spelled as they have always been; the formats
// and methods are named by their rows' enumerators.
#define CONSTANT(name, number, keyword, panel, command, label, prompt) Constant(#name, number),
// Each row becomes one Constant call with its trailing comma, so a row added to the list appears
// here and in the count without further edits.
const DuvuMemberDesc kFormats[] = {DUOVUE_FORMAT_ROWS(CONSTANT)};
const DuvuMemberDesc kStereoTypes[] = {DUOVUE_STEREO_METHOD_ROWS(CONSTANT)};
#undef CONSTANT
// Listed by hand: a new EnumPlayControl enumerator stays unpublished until it is added here.
const DuvuMemberDesc kPlayControls[] = {
    Constant("Hide", ToInt(EnumPlayControl::Hide)),
    Constant("Auto", ToInt(EnumPlayControl::Auto)),
    Constant("Show", ToInt(EnumPlayControl::Show)),
};
const DuvuMemberDesc kEvents[] = {
    {kNeedsResizeId, "NeedsResize", DUVU_MEMBER_METHOD, VT_DUVU_VOID, nullptr, 0, 0, nullptr, 0},
};
const DuvuMemberDesc kClassInterfaces[] = {
    {0, "_DDuovue", DUVU_MEMBER_INTERFACE, VT_DISPATCH, nullptr, 0, 0, nullptr,
     DUVU_IMPLFLAG_DEFAULT},
    {1, "_DDuovueEvents", DUVU_MEMBER_INTERFACE, VT_DISPATCH, nullptr, 0, 0, nullptr,
     DUVU_IMPLFLAG_DEFAULT | DUVU_IMPLFLAG_SOURCE},
};

// Takes the array by reference so that N is deduced; a plain pointer would not compile instead of
// giving a wrong count.
template <std::size_t N>
constexpr unsigned Count(const DuvuMemberDesc (&)[N]) {
    return N;
}

}  // namespace

// Built on the first call and returned by reference from then on; the library's type table holds a
// copy of it.
const DuvuTypeDesc& CDuovueCtrl::EventType() {
    static const DuvuTypeDesc type = {"_DDuovueEvents",
                                      DUVU_TKIND_DISPATCH,
                                      kEventsIid,
                                      "Event interface for Duovue Control",
                                      0,
                                      Count(kEvents),
                                      kEvents};
    return type;
}

const DuvuLibDesc& DuovueTypeLibrary() {
    // Static because the descriptor below keeps a pointer to this array after the function
    // returns.
    static const DuvuTypeDesc types[] = {
        {"EnumFormat", DUVU_TKIND_ENUM, kEnumFormatGuid, nullptr, 0, Count(kFormats), kFormats},
        {"EnumStereoType", DUVU_TKIND_ENUM, kEnumStereoTypeGuid, nullptr, 0, Count(kStereoTypes),
         kStereoTypes},
        {"EnumPlayControl", DUVU_TKIND_ENUM, kEnumPlayControlGuid, nullptr, 0, Count(kPlayControls),
         kPlayControls},
        CDuovueCtrl::DispatchType(),
        CDuovueCtrl::EventType(),
        {"Duovue", DUVU_TKIND_COCLASS, kClassId, "Duovue Control",
         DUVU_TYPEFLAG_CANCREATE | DUVU_TYPEFLAG_CONTROL, Count(kClassInterfaces),
         kClassInterfaces},
    };
    static const DuvuLibDesc lib = {"DUOVUELib",
                                    kTypeLibGuid,
                                    1,
                                    0,
                                    0x409,
                                    "Duovue ActiveX Control module",
                                    "Duovue.hlp",
                                    sizeof types / sizeof types[0],
                                    types};
    return lib;
}
