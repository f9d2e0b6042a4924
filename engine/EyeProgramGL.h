// Interleaved eyes from one texture in one pass with a single texture read a pixel: a fragment
// shader (GL 2.0) moves the even pixels' eye's texture coordinates onto the other eye's in
// every other row or column of the window. Combiners would read both eyes at every
// pixel and keep one. GUI thread, with the engine's context current.
#pragma once

#include <GL/gl.h>

#include "engine/EyeTextureRects.h"

// The program, made in the current context; 0 when the context refuses it.
GLuint MakeEyeProgram();
void DeleteEyeProgram(GLuint program);

// The program for the scope of one quad, drawn by the caller with the even pixels' eye's
// texture bound to unit 0 and that eye's coordinates; afterwards fixed-function fragments
// again.
class EyeProgramPass {
  public:
    // `even` is the rect of the eye that even rows (byRows) or columns show; the odd ones show
    // the rect `odd`, of the same size in the same texture.
    EyeProgramPass(GLuint program, const TextureRect& even, const TextureRect& odd, bool byRows);
    ~EyeProgramPass();
    EyeProgramPass(const EyeProgramPass&) = delete;
    EyeProgramPass& operator=(const EyeProgramPass&) = delete;
};
