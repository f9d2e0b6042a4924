#include "engine/OnePassPlan.h"

namespace {

constexpr int kMarked = 0, kUnmarked = 1;
constexpr int kUnwritten = -1;

// The eye whose pass writes each channel last, for marked and for unmarked pixels.
using Writers = std::array<std::array<int, 4>, 2>;

bool ChannelWritten(ChannelMask mask, int channel) {
    switch (mask) {
        case ChannelMask::All:
            return true;
        case ChannelMask::RedBlueAlpha:
            return channel != 1;
        case ChannelMask::GreenOnly:
            return channel == 1;
    }
    return false;
}

bool ReachesPixels(StencilPass stencil, int pixels) {
    // With the stencil on, two truths are compared: a Marked pass reaches marked pixels, and other
    // stencilled passes the unmarked ones.
    return stencil == StencilPass::Off || (stencil == StencilPass::Marked) == (pixels == kMarked);
}

// The eye drawn over the whole window into the current buffer, as one quad would be.
bool CoversWindow(const EyePlan& eye) {
    return eye.drawn && eye.region == EyeRegion::Full && eye.buffer == EyeBuffer::Current;
}

// What the stencil pattern counts at a pixel: marked where it is even.
int PatternCount(StencilPattern pattern, int row, int column) {
    switch (pattern) {
        case StencilPattern::Rows:
            return row;
        case StencilPattern::Checkerboard:
            return row + column;
        case StencilPattern::Columns:
        case StencilPattern::None:
            break;
    }
    return column;
}

OnePassPlan Patterned(const MethodPlan& plan) {
    Writers writers;
    for (auto& pixels : writers) pixels.fill(kUnwritten);
    for (int eye = 0; eye < 2; ++eye) {
        const EyePlan& eyePlan = plan.eyes[eye];
        for (unsigned pass = 0; pass < eyePlan.passCount; ++pass)
            for (int pixels : {kMarked, kUnmarked})
                for (int channel = 0; channel < 4; ++channel)
                    if (ReachesPixels(eyePlan.passes[pass].stencil, pixels) &&
                        ChannelWritten(eyePlan.passes[pass].channels, channel))
                        writers[pixels][channel] = eye;
    }

    OnePassPlan onePass;
    for (const auto& pixels : writers) {
        for (int channel = 0; channel < 4; ++channel) {
            // A channel that no eye writes keeps the base colour, which no eye's texture holds.
            if (pixels[channel] == kUnwritten) return {};
            if (pixels[channel] != pixels[0]) onePass.mixesWithinPixel = true;
        }
    }
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const int pixels =
                PatternCount(plan.pattern, row, column) % 2 == 0 ? kMarked : kUnmarked;
            for (int channel = 0; channel < 4; ++channel)
                onePass.pattern[(row * 2 + column) * 4 + channel] =
                    writers[pixels][channel] == 0 ? 255 : 0;
        }
    }
    onePass.evenEye = static_cast<unsigned>(writers[kMarked][0]);
    // One eye on every pixel needs no pattern, and is no method of ours.
    if (!onePass.mixesWithinPixel && writers[kMarked][0] == writers[kUnmarked][0]) return {};
    onePass.kind = OnePassKind::Patterned;
    return onePass;
}

bool PlainPass(const EyePlan& eye) {
    return eye.passCount == 1 && eye.passes[0].stencil == StencilPass::Off &&
           eye.passes[0].channels == ChannelMask::All;
}

}  // namespace

OnePassPlan PlanOnePass(const MethodPlan& plan) {
    if (!CoversWindow(plan.eyes[0]) || !CoversWindow(plan.eyes[1])) return {};
    if (plan.additive) {
        if (plan.Stencilled() || !PlainPass(plan.eyes[0]) || !PlainPass(plan.eyes[1])) return {};
        OnePassPlan onePass;
        onePass.kind = OnePassKind::Tinted;
        return onePass;
    }
    if (!plan.Stencilled()) return {};
    return Patterned(plan);
}

bool TintsShareNoChannel(const Color& left, const Color& right) {
    // A product is zero when either eye lacks that channel: red (1, 0, 0) with cyan (0, 1, 1)
    // passes, two greys fail.
    return left.r * right.r == 0.0f && left.g * right.g == 0.0f && left.b * right.b == 0.0f;
}
