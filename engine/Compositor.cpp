#include <GL/gl.h>

#include "engine/CompositorGeometry.h"
#include "engine/DrawBuffers.h"
#include "engine/EngineParts.h"
#include "engine/EyeTextureRects.h"
#include "engine/MethodPlanGL.h"
#include "engine/PresentationMethods.h"
#include "engine/StereoEngine.h"
#include "platform/Clock.h"

namespace {

constexpr float kFadePerSecond = 0.25f;

PictureExtent ExtentOf(const SourceSlot& slot) {
    return {slot.sourceWidth, slot.sourceHeight, slot.usedWidth,
            slot.usedHeight,  slot.textureWidth, slot.textureHeight};
}

bool TextureExists(unsigned texture) {
    return texture != 0 && glIsTexture(texture) == GL_TRUE;
}

// Counter-clockwise on screen, which back-face culling requires.
void DrawQuad(const QuadBounds& q, const TextureRect& r, float s, float t) {
    glBegin(GL_QUADS);
    glTexCoord2f(r.s0 * s, r.t0 * t);
    glVertex2f(q.x0, q.y0);
    glTexCoord2f(r.s1 * s, r.t0 * t);
    glVertex2f(q.x1, q.y0);
    glTexCoord2f(r.s1 * s, r.t1 * t);
    glVertex2f(q.x1, q.y1);
    glTexCoord2f(r.s0 * s, r.t1 * t);
    glVertex2f(q.x0, q.y1);
    glEnd();
}

}  // namespace

void StereoEngine::DrawFrame() {
    ViewSettings& view = parts_->view;
    Playback& playback = parts_->playback;
    if (!parts_->GLInitialised) {
        // No upload will come: no streaming thread may wait for one.
        for (SourceSlot& slot : playback.slots) slot.frames.ReleaseWait();
        return;
    }
    UploadFrames();

    GeometryInput input;
    input.viewportWidth = view.ViewportWidth;
    input.viewportHeight = view.ViewportHeight;
    input.format = view.Format;
    input.stereoType = view.StereoType;
    input.keepAspectRatio = KeepAspectRatio;
    input.offset = view.Offset;
    input.slots[0] = ExtentOf(playback.slots[0]);
    input.slots[1] = ExtentOf(playback.slots[1]);
    const FrameGeometry geometry = ComputeFrameGeometry(input);

    if (parts_->compositor.PatternDirty) BuildStencilPattern();

    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    const bool additive = plan != nullptr && plan->additive;
    const bool stencilled = plan != nullptr && plan->Stencilled();
    const bool fading = Transition && parts_->compositor.TransitionLevel > 0.0f;
    const float alpha = Transition ? 1.0f - parts_->compositor.TransitionLevel : 1.0f;

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (additive || fading)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    if (additive) glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    if (stencilled)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);

    glViewport(0, 0, view.ViewportWidth, view.ViewportHeight);

    // While a fade runs the new picture is drawn over what the back buffer still holds.
    glClearColor(view.BaseColor.r, view.BaseColor.g, view.BaseColor.b, 0.0f);
    if (plan != nullptr && plan->quadBuffer) {
        glDrawBuffer(GL_BACK_LEFT);
        if (!fading) glClear(GL_COLOR_BUFFER_BIT);
        glDrawBuffer(RightBackBuffer());
    } else {
        glDrawBuffer(GL_BACK);
    }
    if (!fading) glClear(GL_COLOR_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (additive) {
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.0f, alpha);
    } else {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    }

    if (plan != nullptr) {
        bool anyEyeDrawn = false;
        for (unsigned eye = 0; eye < 2; ++eye) {
            const EyePlan& eyePlan = plan->eyes[eye];
            const TextureRect* rect = FindEyeTextureRect(view.Format, eye, view.Swap);
            if (!eyePlan.drawn || rect == nullptr) continue;

            // Separated pictures swap by exchanging the textures, each keeping its own slot's
            // extents; combined pictures come from slot 0 alone.
            const unsigned slot = view.Format == Separated ? (eye ^ (view.Swap ? 1u : 0u)) : 0u;
            const unsigned texture = playback.slots[slot].texture;
            if (!TextureExists(texture)) continue;
            glBindTexture(GL_TEXTURE_2D, texture);

            ApplyRegion(eyePlan.region, view.ViewportWidth, view.ViewportHeight);
            ApplyBuffer(eyePlan.buffer);

            glLoadIdentity();
            glScalef(Zoom, Zoom, Zoom);
            glTranslatef(-PanX, PanY, 0.0f);

            const QuadBounds& quad = geometry.quad[eye];
            const float s = geometry.s[slot], t = geometry.t[slot];
            if (additive) {
                // The first eye blacks out its area, then every eye adds its tinted picture.
                if (!anyEyeDrawn) DrawQuad(quad, *rect, s, t);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
                glEnable(GL_TEXTURE_2D);
                const Color& tint = view.EyeColors[eye];
                glColor4f(tint.r, tint.g, tint.b, alpha);
                DrawQuad(quad, *rect, s, t);
            } else {
                for (unsigned pass = 0; pass < eyePlan.passCount; ++pass) {
                    ApplyStencil(eyePlan.passes[pass].stencil);
                    ApplyChannels(eyePlan.passes[pass].channels);
                    DrawQuad(quad, *rect, s, t);
                }
            }
            anyEyeDrawn = true;
        }
    }
    // The overlay is drawn with every channel and with texturing, whatever the eyes left.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    for (SourceSlot& slot : playback.slots)
        if (slot.movie) slot.movie->PollEvents();

    // The fade runs on the same frame-to-frame time as the overlay's timing, which moves the
    // last frame time on.
    const std::uint32_t now = platform::MilliSeconds();
    parts_->compositor.FrameElapsed =
        parts_->compositor.LastFrameTime != 0
            ? static_cast<float>(now - parts_->compositor.LastFrameTime) * 0.001f
            : 0.0f;
    UpdateTiming(now);
    DrawOverlay();

    if (additive || fading) glDisable(GL_BLEND);
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (stencilled) glDisable(GL_STENCIL_TEST);

    if (parts_->compositor.TransitionLevel > 0.0f) {
        parts_->compositor.TransitionLevel -= kFadePerSecond * parts_->compositor.FrameElapsed;
        if (parts_->compositor.TransitionLevel < 0.0f) parts_->compositor.TransitionLevel = 0.0f;
    } else {
        parts_->compositor.TransitionLevel = 0.0f;
    }
}

void StereoEngine::BuildStencilPattern() {
    ViewSettings& view = parts_->view;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    const std::uint8_t* stipple = plan != nullptr ? StipplePattern(plan->pattern) : nullptr;

    glViewport(0, 0, view.ViewportWidth, view.ViewportHeight);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_STIPPLE_BIT);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);

    if (stipple != nullptr) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDrawBuffer(GL_NONE);
        glEnable(GL_STENCIL_TEST);

        // The stipple is read through the pixel-unpack state, which texture uploads change.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPolygonStipple(stipple);
        glPopClientAttrib();
        glEnable(GL_POLYGON_STIPPLE);

        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, 1.0, 1.0, 0.0, 0.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glBegin(GL_QUADS);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(1.0f, 0.0f);
        glEnd();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }

    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glPopAttrib();
    glFlush();
    parts_->compositor.PatternDirty = false;
}
