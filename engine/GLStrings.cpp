/*
 * Plain text tests on what a GL context reports about itself; the functions share no state, and
 * each answers false for a null string.
 */
#include "engine/GLStrings.h"

#include <cstdio>
#include <cstring>

bool GLVersionAtLeast(const char* version, int wantMajor, int wantMinor) {
    int major = 0, minor = 0;
    // Both numbers must be read, so "4" alone or text before the digits gives false.
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

bool GLExtensionListed(const char* extensions, const char* name) {
    if (extensions == nullptr || name == nullptr || name[0] == '\0') return false;
    const std::size_t length = std::strlen(name);
    // A hit inside a longer name is passed over and the search resumes one character on, so a
    // later whole entry is still found.
    for (const char* at = std::strstr(extensions, name); at != nullptr;
         at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

bool GLRendererIsSoftware(const char* renderer) {
    if (renderer == nullptr) return false;
    constexpr const char* kSoftware[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
    for (const char* name : kSoftware)
        if (std::strstr(renderer, name) != nullptr) return true;
    return false;
}
