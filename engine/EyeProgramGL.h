// Interleaved eyes from one texture in one pass with a single texture read a pixel: a fragment
// shader (GL 2.0) moves the even pixels' eye's texture coordinates onto the other eye's in
// every other row, column or square of the window. Combiners would read both eyes at every
// pixel and keep one. GUI thread, with the engine's context current.
#pragma once

#include <GL/gl.h>

#include "engine/EyeTextureRects.h"
#include "engine/PresentationMethods.h"

// The program and where its per-quad values go, looked up once when it is made.
struct EyeProgram {
    GLuint program = 0;  // 0 when the context refuses it
    GLint toOdd = -1, axis = -1, phase = -1;
};

// A program of the one fragment shader `source`, linked in the current context; 0 when the
// context refuses it, with no GL error left behind.
GLuint LinkFragmentProgram(const char* source);

// The program, made in the current context.
EyeProgram MakeEyeProgram();
// Deletes it and leaves `program` empty.
void DeleteEyeProgram(EyeProgram& program);

// The program for the scope of one quad, drawn by the caller with the even pixels' eye's
// texture bound to unit 0 and that eye's coordinates; afterwards fixed-function fragments
// again.
class EyeProgramPass {
  public:
    // `even` is the rect of the eye that the pattern's even rows, columns or squares show; the
    // odd ones show the rect `odd`, of the same size in the same texture.
    // The pattern is moved by `phase` as the stencil's is.
    EyeProgramPass(const EyeProgram& program, const TextureRect& even, const TextureRect& odd,
                   StencilPattern pattern, PatternPhase phase);
    ~EyeProgramPass();
    EyeProgramPass(const EyeProgramPass&) = delete;
    EyeProgramPass& operator=(const EyeProgramPass&) = delete;
};
