#include "platform/GLFont.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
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

// Compiles each glyph into its list and, when asked, keeps a copy of what went in.
struct GlyphRecorder {
    FontGlyphs* copy;

    void Compile(unsigned listBase, unsigned code, int width, int height, float xOrigin,
                 float yOrigin, float advance, const GLubyte* rows, std::size_t rowBytes) {
        static const GLubyte nothing[1] = {0};
        glNewList(listBase + code, GL_COMPILE);
        glBitmap(width, height, xOrigin, yOrigin, advance, 0.0f, rows ? rows : nothing);
        glEndList();
        if (copy == nullptr) return;
        FontGlyphs::Glyph& glyph = copy->glyphs_[code];
        glyph = {width, height, xOrigin, yOrigin, advance, copy->rows_.size()};
        if (rows != nullptr) copy->rows_.insert(copy->rows_.end(), rows, rows + rowBytes);
    }
    void Finish() {
        if (copy != nullptr) copy->built_ = true;
    }
};

void FontGlyphs::Clear() {
    glyphs_ = {};
    rows_.clear();
    built_ = false;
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

// Mesa compiles a bitmap without data as nothing at all, advance included: a valid pointer
// goes in even for an empty glyph.
void CompileEmptyGlyph(GlyphRecorder& recorder, unsigned listBase, unsigned code, float advance) {
    recorder.Compile(listBase, code, 0, 0, 0.0f, 0.0f, advance, nullptr, 0);
}

// One glyph as a bitmap list. GL wants the bottom row first and, at unpack alignment 1, rows
// packed tight; FreeType delivers the top row first with its own pitch.
void CompileGlyph(GlyphRecorder& recorder, unsigned listBase, unsigned code, FT_GlyphSlot glyph,
                  float fallbackAdvance, std::vector<GLubyte>& rows) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    float advance =
        glyph->advance.x != 0 ? static_cast<float>(glyph->advance.x) / 64.0f : fallbackAdvance;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) {
        CompileEmptyGlyph(recorder, listBase, code, advance);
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
    recorder.Compile(listBase, code, static_cast<int>(width), static_cast<int>(height),
                     static_cast<float>(-glyph->bitmap_left),
                     static_cast<float>(static_cast<int>(height) - glyph->bitmap_top), advance,
                     rows.data(), rows.size());
}

void CompileBlankLists(GlyphRecorder& recorder, unsigned listBase) {
    for (unsigned code = 0; code < kGlyphCount; ++code)
        CompileEmptyGlyph(recorder, listBase, code, 0.0f);
}

}  // namespace

bool BuildFontLists(const char* face, int height, unsigned listBase, FontGlyphs* copy) {
    PushGlyphUnpackState();

    bool built = false;
    if (copy != nullptr) copy->Clear();
    GlyphRecorder recorder{copy};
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
                CompileEmptyGlyph(recorder, listBase, code, advance);
                continue;
            }
            CompileGlyph(recorder, listBase, code, fontFace->glyph, advance, rows);
        }
        built = true;
    }
    if (!built) CompileBlankLists(recorder, listBase);
    recorder.Finish();
    if (fontFace != nullptr) FT_Done_Face(fontFace);
    if (library != nullptr) FT_Done_FreeType(library);
    glPopClientAttrib();
    return built;
}

void DeleteFontLists(unsigned listBase) {
    if (glIsList(listBase)) glDeleteLists(listBase, kGlyphCount);
}

}  // namespace platform
