// What a GL context offers for composing both eyes in one pass, read from its version string,
// its extension list and its number of texture units. Free of GL so that every kind of
// context can be checked without having one.
#pragma once

struct OnePassSupport {
    bool tinted = false;     // two units, and combiners that interpolate by a constant colour
    bool patterned = false;  // three units, and combiners that read the other units' textures
    bool program = false;    // fragment shaders (GL 2.0)
};

// `version` as GL_VERSION gives it ("major.minor[.release] [vendor text]"), `extensions` as
// GL_EXTENSIONS (names parted by spaces); either may be null.
OnePassSupport OnePassSupportOf(const char* version, const char* extensions, int textureUnits);
