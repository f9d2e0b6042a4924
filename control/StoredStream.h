// The stream form of the control's stored properties: the data version, the extent the
// runtime keeps, then one value per stored key in the keys' order, little-endian:
//   float: 4 bytes IEEE; long: 4 bytes signed; Boolean: 2 bytes (-1 true, 0 false; any
//   non-zero reads as true); text: 4-byte byte count and UTF-8 bytes; font: its name as text,
//   size in points as an 8-byte double, weight and character set as 2 bytes each, one byte of
//   flags (1 italic, 2 underline, 4 strike-through).
// The stream comes from the host's document and may be truncated or hostile: reading is all or
// nothing, with bounds on every count.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "control/runtime/Font.h"

enum class StoredType : std::uint8_t { Float, Text, Long, Boolean, Font };

struct StoredValue {
    StoredType type = StoredType::Long;
    float number = 0.0f;
    std::int32_t integer = 0;
    bool flag = false;
    std::string text;
    duvu::FontDescription font;
};

struct StoredStream {
    std::uint32_t version = 0;
    std::int32_t extentWidth = 0, extentHeight = 0;
    std::vector<StoredValue> values;
};

// Longer texts are refused: no stored text (a path, a face name) comes near it.
constexpr std::uint32_t kMaxStoredText = 1 << 16;

// Fills `size` bytes or fails.
using ByteSource = std::function<bool(void* buffer, std::size_t size)>;

// Reads values of the given types in order; false (and `out` untouched) for a stream that ends
// early or holds a count out of bounds. The values after the first `required` were added
// later: a stream that cannot go on just after them, where an older control's stopped, gives
// those `required` values alone (the caller tells whether the stream ended there cleanly).
bool ReadStoredStream(const ByteSource& source, std::span<const StoredType> types,
                      StoredStream& out, std::size_t required = SIZE_MAX);
std::string WriteStoredStream(const StoredStream& stream);
