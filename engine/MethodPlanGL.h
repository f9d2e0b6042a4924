// The GL side of a presentation method's plan: each part of an eye's plan as GL state. Shared
// by the compositor, which draws the eyes, and the overlay, which draws over each of them.
#pragma once

#include "engine/PresentationMethods.h"

void ApplyChannels(ChannelMask channels);
// Off leaves the stencil function as it is: the stencil test is on only for stencilled plans.
void ApplyStencil(StencilPass stencil);
// Full leaves the viewport as it is.
void ApplyRegion(EyeRegion region, int width, int height);
// Current leaves the draw buffer as it is.
void ApplyBuffer(EyeBuffer buffer);
