// Every stored or switchable setting of the engine, one row each: its name, the type of its
// value, how it is read from and written to a StereoEngine, and the key it has in each store
// that keeps it. The setting file, the options file and the statistics panel walk these rows;
// the desktop program's check marks and the control's properties and stored keys walk them too.
//
// How a front end walks it:
//
//   // every key of one store, in that store's order (a row the store does not keep is not
//   // in the list):
//   for (const SettingRow* row : SettingsIn(SettingStore::ControlStored)) {
//       const char* key = row->Key(SettingStore::ControlStored);    // "LeftFileName", ...
//       SettingValue value = row->get(engine);                      // what to save
//       ...
//       row->set(engine, loadedValue);                              // what was loaded
//   }
//
//   // one setting by its id, with the value in the type the caller works in:
//   SetSetting(engine, SettingId::Loop, !GetSettingAs<bool>(engine, SettingId::Loop));
//   bool checked = GetSettingAs<std::int32_t>(engine, SettingId::Format) == Separated;
//
// Values cross as a SettingValue in the row's type (see SettingType). A setter takes any
// number for a number, flag or enumeration row and converts it as a plain C++ conversion
// does; a value of another kind (a text for a colour) is ignored. Setting through a row does
// exactly what the engine's own setter does (a file-name row opens the source with its audio,
// as the stores do). Texts that a getter returns belong to the engine and stay valid until
// the setting changes.
//
// Everything here runs on the GUI thread, like the engine's own setters.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/Types.h"

class StereoEngine;
namespace overlay {
struct StatisticsSnapshot;
}

// In the order of the control's stored keys, which holds every setting but the transition.
// Settings added later are appended, so that every stored number stays.
enum class SettingId : std::uint8_t {
    LeftFile,
    RightFile,
    Format,
    StereoType,
    LeftColor,
    RightColor,
    Swap,
    KeepAspectRatio,
    Offset,
    PanX,
    PanY,
    Zoom,
    Statistics,
    PlayControl,
    Speed,
    ForceSync,
    Loop,
    Volume,
    PlayOnLoad,
    StatisticsFont,
    StatisticsColor,
    BaseColor,
    Transition,
    AnaglyphMethod,
    ScreenAligned,
};
constexpr int kSettingCount = 25;

// What a row's value is, and so which alternative of SettingValue its getter gives.
enum class SettingType : std::uint8_t {
    FileName,     // const char*, "none" for an empty slot
    Enumeration,  // std::int32_t, one of the row's keywords (or any value: stored unchecked)
    Flag,         // bool
    Float,        // float
    Double,       // double
    Integer,      // std::int32_t
    Colour,       // Color
    Font,         // FontSetting
};

struct FontSetting {
    const char* face;
    int height;
    bool operator==(const FontSetting&) const = default;
};

using SettingValue =
    std::variant<bool, std::int32_t, float, double, Color, const char*, FontSetting>;

// The stores that keep settings, each with its own spelling of the keys.
enum class SettingStore : std::uint8_t {
    SettingFile,      // elements of a setting file (.duv)
    Options,          // elements of the desktop program's options file
    ControlStored,    // the control's stored properties
    ControlProperty,  // the control's automation properties
};
constexpr int kSettingStoreCount = 4;

// A setting's key in one store: null where the store does not keep the setting. The position
// orders the keys of a store (for the control's properties it is the dispatch id).
struct SettingKey {
    const char* name = nullptr;
    std::uint8_t position = 0;
};

// An enumeration value as the XML files write it.
struct SettingKeyword {
    const char* text;
    std::int32_t value;
};

struct SettingRow {
    SettingId id;
    const char* name;  // the engine's name of the setting, as in its Get and Set operations
    SettingType type;
    // The value a new engine starts with (for a file name, the empty slot's).
    SettingValue initial;
    SettingValue (*get)(const StereoEngine& engine);
    void (*set)(StereoEngine& engine, const SettingValue& value);
    SettingKey keys[kSettingStoreCount];
    // The XML files' keywords of an enumeration row; empty for other rows.
    std::span<const SettingKeyword> keywords;
    // Puts the value where the statistics panel shows it; null for a setting it does not show.
    void (*showInPanel)(overlay::StatisticsSnapshot& snapshot, const SettingValue& value);
    // A setting added after the stores were first written: the options file writes it only
    // where it differs from its default, so that a file of the older settings stays byte for
    // byte what it was (older readers pass over the element either way), and the control reads
    // an older control's stream, which ends before it. Such rows come after all the others in
    // every store.
    bool addedLater = false;

    constexpr const char* Key(SettingStore store) const {
        return keys[static_cast<int>(store)].name;
    }
    // The keyword of a value, or null for a value outside the row's keywords.
    const char* KeywordOf(std::int32_t value) const;
    // True and the value when the text is one of the row's keywords (compared exactly).
    bool ValueOf(std::string_view text, std::int32_t& value) const;
};

// Every row, in the order of SettingId (SettingRows.h has them at compile time).
std::span<const SettingRow> SettingRows();
const SettingRow& FindSetting(SettingId id);
// The rows a store keeps, in the store's order.
std::span<const SettingRow* const> SettingsIn(SettingStore store);
// The row a store keeps under the key (compared exactly), or null.
const SettingRow* FindSettingByKey(SettingStore store, std::string_view key);

// A value as T: numbers, flags and enumerations convert among themselves; anything else gives
// T's empty value unless it already holds a T.
template <typename T>
constexpr T SettingAs(const SettingValue& value) {
    if constexpr (std::is_arithmetic_v<T>) {
        return std::visit(
            [](const auto& held) -> T {
                using H = std::decay_t<decltype(held)>;
                if constexpr (std::is_arithmetic_v<H>)
                    return static_cast<T>(held);
                else
                    return T{};
            },
            value);
    } else {
        const T* held = std::get_if<T>(&value);
        return held != nullptr ? *held : T{};
    }
}

SettingValue GetSetting(const StereoEngine& engine, SettingId id);
void SetSetting(StereoEngine& engine, SettingId id, const SettingValue& value);
template <typename T>
T GetSettingAs(const StereoEngine& engine, SettingId id) {
    return SettingAs<T>(GetSetting(engine, id));
}

// Fills the engine-wide settings of the statistics panel's snapshot.
void ShowSettingsInPanel(const StereoEngine& engine, overlay::StatisticsSnapshot& snapshot);
