#include "frontend/wx/CanvasPresenter.h"

#include "engine/StereoEngine.h"
#include "frontend/x11/ShmPresenter.h"

// Last: Xlib's macros (None, Always) would clash with the engine's names.
#include <gdk/gdkx.h>

namespace desktop {

CanvasPresenter::CanvasPresenter(StereoEngine& engine, const char* program)
    : engine_(engine), program_(program) {}

CanvasPresenter::~CanvasPresenter() {
    Release();
}

void CanvasPresenter::Release() {
    if (presenter_) engine_.SetCpuPresenter(nullptr);
    presenter_.reset();
    if (window_) g_object_unref(window_);
    window_ = nullptr;
}

void CanvasPresenter::Follow(GdkWindow* window) {
    if (engine_.GetCompositorKind() != CompositorKind::Cpu) return;
    if (window == window_ && (window == nullptr || !gdk_window_is_destroyed(window))) return;
    Release();
    // Off X (a Wayland display) there is no window to put an image into: the GL presents.
    if (window == nullptr || gdk_window_is_destroyed(window) || !GDK_IS_X11_WINDOW(window)) return;
    window_ = window;
    g_object_ref(window_);
    presenter_ = std::make_unique<ShmPresenter>(
        program_.c_str(), gdk_x11_display_get_xdisplay(gdk_window_get_display(window)),
        gdk_x11_window_get_xid(window));
    engine_.SetCpuPresenter(presenter_.get());
}

bool CanvasPresenter::Presented() const {
    return presenter_ && engine_.PresentedOnCpu();
}

}  // namespace desktop
