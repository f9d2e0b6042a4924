// What a GL context offers for the engine's source textures, read once when the engine meets
// its context.
#pragma once

struct TextureSupport {
    // Textures of any size (GL 2.0, or GL_ARB_texture_non_power_of_two); otherwise only
    // powers of two.
    bool anySize = false;
    // Smaller levels made from a texture's own texels (glGenerateMipmap: GL 3.0, or
    // GL_ARB_framebuffer_object); otherwise a minified picture is read linearly.
    bool levels = false;
};

// `version` and `extensions` as GL_VERSION and GL_EXTENSIONS give them; either may be null.
TextureSupport TextureSupportOf(const char* version, const char* extensions);
