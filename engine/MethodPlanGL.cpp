/*
 * Turns the drawing choices for an eye into OpenGL state: colour mask, stencil comparison,
 * viewport and draw buffer. Each call needs a current context, and what it sets stays in force
 * until changed.
 */
#include "engine/MethodPlanGL.h"

#include <GL/gl.h>

#include "engine/DrawBuffers.h"

void ApplyChannels(ChannelMask channels) {
    switch (channels) {
        case ChannelMask::All:
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            break;
        case ChannelMask::RedBlueAlpha:
            glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
            break;
        case ChannelMask::GreenOnly:
            glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
            break;
    }
}

void ApplyStencil(StencilPass stencil) {
    // Only the lowest stencil bit is compared; other values of the enum leave the function as it
    // was.
    if (stencil == StencilPass::Marked) glStencilFunc(GL_EQUAL, 1, 1);
    if (stencil == StencilPass::Unmarked) glStencilFunc(GL_NOTEQUAL, 1, 1);
}

void ApplyRegion(EyeRegion region, int width, int height) {
    switch (region) {
        case EyeRegion::Full:
            // Keeps the current viewport, so after a half the caller must set the full one itself.
            break;
        case EyeRegion::LeftHalf:
            glViewport(0, 0, width / 2, height);
            break;
        case EyeRegion::RightHalf:
            glViewport(width / 2, 0, width / 2, height);
            break;
        case EyeRegion::UpperHalf:
            // OpenGL counts y from the bottom, so the upper half starts at height / 2.
            glViewport(0, height / 2, width, height / 2);
            break;
        case EyeRegion::LowerHalf:
            glViewport(0, 0, width, height / 2);
            break;
    }
}

void ApplyBuffer(EyeBuffer buffer) {
    if (buffer == EyeBuffer::BackLeft) glDrawBuffer(GL_BACK_LEFT);
    if (buffer == EyeBuffer::BackRight) glDrawBuffer(RightBackBuffer());
}
