#include "platform/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace platform {
namespace {

// fontconfig reports fixed pitch as mono or, for some bitmap fonts, as character cell. This
// must be asked of the font set's own pattern: a match result also carries the properties of
// the request, so a proportional face would report the spacing that was asked for.
bool IsFixedPitch(FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
    return spacing == FC_MONO || spacing == FC_CHARCELL;
}

bool Describe(FcPattern* font, FontFile& out) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return false;
    out.path = reinterpret_cast<const char*>(file);
    out.index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &out.index);
    FcChar8* family = nullptr;
    out.family.clear();
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
        out.family = reinterpret_cast<const char*>(family);
    return true;
}

// Walks the installed fonts from the best match for family down and takes the first fixed-pitch
// one (only the very best when firstOnly); without any, the best match of all.
bool BestFixedPitch(const char* family, bool askForFixedPitch, bool firstOnly, FontFile& out) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    if (family != nullptr && family[0] != '\0')
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (askForFixedPitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (sorted == nullptr) return false;
    bool found = false;
    const int candidates = firstOnly ? std::min(sorted->nfont, 1) : sorted->nfont;
    for (int i = 0; i < candidates && !found; ++i)
        found = IsFixedPitch(sorted->fonts[i]) && Describe(sorted->fonts[i], out);
    for (int i = 0; i < sorted->nfont && !found && !firstOnly; ++i)
        found = Describe(sorted->fonts[i], out);
    FcFontSetDestroy(sorted);
    return found;
}

}  // namespace

bool MatchFixedPitchFont(const char* face, FontFile& out) {
    if (!FcInit()) return false;
    // The plain match keeps fontconfig's own substitute when that is fixed pitch ("Courier" is
    // usually Liberation Mono, made to its measure); asking for fixed pitch from the start
    // would let the substitution rules put the default monospace face first.
    return BestFixedPitch(face, false, true, out) || BestFixedPitch(face, true, false, out);
}

unsigned AnsiToUnicode(unsigned char code) {
    // Windows-1252 in 128-159; 0 marks the five codes it leaves unassigned.
    static constexpr unsigned short windows1252[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (code >= 128 && code < 160) return windows1252[code - 128];
    return code;
}

}  // namespace platform
