// Text for the bitmap-font lists, whose character codes are those of Windows-1252: file
// names are UTF-8 on this system, and their bytes drawn one glyph each would show a
// multi-byte character as two or three wrong ones.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The UTF-8 text in the lists' codes: each character the set holds becomes its code, every
// other character (and every byte that is not valid UTF-8, and every control character)
// becomes '?'. ASCII text comes back unchanged.
std::string ToFontCharacters(const char* utf8);
// The same into a caller's buffer, without allocating (the panel is drawn every frame): at
// most size - 1 codes and a terminating zero. Never longer than the UTF-8 text.
void ToFontCharacters(const char* utf8, char* out, std::size_t size);

}  // namespace platform
