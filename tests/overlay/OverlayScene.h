// An engine drawing into a real GL window, and what the overlay tests read back from it.
#pragma once

#include <string>
#include <vector>

#include "engine/StereoEngine.h"
#include "testkit/GLTestWindow.h"

namespace overlaytest {

// The back buffer as a picture, row 0 the top row (as the engine's overlay counts rows).
testsupport::Picture ReadBackBuffer(int width, int height);

bool IsLit(testsupport::Rgb c);
// Lit pixels in rows top..bottom (inclusive, from the top) and columns left..right-1.
int LitPixels(const testsupport::Picture& frame, int top, int bottom, int left = 0, int right = -1);
// The lowest row (from the top) with a lit pixel in top..bottom; -1 when there is none.
int LowestLitRow(const testsupport::Picture& frame, int top, int bottom);

// A window and an engine on it, with the artwork beside the programs unless told otherwise.
struct Scene {
    testsupport::GLTestWindow window;
    StereoEngine engine;
    Scene(int width, int height, const char* baseDirectory = DUOVUE_PROGRAM_DIR);
    ~Scene();
    bool ok() const { return window.ok(); }
    testsupport::Picture Draw();
};

// A three-second 160 x 120 movie made with GStreamer's own tools; empty when it cannot be made.
std::string MakeTestMovie(const testsupport::TempDir& folder);

}  // namespace overlaytest
