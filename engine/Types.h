// The engine's enumerations. They are stored as 32-bit integers and not validated: front ends
// and file readers pass only the listed values, and only those have defined drawing. The
// numbers are the control's, its setting files' and its options files': they never change.
#pragma once

#include <cstdint>

#include "engine/MethodRows.h"

// The formats and the methods are made from their rows (MethodRows.h).
enum class EnumFormat : std::int32_t { DUOVUE_FORMAT_ROWS(DUOVUE_ROW_ENUMERATOR) };

enum class EnumStereoType : std::int32_t { DUOVUE_STEREO_METHOD_ROWS(DUOVUE_ROW_ENUMERATOR) };

enum class EnumPlayControl : std::int32_t {
    Hide = 0,
    Auto = 1,
    Show = 2,
};

// The number a member is stored as, for the setters and the tables of values.
constexpr std::int32_t ToInt(EnumFormat format) {
    return static_cast<std::int32_t>(format);
}
constexpr std::int32_t ToInt(EnumStereoType type) {
    return static_cast<std::int32_t>(type);
}
constexpr std::int32_t ToInt(EnumPlayControl mode) {
    return static_cast<std::int32_t>(mode);
}

// A stored value compares with a member as the number the member stands for (either way round,
// and with != too).
constexpr bool operator==(std::int32_t value, EnumFormat format) {
    return value == ToInt(format);
}
constexpr bool operator==(std::int32_t value, EnumStereoType type) {
    return value == ToInt(type);
}
constexpr bool operator==(std::int32_t value, EnumPlayControl mode) {
    return value == ToInt(mode);
}

constexpr int kFormatCount = 0 DUOVUE_FORMAT_ROWS(DUOVUE_ROW_ONE);
constexpr int kStereoTypeCount = 0 DUOVUE_STEREO_METHOD_ROWS(DUOVUE_ROW_ONE);
constexpr int kPlayControlCount = 3;

// A colour as three floats from 0.0 to 1.0.
struct Color {
    float r, g, b;
    bool operator==(const Color&) const = default;
};

// Fixed buffer sizes shared by every part of the system.
// File names: the system's own path limit, terminating zero included. A longer name is
// refused where it comes in rather than cut, since a cut name may name another file.
constexpr int kMaxPath = 4096;
constexpr int kMaxFaceName = 256;   // statistics font face
constexpr int kMaxTextLine = 1024;  // one formatted text line
