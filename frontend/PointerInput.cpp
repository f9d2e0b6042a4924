#include "frontend/PointerInput.h"

#include "engine/PresentationMethods.h"
#include "engine/StereoEngine.h"

namespace commands {

void PointerInput::Handle(StereoEngine& engine, PointerEvent event, int x, int y, unsigned flags,
                          int width, int height) {
    if (event == PointerEvent::MiddleDown) {
        dragging_ = true;
        dragStartX_ = x;
        dragStartY_ = y;
        dragStartPanX_ = engine.GetPanX();
        dragStartPanY_ = engine.GetPanY();
        return;
    }
    if (event == PointerEvent::MiddleUp) {
        // A busy program gets the last moves folded into the release, so the release's own
        // position ends the drag: without it the pan would stop short of where the hand did.
        if (dragging_) PanTo(engine, x, y, width, height);
        dragging_ = false;
        return;
    }
    if (event == PointerEvent::Move && flags == kMouseMiddle && dragging_)
        PanTo(engine, x, y, width, height);
    engine.MouseMove(x, y, flags == kMouseLeft);
    if (event == PointerEvent::LeftUp) engine.MouseUp(x, y);
}

void PointerInput::PanTo(StereoEngine& engine, int x, int y, int width, int height) const {
    if (width <= 0 || height <= 0) return;
    float dx = float(x - dragStartX_), dy = float(y - dragStartY_);
    // A split picture shows each eye at half the view along the split axis.
    const MethodPlan* plan = FindMethodPlan(engine.GetStereoType());
    float kx = plan != nullptr ? float(plan->ClientWidthFactor()) : 1.0f;
    float ky = plan != nullptr ? float(plan->ClientHeightFactor()) : 1.0f;
    float zoom = engine.GetZoom();
    engine.SetPanX(dragStartPanX_ - kx * 2.0f * (dx / float(width)) / zoom);
    engine.SetPanY(dragStartPanY_ - ky * 2.0f * (dy / float(height)) / zoom);
}

bool PointerInput::Wheel(CommandContext& context, int rotation, unsigned flags) {
    if (!context.frontEnd.WheelZooms(flags & kMouseCtrl, flags & kMouseShift,
                                     flags & (kMouseLeft | kMouseRight | kMouseMiddle)))
        return false;
    float factor = rotation > 0 ? kZoomUpFactor : kZoomDownFactor;
    context.engine.SetZoom(context.engine.GetZoom() * factor);
    return true;
}

}  // namespace commands
