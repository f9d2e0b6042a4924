#include "engine/CompositorGeometry.h"

#include "engine/PresentationMethods.h"
#include "engine/Types.h"

namespace {

float Ratio(unsigned numerator, unsigned denominator) {
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

}  // namespace

FrameGeometry ComputeFrameGeometry(const GeometryInput& input) {
    FrameGeometry g{};
    const PictureExtent& first = input.slots[0];
    const PictureExtent& second = input.slots[1];

    // The view aspect is that of the area one eye is drawn into, measured in the units of the
    // picture as loaded: a side-by-side picture is twice as wide as the eye it holds. The
    // compressed layouts leave it alone, their halves already have the eye's proportions.
    float v = input.view.ViewportHeight != 0
                  ? Ratio(input.view.ViewportWidth, input.view.ViewportHeight)
                  : 1.0f;
    if (const MethodPlan* plan = FindMethodPlan(input.view.StereoType)) {
        v /= static_cast<float>(plan->ClientWidthFactor());
        v *= static_cast<float>(plan->ClientHeightFactor());
    }
    if (input.view.Format == EnumFormat::HorizontallyCombined) v *= 2.0f;
    if (input.view.Format == EnumFormat::VerticallyCombined) v *= 0.5f;
    g.viewAspect = v;

    float aspectLeft = 1.0f, aspectRight = 1.0f;
    if (first.sourceWidth != 0)
        aspectLeft = aspectRight = Ratio(first.sourceWidth, first.sourceHeight);
    // A combined picture holds both eyes, so slot 1 (possibly still describing an earlier
    // picture) must not shape the right eye.
    if (input.view.Format == EnumFormat::Separated && second.sourceWidth != 0)
        aspectRight = Ratio(second.sourceWidth, second.sourceHeight);

    // Slot 0 alone decides, so that both eyes are fitted the same way.
    g.fitByWidth = first.sourceHeight == 0 || v < Ratio(first.sourceWidth, first.sourceHeight);

    if (!input.keepAspectRatio) aspectLeft = aspectRight = v;
    g.eyeAspect[0] = aspectLeft;
    g.eyeAspect[1] = aspectRight;

    for (int eye = 0; eye < 2; ++eye) {
        if (g.fitByWidth) {
            g.halfWidth[eye] = 1.0f;
            g.halfHeight[eye] = v / g.eyeAspect[eye];
        } else {
            g.halfWidth[eye] = g.eyeAspect[eye] / v;
            g.halfHeight[eye] = 1.0f;
        }
    }

    // The offset pushes the eyes apart in opposite directions.
    const float centre[2] = {input.view.Offset, -input.view.Offset};
    for (int eye = 0; eye < 2; ++eye)
        g.quad[eye] = {centre[eye] - g.halfWidth[eye], -g.halfHeight[eye],
                       centre[eye] + g.halfWidth[eye], g.halfHeight[eye]};

    for (int slot = 0; slot < 2; ++slot) {
        const PictureExtent& p = input.slots[slot];
        g.s[slot] = p.textureWidth != 0 ? Ratio(p.usedWidth, p.textureWidth) : 0.0f;
        g.t[slot] = p.textureHeight != 0 ? Ratio(p.usedHeight, p.textureHeight) : 0.0f;
    }
    // A slot that knows no picture size borrows the other's extents rather than stretching a
    // single texel over its quad.
    if (g.s[0] == 0.0f || g.t[0] == 0.0f) {
        g.s[0] = g.s[1];
        g.t[0] = g.t[1];
    }
    if (g.s[1] == 0.0f || g.t[1] == 0.0f) {
        g.s[1] = g.s[0];
        g.t[1] = g.t[0];
    }
    return g;
}
