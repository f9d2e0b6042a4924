#include "engine/OnePassGL.h"

#include "engine/ScopedGLState.h"

namespace {

void Combine(GLenum unit, GLenum rgb, GLenum alpha) {
    glActiveTexture(unit);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, rgb);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alpha);
}

// Sources of the combine in `slot` 0, 1 or 2, each read as colour and as alpha.
void Source(int slot, GLenum rgb, GLenum alpha) {
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB + slot, rgb);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + slot, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA + slot, alpha);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + slot, GL_SRC_ALPHA);
}

void Bind(GLenum unit, GLuint texture) {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
}

// A plane that gives half the window pixel a vertex lands on, from eye coordinates that the
// identity projection makes device coordinates: texel n of the 2-texel pattern covers pixels
// 2k + n.
void PlacePattern(GLenum coordinate, GLenum generate, int index, int pixels) {
    GLfloat plane[4] = {0.0f, 0.0f, 0.0f, 0.25f * static_cast<GLfloat>(pixels)};
    plane[index] = plane[3];
    glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(coordinate, GL_EYE_PLANE, plane);
    glEnable(generate);
}

}  // namespace

OnePassSupport QueryOnePassSupport() {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    return OnePassSupportOf(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                            reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), units);
}

void LoadPatternTexture(GLuint texture, const std::array<std::uint8_t, 16>& texels) {
    ScopedGLState unpack;
    unpack.PushInitialUnpack();
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest texels repeated: every pixel takes exactly one of the four.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
}

OnePassUnits::OnePassUnits(const OnePassEye (&eyes)[2], const Color (&tints)[2])
    : coords_{eyes[0].coords, eyes[1].coords}, patterned_(false) {
    // Unit 0 modulates as a single eye's pass does: the left eye in its colour. Unit 1 adds the
    // right eye in its colour by interpolating towards it, which is the sum wherever the left
    // colour leaves the channel empty (the caller makes sure it does).
    Bind(GL_TEXTURE0, eyes[0].texture);
    glColor4f(tints[0].r, tints[0].g, tints[0].b, 1.0f);
    Bind(GL_TEXTURE1, eyes[1].texture);
    Combine(GL_TEXTURE1, GL_INTERPOLATE, GL_ADD);
    Source(0, GL_TEXTURE, GL_PREVIOUS);
    Source(1, GL_PREVIOUS, GL_TEXTURE);
    Source(2, GL_CONSTANT, GL_CONSTANT);
    const GLfloat tint[4] = {tints[1].r, tints[1].g, tints[1].b, 1.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, tint);
    glActiveTexture(GL_TEXTURE0);
}

OnePassUnits::OnePassUnits(const OnePassEye (&eyes)[2], GLuint pattern, int width, int height)
    : coords_{eyes[0].coords, eyes[1].coords}, patterned_(true) {
    Bind(GL_TEXTURE0, eyes[0].texture);
    Bind(GL_TEXTURE1, eyes[1].texture);
    Bind(GL_TEXTURE2, pattern);
    PlacePattern(GL_S, GL_TEXTURE_GEN_S, 0, width);
    PlacePattern(GL_T, GL_TEXTURE_GEN_T, 1, height);
    // Pattern 1 takes the left eye's channel, 0 the right eye's.
    Combine(GL_TEXTURE2, GL_INTERPOLATE, GL_INTERPOLATE);
    Source(0, GL_TEXTURE0, GL_TEXTURE0);
    Source(1, GL_TEXTURE1, GL_TEXTURE1);
    Source(2, GL_TEXTURE, GL_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
}

OnePassUnits::~OnePassUnits() {
    if (patterned_) {
        glActiveTexture(GL_TEXTURE2);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
}

void OnePassUnits::DrawQuad(const QuadBounds& q) const {
    // Corners counter-clockwise from the lower left, each eye at the same corner of its rect.
    static constexpr bool kRight[4] = {false, true, true, false},
                          kTop[4] = {false, false, true, true};
    glBegin(GL_QUADS);
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = kRight[corner], top = kTop[corner];
        for (int eye = 0; eye < 2; ++eye) {
            const TextureRect& r = coords_[eye];
            glMultiTexCoord2f(GL_TEXTURE0 + eye, right ? r.s1 : r.s0, top ? r.t1 : r.t0);
        }
        glVertex2f(right ? q.x1 : q.x0, top ? q.y1 : q.y0);
    }
    glEnd();
}
