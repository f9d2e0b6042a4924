// A real GL window for tests: an X display (a private Xvfb when none is reachable), a GLX
// context with double-buffered RGBA and a stencil buffer, current on the calling thread.
#pragma once

#include <memory>

#include "testkit/TestSupport.h"

namespace testsupport {

// Makes DISPLAY point at a working X server, starting Xvfb when needed. Returns false when
// none can be had. The Xvfb started here lives until the process ends.
bool EnsureDisplay();

class GLTestWindow {
  public:
    GLTestWindow(int width, int height, bool stereo = false);
    ~GLTestWindow();
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void Resize(int width, int height);
    void MakeCurrent();
    void SwapBuffers();

    // Pixel of the back buffer, x from the left, y from the bottom (GL's own convention).
    Rgb BackPixel(int x, int y) const;
    Rgb BufferPixel(unsigned buffer, int x, int y) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    int width_, height_;
};

// Reads level 0 of a 2-D texture as BGR bytes into an RGB picture, row 0 = texture row 0.
Picture ReadTexture(unsigned texture, int* width = nullptr, int* height = nullptr);

}  // namespace testsupport
