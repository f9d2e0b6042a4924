// Bitmap-font display lists for GL: glyphs 0-254 of a fixed-pitch face at a cell height,
// rasterised with FreeType and matched with fontconfig.
//
// Contract:
// - Threads and context: GUI thread, with the GL context current that is to own the lists;
//   lists and their glyph copies belong to that context and are deleted in it. Only
//   RasteriseFont needs no context and runs on any thread.
// - Ownership: the caller owns the list range it names (listBase .. listBase + 254) and the
//   FontGlyphs copy; building again over a range replaces its lists, and DeleteFontLists
//   gives them back while the context is still current.
// - Failure: a face that cannot be found falls back; only when no font loads at all are the
//   lists empty, and drawing them then draws nothing rather than failing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace platform {

// A copy of the glyphs that BuildFontLists put into one set of lists. Drawing a text from it
// gives the very pixels and raster-position moves that calling the lists gives, several times
// faster: Mesa executes a bitmap from a display list far more slowly than the same bitmap
// given directly, and a statistics panel is hundreds of them a frame.
class FontGlyphs {
  public:
    bool empty() const { return !built_; }
    void Clear();
    // Draws text at the current raster position, as glCallLists over the lists would: one
    // glyph per byte, and code 255, which has no list, draws and moves nothing.
    void Draw(const char* text, std::size_t length) const;
    // The same pixels and raster-position move as Draw, from one texture of all the glyphs
    // made at the first call: a line is one batch of quads rather than a bitmap a glyph, and a
    // bitmap costs Mesa a draw of its own. Needs the context the glyphs were built in; Clear
    // gives the texture back there.
    void DrawCached(const char* text, std::size_t length) const;

    // One glyph as its list draws it, for drawing without GL: `rows` bottom row first, packed
    // tight, most significant bit leftmost, null for a glyph without pixels. Code 255, which
    // has no list, has no pixels and no advance.
    struct Bitmap {
        int width = 0, height = 0;
        float xOrigin = 0, yOrigin = 0, advance = 0;
        const unsigned char* rows = nullptr;
    };
    Bitmap BitmapOf(unsigned char code) const;

  private:
    friend struct GlyphRecorder;
    friend bool RasteriseFont(const char*, int, FontGlyphs&);
    friend void CompileFontLists(const FontGlyphs&, unsigned);
    struct Glyph {
        int width = 0, height = 0;
        float xOrigin = 0, yOrigin = 0, advance = 0;
        std::size_t offset = 0;  // of its rows in rows_
    };
    std::array<Glyph, 255> glyphs_{};
    std::vector<unsigned char> rows_;
    bool built_ = false;
    // The glyph texture: each glyph's bitmap at (cellX, cellY) in texels, alpha 255 where set.
    void BuildAtlas() const;
    mutable unsigned atlas_ = 0;
    mutable int atlasWidth_ = 0, atlasHeight_ = 0;
    mutable std::array<int, 255> cellX_{}, cellY_{};
};

// Builds lists listBase .. listBase + 254, one per character code (128-159 as Windows-1252,
// 160-254 as Latin-1), for a fixed-pitch face whose ascent plus descent fill height pixels.
// As with a Windows font, a negative height is the character height without its leading, and
// 0 a default size (a cell of 16); heights beyond 512 pixels are drawn at 512.
// Each list draws its glyph with the raster position on the baseline at the glyph's left and
// then moves the raster position by the glyph's advance; codes without a glyph keep the
// advance. A face that fontconfig cannot match to a fixed-pitch font falls back to the
// default monospace face. Returns false when no font could be loaded at all; the lists then
// exist but draw nothing.
// When copy is given, it receives the glyphs of the new lists.
bool BuildFontLists(const char* face, int height, unsigned listBase, FontGlyphs* copy = nullptr);

// BuildFontLists in its two halves, so that the slow one can run before there is a context:
// RasteriseFont matches and rasterises the face into `glyphs` (no GL: any thread, while no
// other thread uses that FontGlyphs; it must hold no glyph texture, so new or Cleared), with
// BuildFontLists' result; CompileFontLists then makes the lists from them in the current
// context (GUI thread).
bool RasteriseFont(const char* face, int height, FontGlyphs& glyphs);
void CompileFontLists(const FontGlyphs& glyphs, unsigned listBase);

// Deletes the 255 lists at listBase where they exist.
void DeleteFontLists(unsigned listBase);

}  // namespace platform
