// The statistics panel and the play control over a frame composed on the processor: the same
// eyes, places, texts and colours that DrawOverlay gives the GL, in the same order, so that
// the two overlap alike where they overlap (the anaglyph's two panels, its control drawn once
// for each eye).
#include <cstdio>

#include "engine/CpuOverlay.h"
#include "engine/EngineOps.h"
#include "engine/EngineParts.h"
#include "engine/OverlayLayout.h"
#include "engine/OverlayTiming.h"
#include "engine/PresentationMethods.h"
#include "engine/StatisticsLines.h"

namespace {

// The GL's text goes four pixels right of where it is printed (PrintLine).
constexpr int kTextIndent = 4;

}  // namespace

void EngineOps::DrawOverlayOnCpu(const CpuFrame& frame) {
    OverlayState& state = parts_->overlay;
    const ViewSettings& view = parts_->view;
    const Playback& playback = parts_->playback;
    const bool control = state.PlayControl != EnumPlayControl::Hide &&
                         (playback.HasMovie(0) || playback.HasMovie(1));
    if (!state.Statistics && !control) return;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    if (plan == nullptr) return;
    const int W = view.ViewportWidth, H = view.ViewportHeight;
    const PatternPhase phase = PhaseOnScreen(view);
    const unsigned rightSlot = view.Format == EnumFormat::Separated ? 1 : 0;
    const float eyeAlpha = parts_->Transition ? 1.0f - parts_->compositor.TransitionLevel : 1.0f;

    // The control's state is the same for both eyes.
    const bool playing = engine.IsPlaying(0);
    const double duration = engine.GetSourceDuration(0);
    const double position = control ? engine.GetPosition() : 0.0;
    const float alpha = overlay::DrawnControlAlpha(state.PlayControl, state.PlayControlAlpha);
    char time[overlay::kTimeTextSize];
    overlay::FormatPlayTime(time, position, duration);
    char shownTime[kMaxTextLine];
    overlay::FormatTextLine(shownTime, "%s", time);

    for (unsigned eye = 0; eye < 2; ++eye) {
        const overlay::EyePlacement place = overlay::PlaceEye(view.StereoType, eye, W, H);
        if (!place.drawn) continue;
        CpuOverlay canvas(frame, plan->pattern, plan->eyes[eye].overlayStencil, phase);
        const unsigned slot = eye == 0 ? 0 : rightSlot;
        if (state.Statistics && slot < 2) {
            const Color& tint = plan->additive ? view.EyeColors[eye] : state.StatisticsColor;
            const OverlayColour colour =
                OverlayColourOf(tint.r, tint.g, tint.b, plan->additive ? eyeAlpha : 1.0f);
            const OverlayBlend blend = plan->additive ? OverlayBlend::Add : OverlayBlend::Replace;
            overlay::StatisticsSnapshot snapshot;
            char shownName[kMaxPath];
            TakeStatisticsSnapshot(slot, snapshot, shownName);
            char text[kMaxTextLine];
            int line = 0;
            for (int index = 0; index < overlay::kStatisticsLineCount; ++index)
                if (overlay::FormatStatisticsLine(index, snapshot, text))
                    canvas.Text(place.panelX + kTextIndent,
                                place.panelY + ++line * state.StatisticsFontHeight, text,
                                state.statisticsGlyphs, colour, blend);
        }
        if (!control) continue;
        const int x = place.controlX, y = place.controlY;
        const int w = place.controlWidth, h = place.controlHeight;
        const int top = y + h - overlay::kBandHeight, bottom = y + h;
        for (const overlay::ControlQuad& quad : overlay::kControlQuads)
            canvas.ArtworkQuad(
                x + quad.left.At(w), x + quad.right.At(w), top, bottom,
                overlay::CellTexCoords(quad, playing,
                                       overlay::HoverOffsetOf(state.HoverOffsets, quad.hover)),
                state.artwork, alpha);
        // The pointer finds the knob where it was last drawn.
        state.KnobPosition = overlay::KnobPosition(position, duration, w);
        if (state.KnobPosition != overlay::kNoKnob) {
            const overlay::ControlQuad& knob = overlay::kKnobQuad;
            canvas.ArtworkQuad(
                x + state.KnobPosition + knob.left.At(w), x + state.KnobPosition + knob.right.At(w),
                top, bottom,
                overlay::CellTexCoords(knob, playing,
                                       overlay::HoverOffsetOf(state.HoverOffsets, knob.hover)),
                state.artwork, alpha);
        }
        canvas.Text(x + w - 90 + kTextIndent, y + h - 11, shownTime, state.playControlGlyphs,
                    OverlayColourOf(0.0f, 0.0f, 0.0f, alpha), OverlayBlend::Alpha);
    }
}
