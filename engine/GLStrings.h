// Reading what a GL context offers from its version string and its extension list. Free of GL
// so that any kind of context can be checked without having one.
#pragma once

// `version` as GL_VERSION gives it ("major.minor[.release] [vendor text]"); false for null or
// anything unreadable.
bool GLVersionAtLeast(const char* version, int major, int minor);

// `name` is a whole entry of `extensions` (names parted by spaces, as GL_EXTENSIONS gives
// them): GL_ARB_texture_float must not pass for a longer name that begins with it.
bool GLExtensionListed(const char* extensions, const char* name);

// `renderer` as GL_RENDERER gives it names one of Mesa's rasterisers that run on the
// processor: every texel read is then paid for on it.
bool GLRendererIsSoftware(const char* renderer);
