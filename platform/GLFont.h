// Bitmap-font display lists for GL: glyphs 0-254 of a fixed-pitch face at a cell height,
// rasterised with FreeType and matched with fontconfig. Needs a current GL context.
#pragma once

namespace platform {

// Builds lists listBase .. listBase + 254, one per character code (128-159 as Windows-1252,
// 160-254 as Latin-1), for a fixed-pitch face whose ascent plus descent fill height pixels.
// Each list draws its glyph with the raster position on the baseline at the glyph's left and
// then moves the raster position by the glyph's advance; codes without a glyph keep the
// advance. A face that fontconfig cannot match to a fixed-pitch font falls back to the
// default monospace face. Returns false when no font could be loaded at all; the lists then
// exist but draw nothing.
bool BuildFontLists(const char* face, int height, unsigned listBase);

// Deletes the 255 lists at listBase where they exist.
void DeleteFontLists(unsigned listBase);

}  // namespace platform
