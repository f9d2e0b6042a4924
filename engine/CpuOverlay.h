// The statistics panel and the play control drawn on the processor over a composed frame,
// pixel for pixel as the GL draws them there: the control's artwork quads read nearest and
// blended by their alpha, the glyph bitmaps at the raster positions the GL gives them, each
// eye's stencil pattern (moved to the screen's phase), and in the additive methods the panel
// added in its eye's colour. Free of GL; the engine says what to draw where (CpuOverlayPath).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/CpuCompose.h"
#include "engine/OverlayLayout.h"
#include "engine/PresentationMethods.h"

namespace platform {
class FontGlyphs;
}

// The artwork's texels as its texture holds them: RGBA in memory order, top row first. None
// (empty) where no artwork loaded; the GL then draws its quads untextured, in white.
struct CpuArtwork {
    std::vector<std::uint32_t> texels;
    unsigned width = 0, height = 0;
    bool Exists() const { return width != 0 && height != 0 && texels.size() == width * height; }
};

// How a drawn pixel meets the frame: written over it (no blending, or a colour of full alpha
// by its alpha), added to it (ONE, ONE), or mixed by the source's alpha.
enum class OverlayBlend : std::uint8_t { Replace, Add, Alpha };

// A colour as the GL holds a float colour in an 8-bit framebuffer.
struct OverlayColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
OverlayColour OverlayColourOf(float r, float g, float b, float a);

class CpuOverlay {
  public:
    // Draws over `frame` where the eye's stencil test lets through: the pixels `pass` picks of
    // `pattern` moved by `phase`, or every pixel for StencilPass::Off or no pattern.
    CpuOverlay(const CpuFrame& frame, StencilPattern pattern, StencilPass pass, PatternPhase phase);

    // One quad of the play control over window columns x0 .. x1 and rows top .. bottom (y
    // downwards, edges between pixels), textured with the artwork's cell, modulated by white
    // of `alpha` and mixed by the result's alpha.
    void ArtworkQuad(int x0, int x1, int top, int bottom, const overlay::CellCoords& cell,
                     const CpuArtwork& artwork, float alpha);

    // A line of glyphs from the raster position (x, y), y downwards as the overlay's projection
    // has it: nothing where the position falls outside the window, as the GL's raster
    // position is then invalid.
    void Text(int x, int y, const char* text, const platform::FontGlyphs& glyphs,
              OverlayColour colour, OverlayBlend blend);

  private:
    bool Passes(int x, int row) const;
    void Paint(int x, int row, OverlayColour colour, OverlayBlend blend);

    CpuFrame frame_;
    bool everywhere_ = true;
    bool wantMarked_ = true;
    std::array<std::uint8_t, 128> stipple_{};
};
