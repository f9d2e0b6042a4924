// Finds the installed font file for a face name with fontconfig. The engine's bitmap fonts are
// always fixed pitch, whatever the name asks for: Windows face names such as "Courier" and
// "System" are substituted by fontconfig, and "System" then becomes a proportional face.
#pragma once

#include <string>

namespace platform {

struct FontFile {
    std::string path;    // the font file
    int index = 0;       // face index inside the file
    std::string family;  // the family fontconfig chose
};

// The installed fixed-pitch font that matches face best (after fontconfig's substitutions);
// only when no fixed-pitch font is installed at all, the best match of any pitch. Returns false
// when fontconfig finds no font file at all.
bool MatchFixedPitchFont(const char* face, FontFile& font);

// The Unicode code point that a single-byte character code stands for: 128-159 as Windows-1252,
// everything else as Latin-1. Codes that Windows-1252 leaves unassigned give 0.
unsigned AnsiToUnicode(unsigned char code);

}  // namespace platform
