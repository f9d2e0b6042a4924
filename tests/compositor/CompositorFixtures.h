// Shared pieces of the compositor tests: one GL window per test binary, an engine set up in it,
// whole-frame read-back and fixture pictures.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"

namespace compositortest {

using testsupport::Picture;
using testsupport::Rgb;

// The window lives as long as the test binary; each test sizes it as it needs.
inline testsupport::GLTestWindow& SharedWindow() {
    static testsupport::GLTestWindow window(640, 480);
    return window;
}

// The GL driver takes the window's new size on at a buffer swap.
inline void ResizeWindow(testsupport::GLTestWindow& window, int width, int height) {
    window.Resize(width, height);
    window.SwapBuffers();
}

// A window of the given size with its context current, or nullptr without GL.
inline testsupport::GLTestWindow* WindowOfSize(int width, int height) {
    testsupport::GLTestWindow& window = SharedWindow();
    if (!window.ok()) return nullptr;
    window.MakeCurrent();
    if (window.width() != width || window.height() != height) ResizeWindow(window, width, height);
    return &window;
}

// An engine initialised in the current context and sized to the window. The base colour is
// set apart from black, so that an area no eye covers cannot pass for a dark picture. With
// DUOVUE_TEST_PASS_BY_PASS set the eyes are drawn pass by pass, as a context without texture
// combiners draws them, so that one suite holds both ways to the same expectations.
inline std::unique_ptr<StereoEngine> MakeEngine(const testsupport::GLTestWindow& window) {
    auto engine = std::make_unique<StereoEngine>();
    if (std::getenv("DUOVUE_TEST_PASS_BY_PASS") != nullptr)
        Inspect(*engine).SetOnePassAllowed(false);
    engine->SetBaseColor(0.2f, 0.2f, 0.2f);
    engine->SetPlayControl(ToInt(EnumPlayControl::Hide));
    engine->InitGL();
    engine->Resize(window.width(), window.height());
    return engine;
}

constexpr Rgb kBase = {51, 51, 51};

// The back buffer, read once, y from the bottom.
class Frame {
  public:
    Frame(int width, int height)
        : width_(width), height_(height), rgb_(std::size_t(width) * height * 3) {
        glFinish();
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb_.data());
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    }
    Rgb at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * width_ + x) * 3;
        return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
    }

  private:
    int width_, height_;
    std::vector<std::uint8_t> rgb_;
};

// Filtering and 8-bit blending leave a step or two of rounding.
inline ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 2) {
    auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "got " << testsupport::ToString(actual)
                                             << ", expected " << testsupport::ToString(expected);
    return ::testing::AssertionSuccess();
}

inline Picture Solid(int width, int height, Rgb colour) {
    return Picture(width, height, colour);
}

// Four quadrants of distinct colours, so that a flipped row order or a mirrored picture shows.
struct Quadrants {
    Rgb topLeft, topRight, bottomLeft, bottomRight;
};

inline void PaintQuadrants(Picture& picture, int x0, int y0, int width, int height,
                           const Quadrants& q) {
    const int w = width / 2, h = height / 2;
    picture.Fill(x0, y0, w, h, q.topLeft);
    picture.Fill(x0 + w, y0, width - w, h, q.topRight);
    picture.Fill(x0, y0 + h, w, height - h, q.bottomLeft);
    picture.Fill(x0 + w, y0 + h, width - w, height - h, q.bottomRight);
}

inline std::string Save(const testsupport::TempDir& dir, const std::string& name,
                        const Picture& picture) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(testsupport::SavePicture(picture, path)) << path;
    return path;
}

}  // namespace compositortest
