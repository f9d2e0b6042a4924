/*
 * Links the mixing shader and lends it out by scope. MakeDuboisProgram looks the uniform locations
 * up once; a pass then puts the program in use and sets its samplers and matrices, and its
 * destructor returns to fixed-function drawing. The caller draws its quad while the pass lives.
 */
#define GL_GLEXT_PROTOTYPES
#include "engine/DuboisProgramGL.h"

#include <GL/glext.h>

#include "engine/EyeProgramGL.h"

namespace {

// gl_Color carries the fade's alpha, as the colour masks' quads do.
constexpr const char* kShader =
    "#version 110\n"
    "uniform sampler2D leftEye;\n"
    "uniform sampler2D rightEye;\n"
    "uniform mat3 left;\n"
    "uniform mat3 right;\n"
    "void main() {\n"
    "    vec4 l = texture2D(leftEye, gl_TexCoord[0].st);\n"
    "    vec4 r = texture2D(rightEye, gl_TexCoord[1].st);\n"
    "    vec3 c = clamp(left * l.rgb + right * r.rgb, 0.0, 1.0);\n"
    "    gl_FragColor = vec4(c, min(l.a + r.a, 1.0) * gl_Color.a);\n"
    "}\n";

// GLSL takes a matrix column by column; the table holds it row by row.
void LoadMatrix(GLint location, const ColourMatrix* matrix) {
    // Stays all zero for a null matrix, so that eye adds no colour to the shader's sum. Otherwise
    // the table's [0][2] lands in columns[6], the top of the third column.
    GLfloat columns[9] = {};
    if (matrix != nullptr)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                columns[column * 3 + row] = (*matrix)[row][column];
    glUniformMatrix3fv(location, 1, GL_FALSE, columns);
}

}  // namespace

DuboisProgram MakeDuboisProgram() {
    const GLuint program = LinkFragmentProgram(kShader);
    if (program == 0) return {};
    return {program, glGetUniformLocation(program, "left"), glGetUniformLocation(program, "right"),
            glGetUniformLocation(program, "leftEye"), glGetUniformLocation(program, "rightEye")};
}

void DeleteDuboisProgram(DuboisProgram& program) {
    if (program.program != 0) glDeleteProgram(program.program);
    // Back to program 0, so a second call deletes nothing.
    program = {};
}

DuboisProgramPass::DuboisProgramPass(const DuboisProgram& program, const DuboisPair& pair) {
    glUseProgram(program.program);
    glUniform1i(program.leftEye, 0);
    glUniform1i(program.rightEye, 1);
    LoadMatrix(program.left, &pair.left);
    LoadMatrix(program.right, &pair.right);
}

DuboisProgramPass::DuboisProgramPass(const DuboisProgram& program, const DuboisPair& pair,
                                     unsigned eye) {
    glUseProgram(program.program);
    glUniform1i(program.leftEye, 0);
    // Both samplers read unit 0, so this pass needs no texture on unit 1. The zero matrix drops
    // the second sample's colour, but its alpha still counts in the sum.
    glUniform1i(program.rightEye, 0);
    LoadMatrix(program.left, eye == 0 ? &pair.left : &pair.right);
    LoadMatrix(program.right, nullptr);
}

DuboisProgramPass::~DuboisProgramPass() {
    glUseProgram(0);
}
