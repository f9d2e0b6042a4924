#include "frontend/PointerInput.h"

#include "engine/PresentationMethods.h"
#include "engine/StereoEngine.h"

namespace commands {

void PointerInput::Handle(StereoEngine& engine, PointerEvent event, int x, int y, unsigned flags,
                          int width, int height) {
    if (event == PointerEvent::MiddleDown) {
        dragStartX_ = x;
        dragStartY_ = y;
        dragStartPanX_ = engine.GetPanX();
        dragStartPanY_ = engine.GetPanY();
        return;
    }
    if (event == PointerEvent::Move && flags == kMouseMiddle && width > 0 && height > 0) {
        float dx = float(x - dragStartX_), dy = float(y - dragStartY_);
        // A split picture shows each eye at half the view along the split axis.
        const MethodPlan* plan = FindMethodPlan(engine.GetStereoType());
        float kx = plan != nullptr ? float(plan->ClientWidthFactor()) : 1.0f;
        float ky = plan != nullptr ? float(plan->ClientHeightFactor()) : 1.0f;
        float zoom = engine.GetZoom();
        engine.SetPanX(dragStartPanX_ - kx * 2.0f * (dx / float(width)) / zoom);
        engine.SetPanY(dragStartPanY_ - ky * 2.0f * (dy / float(height)) / zoom);
    }
    engine.MouseMove(x, y, flags == kMouseLeft);
    if (event == PointerEvent::LeftUp) engine.MouseUp(x, y);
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
