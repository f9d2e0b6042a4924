// The format and method rows (MethodRows.h) as typed tables, indexed by the value: what the
// setting files, the statistics panel, the control's type library and the commands say about
// each one. Free of GL; the drawing of a method is its plan (PresentationMethods.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/Types.h"

template <typename Enumeration>
struct ValueRow {
    Enumeration value;
    const char* name;       // the enumerator, as the control's type library names it
    const char* keyword;    // as the setting files write it
    const char* panelLine;  // the statistics panel's whole line
    unsigned command;       // the command that chooses the value
    const char* menuLabel;
    const char* prompt;  // status-bar prompt, line feed, tooltip
};

using FormatRow = ValueRow<EnumFormat>;
using StereoMethodRow = ValueRow<EnumStereoType>;

#define DUOVUE_FORMAT_ROW(...) DUOVUE_TYPED_ROW_OF(EnumFormat, __VA_ARGS__)
#define DUOVUE_METHOD_ROW(...) DUOVUE_TYPED_ROW_OF(EnumStereoType, __VA_ARGS__)
#define DUOVUE_TYPED_ROW_OF(Enumeration, name, number, keyword, panel, command, label, prompt) \
    {Enumeration::name, #name, keyword, panel, command, label, prompt},

inline constexpr FormatRow kFormatRows[] = {DUOVUE_FORMAT_ROWS(DUOVUE_FORMAT_ROW)};
inline constexpr StereoMethodRow kMethodRows[] = {DUOVUE_STEREO_METHOD_ROWS(DUOVUE_METHOD_ROW)};

#undef DUOVUE_FORMAT_ROW
#undef DUOVUE_METHOD_ROW
#undef DUOVUE_TYPED_ROW_OF

// Row i holds value i, so a stored number indexes its row.
template <typename Row, std::size_t N>
constexpr bool RowsFollowTheirValues(const Row (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].value) != i) return false;
    return true;
}
static_assert(std::size(kFormatRows) == kFormatCount && RowsFollowTheirValues(kFormatRows));
static_assert(std::size(kMethodRows) == kStereoTypeCount && RowsFollowTheirValues(kMethodRows));

// The row of a stored value, or nullptr for a number outside the enumeration.
constexpr const FormatRow* FindFormatRow(std::int32_t format) {
    return format >= 0 && format < kFormatCount ? &kFormatRows[format] : nullptr;
}
constexpr const StereoMethodRow* FindMethodRow(std::int32_t stereoType) {
    return stereoType >= 0 && stereoType < kStereoTypeCount ? &kMethodRows[stereoType] : nullptr;
}

// The command that chooses a value.
constexpr unsigned CommandOf(EnumFormat format) {
    return kFormatRows[ToInt(format)].command;
}
constexpr unsigned CommandOf(EnumStereoType type) {
    return kMethodRows[ToInt(type)].command;
}
