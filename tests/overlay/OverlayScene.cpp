/*
 * Draws engine frames into a real window and turns the back buffer into pictures that tests can
 * measure. Scene's constructor prepares the engine only when the window opened, so callers check
 * ok() before Draw. The lit-pixel helpers then work on the returned picture alone, without GL.
 */
#include "tests/overlay/OverlayScene.h"

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

namespace overlaytest {

using testsupport::Picture;
using testsupport::Rgb;

Picture ReadBackBuffer(int width, int height) {
    glFinish();
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding; with the default alignment of 4, a 65-pixel row of 195
    // bytes would take 196 and the read would run past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    Picture frame(width, height, {0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // GL's row 0 is the bottom one, so in a 480-row frame y 0 is read from row 479.
            const unsigned char* p = &rgb[(std::size_t(height - 1 - y) * width + x) * 3];
            frame.at(x, y) = {p[0], p[1], p[2]};
        }
    return frame;
}

bool IsLit(Rgb c) {
    return c.r > 40 || c.g > 40 || c.b > 40;
}

int LitPixels(const Picture& frame, int top, int bottom, int left, int right) {
    if (right < 0) right = frame.width;
    int count = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, frame.height - 1); ++y)
        for (int x = std::max(left, 0); x < std::min(right, frame.width); ++x)
            count += IsLit(frame.at(x, y));
    return count;
}

int LowestLitRow(const Picture& frame, int top, int bottom) {
    for (int y = std::min(bottom, frame.height - 1); y >= std::max(top, 0); --y)
        if (LitPixels(frame, y, y) > 0) return y;
    return -1;
}

Scene::Scene(int width, int height, const char* baseDirectory) : window(width, height) {
    if (!window.ok()) return;
    engine.SetBaseDirectory(baseDirectory);
    engine.InitGL();
    engine.Resize(width, height);
}

Scene::~Scene() {
    if (!window.ok()) return;
    // ReleaseGL needs this window's context, and another may have become current since.
    window.MakeCurrent();
    engine.ReleaseGL();
}

Picture Scene::Draw() {
    engine.DrawFrame();
    return ReadBackBuffer(window.width(), window.height());
}

std::string MakeTestMovie(const testsupport::TempDir& folder) {
    std::string path = folder.File("clip.avi");
    std::string command =
        "gst-launch-1.0 -q videotestsrc num-buffers=75 ! "
        "video/x-raw,width=160,height=120,framerate=25/1 ! jpegenc ! avimux ! filesink "
        "location='" +
        path + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path)) return {};
    return path;
}

}  // namespace overlaytest
