#include "platform/GLFont.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/FontMatch.h"

namespace platform {

// Glyph rows are packed tight, most significant bit first; glBitmap reads them with the unpack
// state current when it is compiled or called. Undone by glPopClientAttrib.
static void PushGlyphUnpackState() {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
}

// Keeps each glyph as it will go into its list; no GL, so any thread may rasterise.
struct GlyphRecorder {
    FontGlyphs& copy;

    void Keep(unsigned code, int width, int height, float xOrigin, float yOrigin, float advance,
              const GLubyte* rows, std::size_t rowBytes) {
        FontGlyphs::Glyph& glyph = copy.glyphs_[code];
        glyph = {width, height, xOrigin, yOrigin, advance, copy.rows_.size()};
        if (rows != nullptr) copy.rows_.insert(copy.rows_.end(), rows, rows + rowBytes);
    }
    void Finish() { copy.built_ = true; }
};

void FontGlyphs::Clear() {
    if (atlas_ != 0) {
        const GLuint name = atlas_;
        glDeleteTextures(1, &name);
        atlas_ = 0;
    }
    glyphs_ = {};
    rows_.clear();
    built_ = false;
}

FontGlyphs::Bitmap FontGlyphs::BitmapOf(unsigned char code) const {
    if (code >= glyphs_.size()) return {};
    const Glyph& g = glyphs_[code];
    return {g.width,   g.height,  g.xOrigin,
            g.yOrigin, g.advance, g.width > 0 && g.height > 0 ? rows_.data() + g.offset : nullptr};
}

void FontGlyphs::Draw(const char* text, std::size_t length) const {
    static const GLubyte nothing[1] = {0};
    PushGlyphUnpackState();
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        if (code >= glyphs_.size()) continue;
        const Glyph& glyph = glyphs_[code];
        const GLubyte* rows = glyph.width > 0 ? rows_.data() + glyph.offset : nothing;
        glBitmap(glyph.width, glyph.height, glyph.xOrigin, glyph.yOrigin, glyph.advance, 0.0f,
                 rows);
    }
    glPopClientAttrib();
}

void FontGlyphs::BuildAtlas() const {
    int cellWidth = 1, cellHeight = 1;
    for (const Glyph& g : glyphs_) {
        cellWidth = std::max(cellWidth, g.width);
        cellHeight = std::max(cellHeight, g.height);
    }
    // Sixteen glyphs a row with a clear texel between cells; power-of-two sides for GL 1.1.
    auto pow2 = [](int n) {
        int p = 64;
        while (p < n) p *= 2;
        return p;
    };
    atlasWidth_ = pow2(16 * (cellWidth + 1));
    atlasHeight_ = pow2(16 * (cellHeight + 1));
    std::vector<GLubyte> alpha(std::size_t(atlasWidth_) * atlasHeight_, 0);
    for (std::size_t code = 0; code < glyphs_.size(); ++code) {
        const Glyph& g = glyphs_[code];
        cellX_[code] = int(code % 16) * (cellWidth + 1);
        cellY_[code] = int(code / 16) * (cellHeight + 1);
        const int rowBytes = (g.width + 7) / 8;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (rows_[g.offset + std::size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8)))
                    alpha[std::size_t(cellY_[code] + y) * atlasWidth_ + cellX_[code] + x] = 255;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    atlas_ = name;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    PushGlyphUnpackState();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlasWidth_, atlasHeight_, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, alpha.data());
    glPopClientAttrib();
    glPopAttrib();
}

void FontGlyphs::DrawCached(const char* text, std::size_t length) const {
    // A raster position outside the view draws no bitmap at all, and moves nowhere.
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid || !built_) return;
    // A bitmap's fragments carry the colour latched at the raster position, alpha and all. The
    // texture's alpha test below must let every one of them through, which it cannot for a
    // colour of no alpha: that rare text goes as bitmaps.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
    if (!(colour[3] > 0.0f)) {
        Draw(text, length);
        return;
    }
    if (atlas_ == 0) BuildAtlas();
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT |
                 GL_CURRENT_BIT);
    // Window pixels, y upwards, as the raster position is given.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1.0,
            1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // An alpha texture modulates only the alpha, by 1 in the glyph and 0 around it: the glyph's
    // fragments are the bitmap's, the others fail the alpha test.
    glColor4fv(colour);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);

    const float sw = 1.0f / float(atlasWidth_), tw = 1.0f / float(atlasHeight_);
    float pen = 0.0f;
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        if (code >= glyphs_.size()) continue;
        const Glyph& g = glyphs_[code];
        if (g.width > 0 && g.height > 0) {
            // Where Mesa puts a bitmap's lower-left pixel, its small bias included: a raster
            // position a rounding short of a whole pixel still lands on that pixel.
            constexpr float kBias = 0.0001f;
            const float x0 = std::floor(raster[0] + pen + kBias - g.xOrigin);
            const float y0 = std::floor(raster[1] + kBias - g.yOrigin);
            const float x1 = x0 + float(g.width), y1 = y0 + float(g.height);
            const float s0 = float(cellX_[code]) * sw, s1 = float(cellX_[code] + g.width) * sw;
            const float t0 = float(cellY_[code]) * tw, t1 = float(cellY_[code] + g.height) * tw;
            glTexCoord2f(s0, t0);
            glVertex2f(x0, y0);
            glTexCoord2f(s1, t0);
            glVertex2f(x1, y0);
            glTexCoord2f(s1, t1);
            glVertex2f(x1, y1);
            glTexCoord2f(s0, t1);
            glVertex2f(x0, y1);
        }
        pen += g.advance;
    }
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    // The raster position moves on as the bitmaps would have moved it.
    static const GLubyte nothing[1] = {0};
    glBitmap(0, 0, 0.0f, 0.0f, pen, 0.0f, nothing);
}

namespace {

constexpr unsigned kGlyphCount = 255;

// Sizes the face so that ascent plus descent fill the cell height, as a Windows font of that
// cell height does: the em is smaller than the cell by the font's own leading.
bool SetCellHeight(FT_Face face, int height) {
    if (!FT_IS_SCALABLE(face)) {
        if (face->num_fixed_sizes <= 0) return false;
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(face->available_sizes[i].height - height) <
                std::abs(face->available_sizes[best].height - height))
                best = i;
        return FT_Select_Size(face, best) == 0;
    }
    long cell = face->ascender - face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
        cell = os2->usWinAscent + os2->usWinDescent;
    if (cell <= 0) cell = face->units_per_EM;
    FT_F26Dot6 em = static_cast<FT_F26Dot6>(height) * 64 * face->units_per_EM / cell;
    if (em < 64) em = 64;
    return FT_Set_Char_Size(face, 0, em, 72, 72) == 0;
}

// Heights as a Windows font takes them: a positive height is the cell, a negative one the
// character height without the leading above it, 0 a default size. A height comes from the
// user's options file; beyond the largest one each glyph list would take megabytes for a
// panel no screen can show, so larger ones are drawn at the largest.
constexpr int kDefaultCellHeight = 16;
constexpr int kLargestHeight = 512;

bool SetFontHeight(FT_Face face, int height) {
    if (height == 0) return SetCellHeight(face, kDefaultCellHeight);
    if (height > 0) return SetCellHeight(face, std::min(height, kLargestHeight));
    const int character = height < -kLargestHeight ? kLargestHeight : -height;
    if (!FT_IS_SCALABLE(face)) return SetCellHeight(face, character);
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(character)) == 0;
}

// The advance every list gets when its own glyph is missing or blank: fixed pitch means one
// width for all, and a blank must still move the raster position.
float CellAdvance(FT_Face face) {
    if (FT_Load_Char(face, '0', FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
        return static_cast<float>(face->glyph->advance.x) / 64.0f;
    return static_cast<float>(face->size->metrics.max_advance) / 64.0f;
}

// An empty glyph moves the raster position by its advance alone.
void KeepEmptyGlyph(GlyphRecorder& recorder, unsigned code, float advance) {
    recorder.Keep(code, 0, 0, 0.0f, 0.0f, advance, nullptr, 0);
}

// One glyph as its list will draw it. GL wants the bottom row first and, at unpack alignment 1,
// rows packed tight; FreeType delivers the top row first with its own pitch.
void KeepGlyph(GlyphRecorder& recorder, unsigned code, FT_GlyphSlot glyph, float fallbackAdvance,
               std::vector<GLubyte>& rows) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    float advance =
        glyph->advance.x != 0 ? static_cast<float>(glyph->advance.x) / 64.0f : fallbackAdvance;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) {
        KeepEmptyGlyph(recorder, code, advance);
        return;
    }
    const unsigned width = bitmap.width, height = bitmap.rows;
    const unsigned rowBytes = (width + 7) / 8;
    rows.assign(std::size_t(rowBytes) * height, 0);
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* source = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        GLubyte* target = &rows[std::size_t(height - 1 - y) * rowBytes];
        for (unsigned x = 0; x < width; ++x) {
            bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                          ? (source[x / 8] & (0x80 >> (x % 8))) != 0
                          : source[x] >= 128;
            if (on) target[x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
    }
    recorder.Keep(code, static_cast<int>(width), static_cast<int>(height),
                  static_cast<float>(-glyph->bitmap_left),
                  static_cast<float>(static_cast<int>(height) - glyph->bitmap_top), advance,
                  rows.data(), rows.size());
}

void KeepBlankGlyphs(GlyphRecorder& recorder) {
    for (unsigned code = 0; code < kGlyphCount; ++code) KeepEmptyGlyph(recorder, code, 0.0f);
}

}  // namespace

bool RasteriseFont(const char* face, int height, FontGlyphs& glyphs) {
    bool built = false;
    glyphs.glyphs_ = {};
    glyphs.rows_.clear();
    glyphs.built_ = false;
    GlyphRecorder recorder{glyphs};
    FontFile file;
    FT_Library library = nullptr;
    FT_Face fontFace = nullptr;
    if (MatchFixedPitchFont(face, file) && FT_Init_FreeType(&library) == 0 &&
        FT_New_Face(library, file.path.c_str(), file.index, &fontFace) == 0 &&
        SetFontHeight(fontFace, height)) {
        FT_Select_Charmap(fontFace, FT_ENCODING_UNICODE);
        const float advance = CellAdvance(fontFace);
        std::vector<GLubyte> rows;
        for (unsigned code = 0; code < kGlyphCount; ++code) {
            unsigned unicode = AnsiToUnicode(static_cast<unsigned char>(code));
            FT_UInt index =
                unicode >= 32 && unicode != 127 ? FT_Get_Char_Index(fontFace, unicode) : 0;
            if (index == 0 ||
                FT_Load_Glyph(fontFace, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
                KeepEmptyGlyph(recorder, code, advance);
                continue;
            }
            KeepGlyph(recorder, code, fontFace->glyph, advance, rows);
        }
        built = true;
    }
    if (!built) KeepBlankGlyphs(recorder);
    recorder.Finish();
    if (fontFace != nullptr) FT_Done_Face(fontFace);
    if (library != nullptr) FT_Done_FreeType(library);
    return built;
}

void CompileFontLists(const FontGlyphs& glyphs, unsigned listBase) {
    PushGlyphUnpackState();
    // Mesa compiles a bitmap without data as nothing at all, advance included: a valid pointer
    // goes in even for an empty glyph.
    static const GLubyte nothing[1] = {0};
    for (unsigned code = 0; code < kGlyphCount; ++code) {
        const FontGlyphs::Glyph& glyph = glyphs.glyphs_[code];
        glNewList(listBase + code, GL_COMPILE);
        glBitmap(glyph.width, glyph.height, glyph.xOrigin, glyph.yOrigin, glyph.advance, 0.0f,
                 glyph.width > 0 ? glyphs.rows_.data() + glyph.offset : nothing);
        glEndList();
    }
    glPopClientAttrib();
}

bool BuildFontLists(const char* face, int height, unsigned listBase, FontGlyphs* copy) {
    FontGlyphs own;
    FontGlyphs& glyphs = copy != nullptr ? *copy : own;
    if (copy != nullptr) copy->Clear();
    const bool loaded = RasteriseFont(face, height, glyphs);
    CompileFontLists(glyphs, listBase);
    return loaded;
}

void DeleteFontLists(unsigned listBase) {
    if (glIsList(listBase)) glDeleteLists(listBase, kGlyphCount);
}

}  // namespace platform
