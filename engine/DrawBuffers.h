// Draw buffers that a window may not have.
#pragma once

#include <GL/gl.h>

// The right eye's back buffer: GL_BACK_RIGHT on a window with right buffers. A window without
// them refuses GL_BACK_RIGHT with an error and keeps the buffer it had; asking for the left one
// instead gives the same picture without leaving an error behind.
GLenum RightBackBuffer();
