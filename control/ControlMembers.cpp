// The properties and methods of the control's dispatch interface as one table. Properties
// that are engine settings take their DISPID, name and value conversion from the engine's
// settings table; the rest are the control's own, numbered here. One check at compile time
// covers both numberings together. The table is walked for the type library,
// for name lookup and for every call.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "control/DuovueCtrl.h"
#include "control/TypeLibrary.h"
#include "control/runtime/ColorTranslate.h"
#include "control/runtime/Dispatch.h"
#include "control/runtime/Font.h"
#include "engine/SettingRows.h"

namespace {

// What follows a successful set, besides marking the control modified.
enum After : unsigned {
    // The values are bits, tested one by one after a put, so a row can ask for several at once by
    // or-ing them.
    kNothing = 0,
    // Carried by the two file settings and the format, the puts that can change what ClientWidth
    // and ClientHeight answer.
    kNeedsResize = 1,
    kRedraw = 2,
};

}  // namespace

// Ties each member's number, name and type to the code that serves it. Every function here is
// static and the table is constant, so all state lives in the control passed in, and one table
// serves every control.
struct ControlMembers {
    using Getter = HRESULT (*)(CDuovueCtrl& control, VARIANT& out);
    using Method = HRESULT (*)(CDuovueCtrl& control, VARIANT* args, VARIANT& result);

    // A row is one of three kinds. With `setting` filled, GetSetting and PutSetting do the work
    // and both function pointers stay null; otherwise exactly one of `get` and `call` is set.
    // Describe and the call handler tell the kinds apart by these fields alone, so a new row must
    // keep to one of them.
    struct Row {
        // An engine setting: name, DISPID and conversions come from the settings table (the
        // row holds its DISPID and name as that table gives them).
        std::optional<SettingId> setting;
        DISPID id;
        const char* name;
        // Zero for a setting, whose type Describe derives from the settings table instead.
        std::uint16_t vt;
        const char* typeName;  // the enumeration's or the colour alias's name
        Getter get;            // the control's own read-only properties
        Method call;           // methods
        // A combination of After bits, looked at only once a put has succeeded; read-only
        // properties and methods hold kNothing.
        unsigned after;
        unsigned paramCount;
        const DuvuParamDesc* params;
    };

    static std::span<const Row> Rows();
    static const std::vector<DuvuMemberDesc>& Descriptions();
    static const Row* Find(DISPID id);

    static HRESULT GetSetting(CDuovueCtrl& control, SettingId id, VARIANT& out);
    static HRESULT PutSetting(CDuovueCtrl& control, SettingId id, const VARIANT& value);
};

namespace {

using Row = ControlMembers::Row;

VARIANT MakeI4(std::int32_t v) {
    VARIANT r{};
    r.vt = VT_I4;
    r.u.lVal = v;
    return r;
}
VARIANT MakeR4(float v) {
    VARIANT r{};
    r.vt = VT_R4;
    r.u.fltVal = v;
    return r;
}
VARIANT MakeBool(bool v) {
    VARIANT r{};
    r.vt = VT_BOOL;
    r.u.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}
// Null text comes out as an empty string, so E_OUTOFMEMORY is left to mean that the copy failed.
// The type is set before the copy is made, so after a failure `out` is a BSTR variant holding
// null.
HRESULT MakeText(const char* text, VARIANT& out) {
    out.vt = VT_BSTR;
    out.u.strVal = DuvuStrDup(text ? text : "");
    return out.u.strVal ? S_OK : E_OUTOFMEMORY;
}
// A null BSTR counts as the empty string, so callers can hand the result on as a C string without
// a check.
const char* TextOf(const VARIANT& v) {
    return v.u.strVal ? v.u.strVal : "";
}

// Read-only properties: the natural picture size takes the format into account but not the
// stereo method.
HRESULT SourceWidth(CDuovueCtrl& c, VARIANT& out) {
    out = MakeI4(static_cast<std::int32_t>(c.Engine().GetSourceWidth(0)));
    return S_OK;
}
HRESULT SourceHeight(CDuovueCtrl& c, VARIANT& out) {
    out = MakeI4(static_cast<std::int32_t>(c.Engine().GetSourceHeight(0)));
    return S_OK;
}
HRESULT SourceDuration(CDuovueCtrl& c, VARIANT& out) {
    out = MakeR4(CDuovueCtrl::NarrowToFloat(c.Engine().GetSourceDuration(0)));
    return S_OK;
}
HRESULT ClientWidth(CDuovueCtrl& c, VARIANT& out) {
    std::uint32_t w = c.Engine().GetSourceWidth(0);
    // A horizontally combined picture holds both views side by side, so one view is half as wide:
    // a source 1920 wide answers 960. The division is whole, so 1921 gives 960 too.
    if (c.Engine().GetFormat() == EnumFormat::HorizontallyCombined) w /= 2;
    out = MakeI4(static_cast<std::int32_t>(w));
    return S_OK;
}
HRESULT ClientHeight(CDuovueCtrl& c, VARIANT& out) {
    std::uint32_t h = c.Engine().GetSourceHeight(0);
    // Here the two views are stacked, so the height is halved and the width left alone: 1080
    // answers 540.
    if (c.Engine().GetFormat() == EnumFormat::VerticallyCombined) h /= 2;
    out = MakeI4(static_cast<std::int32_t>(h));
    return S_OK;
}
HRESULT IsPlaying(CDuovueCtrl& c, VARIANT& out) {
    out = MakeBool(c.Engine().IsPlaying(0));
    return S_OK;
}
// What the engine reported last, up to this call; not stored with the other properties.
HRESULT LastError(CDuovueCtrl& c, VARIANT& out) {
    // Pending engine events have to be taken in first, since the text read on the next line would
    // otherwise lack whatever the engine reported since they were last taken.
    c.TakeEngineEvents();
    return MakeText(c.LastError().c_str(), out);
}

// The methods that take a file name and answer whether it worked.
template <bool (CDuovueCtrl::*Operation)(const char*)>
HRESULT FileMethod(CDuovueCtrl& c, VARIANT* args, VARIANT& result) {
    // The operation is a template argument, so each instance is a plain function that fits
    // Row::call. An operation that fails is still a successful call: the caller gets S_OK with
    // VARIANT_FALSE as the result. The argument is read as a BSTR without looking at its type,
    // which relies on the row declaring kFileName.
    result = MakeBool((c.*Operation)(TextOf(args[0])));
    return S_OK;
}
HRESULT Play(CDuovueCtrl& c, VARIANT*, VARIANT&) {
    c.Engine().Play();
    return S_OK;
}
HRESULT Pause(CDuovueCtrl& c, VARIANT*, VARIANT&) {
    c.Engine().Pause();
    return S_OK;
}
HRESULT Stop(CDuovueCtrl& c, VARIANT*, VARIANT&) {
    c.Engine().Stop();
    return S_OK;
}
HRESULT SetPosition(CDuovueCtrl& c, VARIANT* args, VARIANT&) {
    // Read as a float without a check of the variant's type, so the row has to declare kPosition,
    // whose one parameter is VT_R4.
    c.Engine().SetPosition(args[0].u.fltVal);
    return S_OK;
}
HRESULT GetPosition(CDuovueCtrl& c, VARIANT*, VARIANT& result) {
    result = MakeR4(CDuovueCtrl::NarrowToFloat(c.Engine().GetPosition()));
    return S_OK;
}
HRESULT AboutBox(CDuovueCtrl& c, VARIANT*, VARIANT&) {
    c.ShowAboutBox();
    return S_OK;
}

constexpr DuvuParamDesc kFileName[] = {{"fileName", VT_BSTR}};
constexpr DuvuParamDesc kPosition[] = {{"position", VT_R4}};

constexpr std::uint16_t kVoid = VT_DUVU_VOID;

// Builds a setting's row at compile time. The DISPID is the `position` of the setting's
// control-property key, so renumbering or renaming such a property is done in the settings table,
// not here.
constexpr Row Setting(SettingId id, const char* typeName, unsigned after) {
    const SettingKey& key = SettingRowOf(id).keys[static_cast<int>(SettingStore::ControlProperty)];
    return {id, key.position, key.name, 0, typeName, nullptr, nullptr, after, 0, nullptr};
}
// A filled `get` is also what makes Describe mark the member read-only.
constexpr Row Property(DISPID id, const char* name, std::uint16_t vt, ControlMembers::Getter get) {
    return {std::nullopt, id, name, vt, nullptr, get, nullptr, kNothing, 0, nullptr};
}
constexpr Row MethodRow(DISPID id, const char* name, std::uint16_t vt, ControlMembers::Method call,
                        const DuvuParamDesc* params = nullptr, unsigned count = 0) {
    return {std::nullopt, id, name, vt, nullptr, nullptr, call, kNothing, count, params};
}

// The order of the rows is free as far as DISPIDs go (37 comes after the about box), but
// Descriptions keeps the same order, and Find uses an index into one as an index into the other.
constexpr Row kRows[] = {
    Setting(SettingId::LeftFile, nullptr, kNeedsResize),
    Setting(SettingId::RightFile, nullptr, kNeedsResize),
    Setting(SettingId::Format, "EnumFormat", kNeedsResize),
    Setting(SettingId::StereoType, "EnumStereoType", kNothing),
    Setting(SettingId::LeftColor, "OLE_COLOR", kNothing),
    Setting(SettingId::RightColor, "OLE_COLOR", kNothing),
    Setting(SettingId::Swap, nullptr, kNothing),
    Setting(SettingId::Offset, nullptr, kNothing),
    Setting(SettingId::PanX, nullptr, kNothing),
    Setting(SettingId::PanY, nullptr, kNothing),
    Setting(SettingId::Zoom, nullptr, kNothing),
    Setting(SettingId::Statistics, nullptr, kNothing),
    Setting(SettingId::PlayControl, "EnumPlayControl", kNothing),
    Setting(SettingId::Speed, nullptr, kNothing),
    Setting(SettingId::ForceSync, nullptr, kNothing),
    Setting(SettingId::Loop, nullptr, kNothing),
    Setting(SettingId::Volume, nullptr, kNothing),
    Property(18, "SourceWidth", VT_I4, SourceWidth),
    Property(19, "SourceHeight", VT_I4, SourceHeight),
    Property(20, "SourceDuration", VT_R4, SourceDuration),
    Property(21, "ClientWidth", VT_I4, ClientWidth),
    Property(22, "ClientHeight", VT_I4, ClientHeight),
    Property(23, "IsPlaying", VT_BOOL, IsPlaying),
    Setting(SettingId::PlayOnLoad, nullptr, kNothing),
    Setting(SettingId::StatisticsFont, "Font", kNothing),
    Setting(SettingId::StatisticsColor, "OLE_COLOR", kNothing),
    Setting(SettingId::BaseColor, "OLE_COLOR", kRedraw),
    MethodRow(28, "OpenLeftFile", VT_BOOL, FileMethod<&CDuovueCtrl::OpenLeftFile>, kFileName, 1),
    MethodRow(29, "OpenRightFile", VT_BOOL, FileMethod<&CDuovueCtrl::OpenRightFile>, kFileName, 1),
    MethodRow(30, "OpenSetting", VT_BOOL, FileMethod<&CDuovueCtrl::OpenSetting>, kFileName, 1),
    MethodRow(31, "SaveSetting", VT_BOOL, FileMethod<&CDuovueCtrl::SaveSetting>, kFileName, 1),
    MethodRow(32, "Play", kVoid, Play),
    MethodRow(33, "Pause", kVoid, Pause),
    MethodRow(34, "Stop", kVoid, Stop),
    MethodRow(35, "SetPosition", kVoid, SetPosition, kPosition, 1),
    MethodRow(36, "GetPosition", VT_R4, GetPosition),
    MethodRow(DISPID_ABOUTBOX, "AboutBox", kVoid, AboutBox),
    Property(37, "LastError", VT_BSTR, LastError),
    Setting(SettingId::AnaglyphMethod, nullptr, kNothing),
    Setting(SettingId::ScreenAligned, nullptr, kNothing),
};

// The DISPIDs of the settings (from the settings table) and of the control's own properties
// and methods (from here) together number the members 1, 2, ... without a gap or a repeat,
// the about box keeping its standard id; and every setting the settings table gives a
// property key is a member, with a name.
constexpr bool MembersAreNumberedOnce() {
    constexpr int kCount = static_cast<int>(std::size(kRows));
    int numbered = 0;
    // With 40 rows, n runs from 1 to 39. Each number may have one holder at most, and together
    // with the one about box the holders must come to 40. A row numbered 41 by mistake would be
    // found by no n, leaving 38 + 1, and the check fails; a number used twice fails at once.
    for (int n = 1; n < kCount; ++n) {
        int holders = 0;
        for (const Row& row : kRows)
            if (row.id == n) ++holders;
        if (holders > 1) return false;
        numbered += holders;
    }
    int standard = 0;
    for (const Row& row : kRows) {
        if (row.name == nullptr) return false;
        // DISPID_ABOUTBOX is a negative standard id, so the loop above never meets it and it is
        // counted separately.
        if (row.id == DISPID_ABOUTBOX) ++standard;
    }
    if (numbered + standard != kCount || standard != 1) return false;
    for (const SettingRow& setting : kSettingRows) {
        // A setting without a control-property key is not part of the interface and needs no row.
        if (setting.Key(SettingStore::ControlProperty) == nullptr) continue;
        int members = 0;
        for (const Row& row : kRows)
            if (row.setting == setting.id) ++members;
        if (members != 1) return false;
    }
    return true;
}
static_assert(MembersAreNumberedOnce());

// The interface type of a setting, by the kind of its value.
std::uint16_t InterfaceType(SettingType type) {
    switch (type) {
        case SettingType::FileName:
            return VT_BSTR;
        case SettingType::Enumeration:
            return VT_DUVU_ENUM;
        case SettingType::Flag:
            return VT_BOOL;
        case SettingType::Float:
        case SettingType::Double:  // the speed is a float on the interface
            return VT_R4;
        case SettingType::Integer:
            return VT_I4;
        case SettingType::Colour:
            return VT_DUVU_COLOR;
        case SettingType::Font:
            return VT_DISPATCH;
    }
    // Reached only by a value outside the enumerators above. There is no default label, so a
    // compiler can warn when a new setting type is left out.
    return VT_EMPTY;
}

// Turns a row into the form the type library and the dispatcher read. Settings keep `readOnly`
// false from the zeroed description and so can be put.
DuvuMemberDesc Describe(const Row& row) {
    DuvuMemberDesc d{};
    d.id = row.id;
    d.name = row.name;
    if (row.setting) {
        d.kind = DUVU_MEMBER_PROPERTY;
        d.vt = InterfaceType(FindSetting(*row.setting).type);
    } else {
        d.kind = row.call ? DUVU_MEMBER_METHOD : DUVU_MEMBER_PROPERTY;
        d.vt = row.vt;
        d.readOnly = row.get != nullptr;
    }
    d.typeName = row.typeName;
    d.paramCount = row.paramCount;
    d.params = row.params;
    return d;
}

}  // namespace

std::span<const Row> ControlMembers::Rows() {
    return kRows;
}

// Built on the first call and never changed afterwards. DispatchType keeps the vector's data
// pointer, so adding to it later could leave that pointer dangling.
const std::vector<DuvuMemberDesc>& ControlMembers::Descriptions() {
    static const std::vector<DuvuMemberDesc> descriptions = [] {
        std::vector<DuvuMemberDesc> all;
        for (const Row& row : kRows) all.push_back(Describe(row));
        return all;
    }();
    return descriptions;
}

// A linear search that returns null for an unknown DISPID. The index carries over to kRows because
// Descriptions adds exactly one entry per row, in order.
const ControlMembers::Row* ControlMembers::Find(DISPID id) {
    const auto& descriptions = Descriptions();
    for (std::size_t i = 0; i < descriptions.size(); ++i)
        if (descriptions[i].id == id) return &kRows[i];
    return nullptr;
}

// Reads the engine's value and wraps it in the variant type that InterfaceType declares for the
// same kind of setting; a change to one switch has to be matched in the other. A colour goes out
// as the unsigned long of an OLE_COLOR.
HRESULT ControlMembers::GetSetting(CDuovueCtrl& control, SettingId id, VARIANT& out) {
    const SettingRow& row = FindSetting(id);
    const SettingValue value = row.get(control.Engine());
    switch (row.type) {
        case SettingType::FileName:
            return MakeText(SettingAs<const char*>(value), out);
        case SettingType::Enumeration:
        case SettingType::Integer:
            out = MakeI4(SettingAs<std::int32_t>(value));
            return S_OK;
        case SettingType::Flag:
            out = MakeBool(SettingAs<bool>(value));
            return S_OK;
        case SettingType::Float:
        case SettingType::Double:
            out = MakeR4(CDuovueCtrl::NarrowToFloat(SettingAs<double>(value)));
            return S_OK;
        case SettingType::Colour:
            out.vt = VT_UI4;
            out.u.ulVal = CDuovueCtrl::PackColor(SettingAs<Color>(value));
            return S_OK;
        case SettingType::Font:
            out.vt = VT_DISPATCH;
            out.u.pdispVal = &control.StatisticsFont();
            // The caller receives a reference of its own and releases it, while the control keeps
            // the one it had.
            out.u.pdispVal->AddRef();
            return S_OK;
    }
    return E_UNEXPECTED;
}

// `value` has been coerced to the interface type.
HRESULT ControlMembers::PutSetting(CDuovueCtrl& control, SettingId id, const VARIANT& value) {
    const SettingRow& row = FindSetting(id);
    StereoEngine& engine = control.Engine();
    switch (row.type) {
        case SettingType::FileName:
            // File names go through the control rather than the row's setter, with 0 for the left
            // file and 1 for the right. How the opening went is not reflected in the HRESULT.
            control.OpenFile(id == SettingId::LeftFile ? 0 : 1, TextOf(value));
            return S_OK;
        case SettingType::Enumeration:
        case SettingType::Integer:
            row.set(engine, value.u.lVal);
            return S_OK;
        case SettingType::Flag:
            // VARIANT_TRUE is -1, so the test is for non-zero rather than for 1.
            row.set(engine, value.u.boolVal != 0);
            return S_OK;
        case SettingType::Float:
            row.set(engine, value.u.fltVal);
            return S_OK;
        case SettingType::Double:
            // The interface carries a float, but the setter of a Double setting is handed a
            // double, unlike the Float case above.
            row.set(engine, static_cast<double>(value.u.fltVal));
            return S_OK;
        case SettingType::Colour: {
            std::uint32_t rgb = 0;
            // An OLE_COLOR may name a system colour instead of an RGB value, so it is resolved
            // first. On failure the engine keeps its old colour.
            HRESULT hr = duvu::TranslateColor(value.u.ulVal, rgb);
            if (FAILED(hr)) return hr;
            row.set(engine, CDuovueCtrl::UnpackColor(rgb));
            return S_OK;
        }
        case SettingType::Font: {
            if (!value.u.pdispVal) return E_INVALIDARG;
            duvu::FontDescription font;
            // The control's present font is passed in as the base for the description being read.
            // It is replaced only after the read succeeds, so a failed put leaves it as it was.
            HRESULT hr = duvu::ReadFontDescription(value.u.pdispVal,
                                                   control.StatisticsFont().Description(), font);
            if (FAILED(hr)) return hr;
            control.SetStatisticsFont(font);
            return S_OK;
        }
    }
    return E_UNEXPECTED;
}

const DuvuTypeDesc& CDuovueCtrl::DispatchType() {
    // Made once and shared by all controls. Count and data come from the same vector, which fills
    // itself on the first call.
    static const DuvuTypeDesc type = {
        "_DDuovue",
        DUVU_TKIND_DISPATCH,
        kDispatchIid,
        "Dispatch Interface for Duovue Control",
        DUVU_TYPEFLAG_HIDDEN,
        static_cast<unsigned>(ControlMembers::Descriptions().size()),
        ControlMembers::Descriptions().data(),
    };
    return type;
}

namespace {

// A font property put as text takes the page's form ("Face,points") as a stored bag's text is
// taken: the text becomes a font object of that face and size (the rest as the control's font
// has it), and the put goes on with it as with any font. S_FALSE when the call is no such put;
// text that is no font is a mismatched argument.
HRESULT FontFromText(DISPID id, std::uint16_t flags, const DISPPARAMS* params,
                     const duvu::FontDescription& base, VARIANT& font) {
    // Only a put with a single argument of exactly VT_BSTR qualifies; anything else, a font object
    // included, goes on unchanged.
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) == 0 || !params ||
        params->cArgs != 1 || !params->rgvarg || params->rgvarg[0].vt != VT_BSTR)
        return S_FALSE;
    const ControlMembers::Row* row = ControlMembers::Find(id);
    if (!row || !row->setting || FindSetting(*row->setting).type != SettingType::Font)
        return S_FALSE;
    const char* text = params->rgvarg[0].u.strVal;
    duvu::FontDescription description;
    if (!text || !duvu::ParseFontText(text, base, description)) return DISP_E_TYPEMISMATCH;
    font.vt = VT_DISPATCH;
    font.u.pdispVal = new duvu::FontObject(std::move(description));
    return S_OK;
}

}  // namespace

// FontFromText has three outcomes: a failure ends the call, S_OK swaps in the new font object, and
// S_FALSE, which FAILED does not count as a failure, lets the call through as it came.
HRESULT CDuovueCtrl::Invoke(DISPID id, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                            unsigned* argError) {
    VARIANT font;
    // Needed even when no text is converted, because the variant is cleared at the end in either
    // case.
    DuvuVariantInit(&font);
    const HRESULT text = FontFromText(id, flags, params, StatisticsFont().Description(), font);
    if (FAILED(text)) {
        // The put had exactly one argument, so the one at fault is index 0.
        if (argError) *argError = 0;
        return text;
    }
    // The parameters are copied so that the caller's own structure and its text argument stay
    // untouched; named arguments are kept and only the argument array is replaced. One variant is
    // enough, since FontFromText accepted the call only with cArgs equal to 1.
    DISPPARAMS withFont = text == S_OK ? *params : DISPPARAMS{};
    if (text == S_OK) {
        withFont.rgvarg = &font;
        params = &withFont;
    }
    const HRESULT hr = InvokeAsDeclared(id, flags, params, result, argError);
    // Gives up the reference to the temporary font object once the put is over.
    DuvuVariantClear(&font);
    return hr;
}

HRESULT CDuovueCtrl::InvokeAsDeclared(DISPID id, std::uint16_t flags, DISPPARAMS* params,
                                      VARIANT* result, unsigned* argError) {
    return duvu::InvokeMember(
        DispatchType(), id, flags, params, result, argError,
        [this](const DuvuMemberDesc& member, duvu::Access access, VARIANT* args,
               VARIANT* out) -> HRESULT {
            const ControlMembers::Row* row = ControlMembers::Find(member.id);
            if (!row) return DISP_E_MEMBERNOTFOUND;
            if (access == duvu::Access::Call) return row->call(*this, args, *out);
            if (access == duvu::Access::Get)
                return row->setting ? ControlMembers::GetSetting(*this, *row->setting, *out)
                                    : row->get(*this, *out);
            // A put reads `row->setting` without a check, so it counts on read-only properties and
            // methods having been refused before this handler runs.
            HRESULT hr = ControlMembers::PutSetting(*this, *row->setting, args[0]);
            if (FAILED(hr)) return hr;
            // Comes after the failure check, so a refused value neither marks the control modified
            // nor sends a notification.
            SetModifiedFlag();
            if (row->after & kNeedsResize) FireNeedsResize();
            // `events_` can be null, in which case the new colour is set without a redraw being
            // asked for.
            if ((row->after & kRedraw) && events_) events_->Redraw();
            return S_OK;
        });
}
