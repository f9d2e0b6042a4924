// The braced text form of a GUID, as registries and hosts write class identifiers.
#include <cctype>
#include <cstdio>

#include "control/runtime/Duvu.h"

namespace {

// Takes either case and returns -1 for anything else, a value no digit can have.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly `digits` hex digits; the text has been checked to be long enough.
bool ReadHex(const char*& text, int digits, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int v = HexValue(*text++);
        if (v < 0) return false;
        // Each digit pushes the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        // The longest group, 12 digits, fills 48 of the 64 bits.
        value = value << 4 | static_cast<unsigned>(v);
    }
    return true;
}

}  // namespace

extern "C" void DuvuGuidToString(const DuvuGuid* g, char text[DUVU_GUID_TEXT]) {
    if (!text) return;
    if (!g) {
        text[0] = '\0';
        return;
    }
    std::snprintf(text, DUVU_GUID_TEXT, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g->data1, g->data2, g->data3, g->data4[0], g->data4[1], g->data4[2], g->data4[3],
                  g->data4[4], g->data4[5], g->data4[6], g->data4[7]);
}

// Returns 1 on success and 0 on any failure, in which case *guid is untouched.
extern "C" int DuvuGuidFromString(const char* text, DuvuGuid* guid) {
    if (!text || !guid) return 0;
    // Looks at one character at a time and stops at the terminator, so a shorter text is never
    // read past its end.
    for (int i = 0; i < DUVU_GUID_TEXT - 1; ++i)
        if (text[i] == '\0') return 0;
    if (text[DUVU_GUID_TEXT - 1] != '\0') return 0;
    // Group lengths in hex digits, and what follows each group.
    static const struct {
        int digits;
        char after;
    } kGroups[] = {{8, '-'}, {4, '-'}, {4, '-'}, {4, '-'}, {12, '}'}};
    if (*text++ != '{') return 0;
    std::uint64_t values[5];
    for (int i = 0; i < 5; ++i) {
        if (!ReadHex(text, kGroups[i].digits, values[i])) return 0;
        if (*text++ != kGroups[i].after) return 0;
    }
    DuvuGuid g;
    g.data1 = static_cast<std::uint32_t>(values[0]);
    g.data2 = static_cast<std::uint16_t>(values[1]);
    g.data3 = static_cast<std::uint16_t>(values[2]);
    // The fourth group is two bytes, high one first: C012 gives C0, then 12.
    g.data4[0] = static_cast<std::uint8_t>(values[3] >> 8);
    g.data4[1] = static_cast<std::uint8_t>(values[3]);
    // The last group is six bytes, high one first: the shift runs from 40 down to 0.
    for (int i = 0; i < 6; ++i)
        g.data4[2 + i] = static_cast<std::uint8_t>(values[4] >> (40 - 8 * i));
    *guid = g;
    return 1;
}
