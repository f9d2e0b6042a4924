#define GL_GLEXT_PROTOTYPES
#include "engine/EyeProgramGL.h"

#include <GL/glext.h>

namespace {

// gl_FragCoord is the pixel's centre in window coordinates from the lower left, as the stencil
// pattern counts: half of it has the fraction 0.25 on even pixels and 0.75 on odd ones, which
// twice less a half is the pixel's parity, 0 or 1. `toOdd` moves the coordinates from the even
// pixels' eye to the odd pixels' eye, `axis` weighs the parities counted: one of them for rows
// or columns, the difference of both for the checkerboard, whose size is their sum's parity.
// `phase` moves the pattern by a pixel where the window sits at an odd place on the screen.
// No step, no mod: a software renderer runs every instruction for every pixel.
constexpr const char* kShader =
    "#version 110\n"
    "uniform sampler2D eyes;\n"
    "uniform vec2 toOdd;\n"
    "uniform vec2 axis;\n"
    "uniform vec2 phase;\n"
    "void main() {\n"
    "    vec2 parity = fract((gl_FragCoord.xy + phase) * 0.5) * 2.0 - 0.5;\n"
    "    float odd = abs(dot(parity, axis));\n"
    "    gl_FragColor = texture2D(eyes, gl_TexCoord[0].st + odd * toOdd);\n"
    "}\n";

}  // namespace

GLuint LinkFragmentProgram(const char* source) {
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // The program keeps what it needs of the shader.
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (compiled != GL_TRUE || linked != GL_TRUE) {
        glDeleteProgram(program);
        // A refused shader may leave an error behind that no later check may take for its own.
        while (glGetError() != GL_NO_ERROR) {
        }
        return 0;
    }
    return program;
}

EyeProgram MakeEyeProgram() {
    const GLuint program = LinkFragmentProgram(kShader);
    if (program == 0) return {};
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "eyes"), 0);
    glUseProgram(0);
    return {program, glGetUniformLocation(program, "toOdd"), glGetUniformLocation(program, "axis"),
            glGetUniformLocation(program, "phase")};
}

void DeleteEyeProgram(EyeProgram& program) {
    if (program.program != 0) glDeleteProgram(program.program);
    program = {};
}

EyeProgramPass::EyeProgramPass(const EyeProgram& program, const TextureRect& even,
                               const TextureRect& odd, StencilPattern pattern, PatternPhase phase) {
    glUseProgram(program.program);
    glUniform2f(program.toOdd, odd.s0 - even.s0, odd.t0 - even.t0);
    const bool columns = pattern != StencilPattern::Rows, rows = pattern != StencilPattern::Columns;
    glUniform2f(program.axis, columns ? 1.0f : 0.0f, rows ? (columns ? -1.0f : 1.0f) : 0.0f);
    glUniform2f(program.phase, float(phase.x), float(phase.y));
}

EyeProgramPass::~EyeProgramPass() {
    glUseProgram(0);
}
