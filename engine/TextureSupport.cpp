/*
 * Derives each ability from either of two sources: a core version that includes it, or the
 * extension that brings it to older contexts.
 */
#include "engine/TextureSupport.h"

#include "engine/GLStrings.h"

TextureSupport TextureSupportOf(const char* version, const char* extensions) {
    TextureSupport support;
    support.anySize = GLVersionAtLeast(version, 2, 0) ||
                      GLExtensionListed(extensions, "GL_ARB_texture_non_power_of_two");
    support.levels = GLVersionAtLeast(version, 3, 0) ||
                     GLExtensionListed(extensions, "GL_ARB_framebuffer_object");
    return support;
}
