/*
 * Turns a context's version, extensions and unit count into the one-pass kinds it can run,
 * accepting either a new enough version or the matching extension for the combiners.
 */
#include "engine/OnePassSupport.h"

#include "engine/GLStrings.h"

OnePassSupport OnePassSupportOf(const char* version, const char* extensions, int textureUnits) {
    // The combiners came with GL 1.3, reading another unit's texture with GL 1.4.
    const bool combine = GLVersionAtLeast(version, 1, 3) ||
                         GLExtensionListed(extensions, "GL_ARB_texture_env_combine");
    const bool crossbar = GLVersionAtLeast(version, 1, 4) ||
                          GLExtensionListed(extensions, "GL_ARB_texture_env_crossbar");
    OnePassSupport support;
    support.tinted = combine && textureUnits >= 2;
    // GL 1.3 with three units but no crossbar extension gets tinted only.
    support.patterned = combine && crossbar && textureUnits >= 3;
    support.program = GLVersionAtLeast(version, 2, 0);
    return support;
}
