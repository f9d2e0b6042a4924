#include "desktop/GLDriverWarmUp.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace desktop {

// Xlib (1.8 on) takes its locks from the first connection, so a second connection on this
// thread is safe beside the toolkit's.
void GLDriverWarmUp::Start() {
    Finish();
    thread_ = std::thread([this] {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
        if (XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes))
            XFree(visual);
        display_ = display;
    });
}

void GLDriverWarmUp::Finish() {
    if (thread_.joinable()) thread_.join();
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
}

}  // namespace desktop
