// The overlay's two fonts rasterised on a thread of their own before the GL context exists:
// fontconfig and FreeType take over ten milliseconds of a start, which can pass while the
// front end loads the GL driver and makes its window; InitGL then only compiles the lists.
#pragma once

#include <string>
#include <thread>

#include "platform/GLFont.h"

// The play control's font, which nothing changes.
inline constexpr const char* kPlayControlFace = "System";
constexpr int kPlayControlHeight = 14;

class EarlyFonts {
  public:
    EarlyFonts() = default;
    EarlyFonts(const EarlyFonts&) = delete;
    EarlyFonts& operator=(const EarlyFonts&) = delete;
    ~EarlyFonts();

    // Starts rasterising the statistics font of this face and height and the play control's,
    // in place of any earlier start (which is waited for).
    void Start(const char* statisticsFace, int statisticsHeight);
    // Waits for a start and hands over its glyphs: the statistics font's only when they were
    // made for this face and height; whatever a start did not make is rasterised now. The
    // targets must hold no glyph texture (new or Cleared). Afterwards nothing is started.
    void Take(const char* statisticsFace, int statisticsHeight, platform::FontGlyphs& statistics,
              platform::FontGlyphs& playControl);

  private:
    void Wait();
    std::thread thread_;
    bool made_ = false;  // the glyphs below are what the last start made
    std::string face_;
    int height_ = 0;
    platform::FontGlyphs statistics_, playControl_;
};
