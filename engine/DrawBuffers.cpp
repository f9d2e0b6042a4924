/*
 * Picks the right eye's back buffer by querying the current context.
 */
#include "engine/DrawBuffers.h"

GLenum RightBackBuffer() {
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    return stereo ? GL_BACK_RIGHT : GL_BACK_LEFT;
}
