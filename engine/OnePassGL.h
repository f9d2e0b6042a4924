// The GL side of composing both eyes in one pass: the context's offer, the pattern texture and
// the texture units set up for one quad that reads both eyes. Unit 0 reads the left eye, unit 1
// the right eye, unit 2 the pattern. GUI thread, with the engine's context current.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include "engine/CompositorGeometry.h"
#include "engine/EyeTextureRects.h"
#include "engine/OnePassSupport.h"
#include "engine/Types.h"

OnePassSupport QueryOnePassSupport();

// Fills `texture` (already named) with a 2 x 2 RGBA pattern, repeated texel for texel.
void LoadPatternTexture(GLuint texture, const std::array<std::uint8_t, 16>& texels);

// One eye as the pass reads it: its texture and the corners of its quad in that texture.
struct OnePassEye {
    GLuint texture;
    TextureRect coords;
};

// The units for the scope of one pass; afterwards unit 0 is active and modulating again, as
// the rest of the engine expects, and the other units are off.
class OnePassUnits {
  public:
    // Each eye times its colour, added. Sets the current colour; blending must be off.
    OnePassUnits(const OnePassEye (&eyes)[2], const Color (&tints)[2]);
    // Each channel of each pixel from the eye the pattern gives there, the pattern anchored to
    // the lower-left pixel of the `width` x `height` viewport. The model-view matrix must be the
    // identity here: the pattern is placed in eye coordinates.
    OnePassUnits(const OnePassEye (&eyes)[2], GLuint pattern, int width, int height);
    ~OnePassUnits();
    OnePassUnits(const OnePassUnits&) = delete;
    OnePassUnits& operator=(const OnePassUnits&) = delete;

    // Counter-clockwise on screen, as the eyes' own quads.
    void DrawQuad(const QuadBounds& quad) const;

  private:
    TextureRect coords_[2];
    bool patterned_;
};
