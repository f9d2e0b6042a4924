// The keyword tables of the XML files: each maps the exact text of an element to the value of
// one of the engine's enumerations. Texts are compared case-sensitively.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace files {

struct Keyword {
    const char* text;
    std::int32_t value;
};

// True and the value when the text is one of the table's keywords.
inline bool FindKeywordValue(std::span<const Keyword> table, const std::string& text,
                             std::int32_t& value) {
    for (const Keyword& keyword : table) {
        if (text == keyword.text) {
            value = keyword.value;
            return true;
        }
    }
    return false;
}

// The keyword of a value, or null for a value the table does not hold.
inline const char* FindKeywordText(std::span<const Keyword> table, std::int32_t value) {
    for (const Keyword& keyword : table)
        if (keyword.value == value) return keyword.text;
    return nullptr;
}

}  // namespace files
