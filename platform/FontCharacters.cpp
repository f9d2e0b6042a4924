#include "platform/FontCharacters.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Windows-1252 codes 0x80-0x9F by code point; 0 where the code is unassigned.
constexpr std::uint16_t kHighCodes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The lists' code for a code point, or '?' when the set does not hold it. Code 255 has no
// list, so ÿ cannot be drawn either.
char FontCode(std::uint32_t codePoint) {
    if (codePoint < 0x20 || codePoint == 0x7F) return '?';
    if (codePoint < 0x80) return static_cast<char>(codePoint);
    if (codePoint >= 0xA0 && codePoint < 0xFF) return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighCodes[i] != 0 && kHighCodes[i] == codePoint) return static_cast<char>(0x80 + i);
    return '?';
}

// Decodes one character at text[at..size); `length` receives the bytes it took (at least 1).
// Returns 0xFFFFFFFF for a byte that does not start a valid, shortest-form character.
std::uint32_t Decode(const unsigned char* text, std::size_t size, std::size_t at,
                     std::size_t& length) {
    length = 1;
    const unsigned char lead = text[at];
    if (lead < 0x80) return lead;
    int extra = 0;
    std::uint32_t value = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, least = 0x10000;
    } else {
        return 0xFFFFFFFF;
    }
    if (size - at <= std::size_t(extra)) return 0xFFFFFFFF;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80) return 0xFFFFFFFF;
        value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFFFFFF;
    length = std::size_t(extra) + 1;
    return value;
}

}  // namespace

void ToFontCharacters(const char* utf8, char* out, std::size_t size) {
    if (size == 0) return;
    std::size_t written = 0;
    if (utf8 != nullptr) {
        const auto* text = reinterpret_cast<const unsigned char*>(utf8);
        const std::size_t length = std::strlen(utf8);
        for (std::size_t at = 0, taken = 1; at < length && written + 1 < size; at += taken) {
            const std::uint32_t codePoint = Decode(text, length, at, taken);
            out[written++] = codePoint == 0xFFFFFFFF ? '?' : FontCode(codePoint);
        }
    }
    out[written] = '\0';
}

std::string ToFontCharacters(const char* utf8) {
    std::string out(utf8 ? std::strlen(utf8) + 1 : 1, '\0');
    ToFontCharacters(utf8, out.data(), out.size());
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace platform
