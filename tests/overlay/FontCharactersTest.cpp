// UTF-8 names into the bitmap fonts' character set.
#include <gtest/gtest.h>

#include <string>

#include "platform/FontCharacters.h"

namespace {

struct CharacterCase {
    const char* what;
    std::string utf8, shown;
};

TEST(FontCharacters, Utf8BecomesTheListsCodesOrAQuestionMark) {
    const CharacterCase cases[] = {
        {"ASCII", "clip_01.avi", "clip_01.avi"},
        {"Latin-1", "M\xc3\xb6tley \xc3\xa9t\xc3\xa9.png", "M\xf6tley \xe9t\xe9.png"},
        {"Windows-1252 extras", "\xe2\x82\xac \xc5\x93 \xe2\x80\x9c", "\x80 \x9c \x93"},
        {"outside the set", "\xe6\x97\xa5\xe6\x9c\xac.png", "??.png"},
        {"four-byte character", "a\xf0\x9f\x98\x80z", "a?z"},
        {"y with diaeresis has no list", "\xc3\xbf", "?"},
        {"stray continuation bytes", "\x80\xbf", "??"},
        {"cut short", "ab\xc3", "ab?"},
        {"overlong form", "\xc0\xaf", "??"},
        {"surrogate", "\xed\xa0\x80", "???"},
        {"beyond Unicode", "\xf4\x90\x80\x80", "????"},
        {"control characters",
         "a\x01\x1f\x7f"
         "b",
         "a???b"},
        {"C1 controls", "\xc2\x80\xc2\x9f", "??"},
        {"empty", "", ""},
    };
    for (const CharacterCase& c : cases)
        EXPECT_EQ(platform::ToFontCharacters(c.utf8.c_str()), c.shown) << c.what;
    EXPECT_EQ(platform::ToFontCharacters(nullptr), "");
}

TEST(FontCharacters, AFixedBufferTakesWhatFitsAndIsAlwaysTerminated) {
    // Filled with x so that a terminator found later must have been written by the call.
    char out[4] = {'x', 'x', 'x', 'x'};
    // The size limits converted bytes: five input bytes become two codes, "a" takes the third
    // place and the terminator the fourth. The literal is split because \xac would otherwise
    // absorb the letters abc as hex digits.
    platform::ToFontCharacters(
        "\xc3\xb6\xe2\x82\xac"
        "abc",
        out, sizeof out);
    EXPECT_EQ(std::string(out),
              "\xf6\x80"
              "a");
    platform::ToFontCharacters("abc", out, 1);
    EXPECT_EQ(out[0], '\0');
}

}  // namespace
