/*
 * Creates and frees one GL texture name, asking the current context before each deletion.
 */
#include "engine/TextureId.h"

#include <GL/gl.h>

bool TextureId::Exists() const {
    return id_ != 0 && glIsTexture(id_) == GL_TRUE;
}

void TextureId::Generate() {
    Delete();
    glGenTextures(1, &id_);
}

void TextureId::Delete() {
    if (Exists()) glDeleteTextures(1, &id_);
    id_ = 0;
}
