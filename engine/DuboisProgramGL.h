// The least-squares anaglyph in one pass: a fragment shader (GL 2.0) reads both eyes, the left
// on unit 0 and the right on unit 1 with their own texture coordinates, and mixes them through
// the pair's two matrices (AnaglyphMatrices.h), clamped. GUI thread, with the engine's context
// current.
#pragma once

#include <GL/gl.h>

#include "engine/AnaglyphMatrices.h"

struct DuboisProgram {
    GLuint program = 0;  // 0 where the context compiles no shader
    GLint left = -1, right = -1, leftEye = -1, rightEye = -1;
};

DuboisProgram MakeDuboisProgram();
void DeleteDuboisProgram(DuboisProgram& program);

// The program in use for the scope: both eyes of the pair for the one pass, or (`eye` 0 or 1)
// one eye's matrix on unit 0's texture and coordinates, for a pass of its own that blending
// adds to the other's. Two passes clamp each eye's part on its own: where the eyes overlap
// they differ from the one pass wherever a part falls below zero.
class DuboisProgramPass {
  public:
    DuboisProgramPass(const DuboisProgram& program, const DuboisPair& pair);
    DuboisProgramPass(const DuboisProgram& program, const DuboisPair& pair, unsigned eye);
    ~DuboisProgramPass();
    DuboisProgramPass(const DuboisProgramPass&) = delete;
    DuboisProgramPass& operator=(const DuboisProgramPass&) = delete;
};
