// The settings table's rows: one per setting, with its default, its stores' keys, its
// keywords and how it is read, written and shown. Everything about a setting is in its row:
// the engine's initial values are the rows' defaults (DefaultAs), the stores and the panel walk
// the rows, and the control numbers its members from them. See SettingsTable.h for the rows'
// shape and the operations on them.
#pragma once

#include <array>
#include <iterator>
#include <string_view>

#include "engine/MethodTable.h"
#include "engine/SettingsTable.h"
#include "engine/StatisticsLines.h"
#include "engine/StereoEngine.h"

namespace settingrows {

// The format and method keywords are their rows'.
template <typename Row, std::size_t N>
constexpr std::array<SettingKeyword, N> KeywordsOf(const Row (&rows)[N]) {
    // The keywords keep the order of the rows they are copied from. A lookup returns the first
    // match, so if two rows had the same text or value, the earlier one would win.
    std::array<SettingKeyword, N> keywords{};
    for (std::size_t i = 0; i < N; ++i) keywords[i] = {rows[i].keyword, ToInt(rows[i].value)};
    return keywords;
}
// These arrays need static storage, because a settings row holds only a span over its keywords and
// not a copy. They are built from the row tables, so a format or method added there becomes a
// keyword here with no further edit.
inline constexpr auto kFormats = KeywordsOf(kFormatRows);
inline constexpr auto kStereoTypes = KeywordsOf(kMethodRows);

// Written out by hand, unlike the two lists above. The texts are compared exactly, so changing one
// makes files that hold the old spelling unreadable for this setting.
inline constexpr SettingKeyword kPlayControls[] = {
    {"hide", ToInt(EnumPlayControl::Hide)},
    {"auto", ToInt(EnumPlayControl::Auto)},
    {"show", ToInt(EnumPlayControl::Show)},
};
// Stops the build when the number of play controls and the number of keywords part ways. It
// compares counts only, so a value listed twice in place of another would still pass.
static_assert(std::size(kPlayControls) == kPlayControlCount);

// Whether a value may be handed to a row whose values are T.
template <typename T>
bool Fits(const SettingValue& value) {
    // A number fits any other number type, bool included, while a text, colour or font must match
    // exactly. Fits<bool> accepts a held 1.0, for example, but Fits<Color> refuses a held text.
    // Setters ask this first because SettingAs answers a mismatch with an empty value, which could
    // not be told from a real one.
    if constexpr (std::is_arithmetic_v<T>)
        return std::visit(
            [](const auto& held) { return std::is_arithmetic_v<std::decay_t<decltype(held)>>; },
            value);
    else
        return std::holds_alternative<T>(value);
}

// Left undefined on purpose, so that a setter of a shape the specialization does not match stops
// the build instead of being called wrongly.
template <typename Setter>
struct SetterArgument;
// Takes the argument type out of the setter's own signature, so a row names only the setter. It
// matches non-const members that return void and take exactly one argument; others need functions
// of their own, as the colours and the font have.
template <typename T>
struct SetterArgument<void (StereoEngine::*)(T)> {
    using type = T;
};

// A row read and written through one getter and one one-argument setter of the engine.
template <auto Get>
SettingValue Read(const StereoEngine& engine) {
    // The getter's return type decides which alternative the value holds, so it has to agree with
    // the SettingType given in the row.
    return SettingValue((engine.*Get)());
}
// The value is converted to what the setter takes, not to the type the row states: an integer 2
// handed to a bool setter arrives as true. Without the Fits test, a text handed to the zoom row
// would turn into 0 and be set; with it, the call changes nothing.
template <auto Set>
void Write(StereoEngine& engine, const SettingValue& value) {
    using T = typename SetterArgument<decltype(Set)>::type;
    if (Fits<T>(value)) (engine.*Set)(SettingAs<T>(value));
}

// The slot is a template argument because a row stores a plain function pointer, whose signature
// has no room for a slot number.
template <unsigned Slot>
SettingValue ReadFileName(const StereoEngine& engine) {
    return SettingValue(engine.GetFileName(Slot));
}
// Every store opens a source with its audio.
template <unsigned Slot>
void OpenFileName(StereoEngine& engine, const SettingValue& value) {
    // The test has to come first, since std::get throws on any other alternative. The text is
    // passed on as it stands, the default "none" included, so writing a file-name row calls
    // OpenSource at once and does not merely store a name.
    if (Fits<const char*>(value)) engine.OpenSource(Slot, std::get<const char*>(value), true);
}

// The engine hands a colour out through three arguments and not as a return value, so Read cannot
// serve here. Eye 0 belongs to the LeftColor row and eye 1 to RightColor.
template <unsigned Eye>
SettingValue ReadEyeColor(const StereoEngine& engine) {
    Color c{};
    engine.GetEyeColor(Eye, c.r, c.g, c.b);
    return c;
}
template <unsigned Eye>
void WriteEyeColor(StereoEngine& engine, const SettingValue& value) {
    // A colour is set whole or not at all: a value of another kind returns here, before std::get
    // could throw.
    if (!Fits<Color>(value)) return;
    const Color c = std::get<Color>(value);
    engine.SetEyeColor(Eye, c.r, c.g, c.b);
}

// For colours that belong to the whole engine: the same as ReadEyeColor, but without an eye
// number, so the getter itself can be the template argument.
template <auto Get>
SettingValue ReadColour(const StereoEngine& engine) {
    Color c{};
    (engine.*Get)(c.r, c.g, c.b);
    return c;
}
// The counterpart of ReadColour. The setter takes three components, which SetterArgument does not
// match, so Write would not compile for it.
template <auto Set>
void WriteColour(StereoEngine& engine, const SettingValue& value) {
    if (!Fits<Color>(value)) return;
    const Color c = std::get<Color>(value);
    (engine.*Set)(c.r, c.g, c.b);
}

// Joins two getters into one value. The face is held as a pointer and not as a copy of the name,
// so a caller that keeps the value past a font change must copy the text.
inline SettingValue ReadFont(const StereoEngine& engine) {
    return FontSetting{engine.GetStatisticsFontName(), engine.GetStatisticsFontHeight()};
}
inline void WriteFont(StereoEngine& engine, const SettingValue& value) {
    if (!Fits<FontSetting>(value)) return;
    const FontSetting font = std::get<FontSetting>(value);
    // Face and height go to the engine in one call. To change just one of them through the row,
    // read the value first and pass the other part back.
    engine.SetStatisticsFont(font.face, font.height);
}

// The type comes from the snapshot's member, so the value is converted to whatever the panel
// stores. There is no Fits test: a value of the wrong kind would show as the member's empty value.
// ShowSettingsInPanel passes what the same row's getter returned.
template <auto Member>
void Show(overlay::StatisticsSnapshot& snapshot, const SettingValue& value) {
    using T = std::remove_reference_t<decltype(snapshot.*Member)>;
    snapshot.*Member = SettingAs<T>(value);
}

using E = StereoEngine;
using S = overlay::StatisticsSnapshot;
// Stands for "not kept in this store". The null name is what counts; its position 0 is ignored, so
// it does not clash with a real key at position 0 such as "left".
inline constexpr SettingKey kNone{};
// Turns a literal into a const char*, the type that ReadFileName returns and OpenFileName asks
// for.
constexpr const char* Text(const char* text) {
    return text;
}

// The rows, in the order of SettingId. Columns of keys: setting file, options file, control's
// stored key, control's property; the positions are each key's place in its own store (for
// the control's properties the dispatch id, which ControlMembers.cpp checks against its own).
inline constexpr SettingRow kSettingRows[kSettingCount] = {
    {SettingId::LeftFile,
     "LeftFile",
     SettingType::FileName,
     SettingValue(Text("none")),
     ReadFileName<0>,
     OpenFileName<0>,
     {{"left", 0}, kNone, {"LeftFileName", 3}, {"LeftFile", 1}},
     {},
     nullptr},
    {SettingId::RightFile,
     "RightFile",
     SettingType::FileName,
     SettingValue(Text("none")),
     ReadFileName<1>,
     OpenFileName<1>,
     {{"right", 1}, kNone, {"RightFileName", 4}, {"RightFile", 2}},
     {},
     nullptr},
    {SettingId::Format,
     "Format",
     SettingType::Enumeration,
     SettingValue(ToInt(EnumFormat::Separated)),
     Read<&E::GetFormat>,
     Write<&E::SetFormat>,
     {{"format", 2}, kNone, {"Format", 5}, {"Format", 3}},
     kFormats,
     Show<&S::format>},
    {SettingId::StereoType,
     "StereoType",
     SettingType::Enumeration,
     SettingValue(ToInt(EnumStereoType::LeftOnly)),
     Read<&E::GetStereoType>,
     Write<&E::SetStereoType>,
     {{"stereoType", 3}, kNone, {"Type", 6}, {"StereoType", 4}},
     kStereoTypes,
     Show<&S::stereoType>},
    {SettingId::LeftColor,
     "LeftColor",
     SettingType::Colour,
     SettingValue(Color{1.0f, 0.0f, 0.0f}),
     ReadEyeColor<0>,
     WriteEyeColor<0>,
     {kNone, {"leftColor", 4}, {"LeftColor", 7}, {"LeftColor", 5}},
     {},
     nullptr},
    {SettingId::RightColor,
     "RightColor",
     SettingType::Colour,
     SettingValue(Color{0.0f, 0.0f, 1.0f}),
     ReadEyeColor<1>,
     WriteEyeColor<1>,
     {kNone, {"rightColor", 5}, {"RightColor", 8}, {"RightColor", 6}},
     {},
     nullptr},
    {SettingId::Swap,
     "Swap",
     SettingType::Flag,
     SettingValue(false),
     Read<&E::GetSwap>,
     Write<&E::SetSwap>,
     {{"swap", 4}, kNone, {"Swap", 9}, {"Swap", 7}},
     {},
     Show<&S::swap>},
    {SettingId::KeepAspectRatio,
     "KeepAspectRatio",
     SettingType::Flag,
     SettingValue(true),
     Read<&E::GetKeepAspectRatio>,
     Write<&E::SetKeepAspectRatio>,
     {kNone, {"keepAspectRatio", 13}, {"KeepAspectRatio", 10}, kNone},
     {},
     nullptr},
    {SettingId::Offset,
     "Offset",
     SettingType::Float,
     SettingValue(0.0f),
     Read<&E::GetOffset>,
     Write<&E::SetOffset>,
     {{"offset", 5}, kNone, {"Offset", 11}, {"Offset", 8}},
     {},
     Show<&S::offset>},
    {SettingId::PanX,
     "PanX",
     SettingType::Float,
     SettingValue(0.0f),
     Read<&E::GetPanX>,
     Write<&E::SetPanX>,
     {{"panX", 6}, kNone, {"PanX", 12}, {"PanX", 9}},
     {},
     Show<&S::panX>},
    {SettingId::PanY,
     "PanY",
     SettingType::Float,
     SettingValue(0.0f),
     Read<&E::GetPanY>,
     Write<&E::SetPanY>,
     {{"panY", 7}, kNone, {"PanY", 13}, {"PanY", 10}},
     {},
     Show<&S::panY>},
    {SettingId::Zoom,
     "Zoom",
     SettingType::Float,
     SettingValue(1.0f),
     Read<&E::GetZoom>,
     Write<&E::SetZoom>,
     {{"zoom", 8}, kNone, {"Zoom", 14}, {"Zoom", 11}},
     {},
     Show<&S::zoom>},
    {SettingId::Statistics,
     "Statistics",
     SettingType::Flag,
     SettingValue(false),
     Read<&E::GetStatistics>,
     Write<&E::SetStatistics>,
     {kNone, {"statistics", 6}, {"Statistics", 15}, {"Statistics", 12}},
     {},
     nullptr},
    {SettingId::PlayControl,
     "PlayControl",
     SettingType::Enumeration,
     SettingValue(ToInt(EnumPlayControl::Auto)),
     Read<&E::GetPlayControl>,
     Write<&E::SetPlayControl>,
     {kNone, {"playControl", 7}, {"PlayControl", 16}, {"PlayControl", 13}},
     kPlayControls,
     nullptr},
    {SettingId::Speed,
     "Speed",
     SettingType::Double,
     SettingValue(1.0),
     Read<&E::GetSpeed>,
     Write<&E::SetSpeed>,
     {{"speed", 9}, kNone, {"Speed", 17}, {"Speed", 14}},
     {},
     Show<&S::speed>},
    {SettingId::ForceSync,
     "ForceSync",
     SettingType::Flag,
     SettingValue(true),
     Read<&E::GetForceSync>,
     Write<&E::SetForceSync>,
     {kNone, {"forceSync", 11}, {"ForceSync", 18}, {"ForceSync", 15}},
     {},
     Show<&S::forceSync>},
    {SettingId::Loop,
     "Loop",
     SettingType::Flag,
     SettingValue(true),
     Read<&E::GetLoop>,
     Write<&E::SetLoop>,
     {kNone, {"loop", 12}, {"Loop", 19}, {"Loop", 16}},
     {},
     Show<&S::loop>},
    {SettingId::Volume,
     "Volume",
     SettingType::Integer,
     SettingValue(0),
     Read<&E::GetVolume>,
     Write<&E::SetVolume>,
     {{"volume", 10}, kNone, {"Volume", 20}, {"Volume", 17}},
     {},
     Show<&S::volume>},
    {SettingId::PlayOnLoad,
     "PlayOnLoad",
     SettingType::Flag,
     SettingValue(true),
     Read<&E::GetPlayOnLoad>,
     Write<&E::SetPlayOnLoad>,
     {kNone, {"playOnLoad", 15}, {"PlayOnLoad", 21}, {"PlayOnLoad", 24}},
     {},
     nullptr},
    {SettingId::StatisticsFont,
     "StatisticsFont",
     SettingType::Font,
     SettingValue(FontSetting{"Courier", 16}),
     ReadFont,
     WriteFont,
     {kNone, {"statisticsFont", 8}, {"StatisticsFont", 22}, {"StatisticsFont", 25}},
     {},
     nullptr},
    {SettingId::StatisticsColor,
     "StatisticsColor",
     SettingType::Colour,
     SettingValue(Color{1.0f, 1.0f, 1.0f}),
     ReadColour<&E::GetStatisticsColor>,
     WriteColour<&E::SetStatisticsColor>,
     {kNone, {"statisticsColor", 9}, {"StatisticsColor", 23}, {"StatisticsColor", 26}},
     {},
     nullptr},
    {SettingId::BaseColor,
     "BaseColor",
     SettingType::Colour,
     SettingValue(Color{0.0f, 0.0f, 0.0f}),
     ReadColour<&E::GetBaseColor>,
     WriteColour<&E::SetBaseColor>,
     {kNone, {"baseColor", 10}, {"BaseColor", 24}, {"BaseColor", 27}},
     {},
     nullptr},
    {SettingId::Transition,
     "Transition",
     SettingType::Flag,
     SettingValue(false),
     Read<&E::GetTransition>,
     Write<&E::SetTransition>,
     {kNone, {"transition", 14}, kNone, kNone},
     {},
     nullptr},
    {SettingId::AnaglyphMethod,
     "AnaglyphMethod",
     SettingType::Integer,
     SettingValue(0),
     Read<&E::GetAnaglyphMethod>,
     Write<&E::SetAnaglyphMethod>,
     {kNone, {"anaglyphMethod", 16}, {"AnaglyphMethod", 25}, {"AnaglyphMethod", 38}},
     {},
     nullptr,
     true},
    {SettingId::ScreenAligned,
     "ScreenAligned",
     SettingType::Flag,
     SettingValue(true),
     Read<&E::GetScreenAligned>,
     Write<&E::SetScreenAligned>,
     {kNone, {"screenAligned", 17}, {"ScreenAligned", 26}, {"ScreenAligned", 39}},
     {},
     nullptr,
     true},
};

// Lookups use the id as an index, so a row out of place would silently answer for another setting.
// A forgotten row is caught too: the array's last element would be zero-filled, and its id 0 would
// not equal index 24.
constexpr bool RowsFollowTheirIds() {
    for (int i = 0; i < kSettingCount; ++i)
        if (static_cast<int>(kSettingRows[i].id) != i) return false;
    return true;
}
static_assert(RowsFollowTheirIds());

// No two keys of a store share a name or a position.
constexpr bool KeysAreDistinct() {
    // Compares every pair of rows once per store. Gaps between positions are allowed: the
    // control's properties go from 17 straight to 24.
    for (int store = 0; store < kSettingStoreCount; ++store)
        for (int i = 0; i < kSettingCount; ++i)
            for (int j = i + 1; j < kSettingCount; ++j) {
                const SettingKey &a = kSettingRows[i].keys[store], &b = kSettingRows[j].keys[store];
                // Rows the store does not keep share the null name and position 0, so they must be
                // passed over before either is compared.
                if (a.name == nullptr || b.name == nullptr) continue;
                // The string_view makes this a comparison of characters; two plain pointers would
                // be compared by address. Distinct positions also give the sorted store lists a
                // single possible order.
                if (a.position == b.position || std::string_view(a.name) == b.name) return false;
            }
    return true;
}
static_assert(KeysAreDistinct());

}  // namespace settingrows

using settingrows::kSettingRows;

// The compile-time counterpart of FindSetting, for use in constant expressions. The id is not
// range-checked, so it must be one of the enumerators.
constexpr const SettingRow& SettingRowOf(SettingId id) {
    return kSettingRows[static_cast<int>(id)];
}

// A setting's default: the value a new engine starts with.
constexpr const SettingValue& DefaultOf(SettingId id) {
    return SettingRowOf(id).initial;
}
// Converts by the rules of SettingAs, so the caller has to ask for a fitting type: DefaultAs<int>
// of Loop gives 1, but DefaultAs<float> of LeftColor quietly gives 0.
template <typename T>
constexpr T DefaultAs(SettingId id) {
    return SettingAs<T>(DefaultOf(id));
}
