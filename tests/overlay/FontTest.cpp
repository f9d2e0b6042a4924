// The bitmap-font layer: face matching with fontconfig and the glyph lists it builds.
#include <GL/gl.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/EarlyFonts.h"
#include "engine/OverlayState.h"
#include "engine/StereoEngine.h"
#include "platform/FontMatch.h"
#include "platform/GLFont.h"
#include "tests/overlay/OverlayScene.h"

namespace {

bool IsFixedWidthFile(const platform::FontFile& font) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face;
    bool fixed = false;
    if (FT_New_Face(library, font.path.c_str(), font.index, &face) == 0) {
        fixed = FT_IS_FIXED_WIDTH(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return fixed;
}

TEST(FontMatch, EveryNameResolvesToAFixedPitchFace) {
    for (const char* name :
         {"Courier", "System", "DejaVu Sans", "Times New Roman", "", "no such"}) {
        platform::FontFile font;
        ASSERT_TRUE(platform::MatchFixedPitchFont(name, font)) << name;
        EXPECT_TRUE(IsFixedWidthFile(font)) << name << " gave " << font.path;
    }
}

TEST(FontMatch, PinnedFontSetGivesDejaVuSansMono) {
    if (std::getenv("FONTCONFIG_FILE") == nullptr) GTEST_SKIP() << "font set not pinned";
    for (const char* name : {"Courier", "System", "DejaVu Sans"}) {
        platform::FontFile font;
        ASSERT_TRUE(platform::MatchFixedPitchFont(name, font));
        EXPECT_EQ(font.family, "DejaVu Sans Mono") << name;
    }
}

TEST(FontMatch, SingleByteCodesAsWindows1252AndLatin1) {
    const std::pair<unsigned char, unsigned> cases[] = {
        {65, 65},      {127, 127},    {128, 0x20AC}, {129, 0},    {150, 0x2013},
        {156, 0x0153}, {159, 0x0178}, {160, 160},    {233, 0xE9}, {254, 0xFE}};
    for (auto [code, unicode] : cases) EXPECT_EQ(platform::AnsiToUnicode(code), unicode) << +code;
}

// Draws text at a baseline and returns the raster position's x afterwards.
int DrawText(unsigned listBase, const char* text, int x, int baseline) {
    glListBase(listBase);
    glRasterPos2i(x, baseline);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    GLint position[4];
    glGetIntegerv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
}

struct Box {
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;  // window pixels, y upwards
};

Box LitBox(int width, int height) {
    testsupport::Picture frame = overlaytest::ReadBackBuffer(width, height);
    Box box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (overlaytest::IsLit(frame.at(x, y))) {
                int up = height - 1 - y;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, up);
                box.top = std::max(box.top, up);
            }
    return box;
}

// Window pixels with y upwards, untextured white.
void DrawInWindowPixels(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
}

TEST(FontLists, FixedPitchGlyphsSizedToTheCell) {
    const int W = 160, H = 80, baseline = 30;
    testsupport::GLTestWindow window(W, H);
    ASSERT_TRUE(window.ok());
    DrawInWindowPixels(W, H);
    const unsigned base = 2000;
    for (int height : {14, 16, 24}) {
        SCOPED_TRACE(height);
        ASSERT_TRUE(platform::BuildFontLists("Courier", height, base));
        EXPECT_TRUE(glIsList(base) && glIsList(base + 254));

        // One advance for every code, blanks and missing glyphs included.
        const int advance = DrawText(base, "M", 10, baseline) - 10;
        EXPECT_GT(advance, height / 3);
        EXPECT_LT(advance, height);
        for (const char* text : {"i", " ", "\x01", "\x81", "\xE9", "\x80"})
            EXPECT_EQ(DrawText(base, text, 10, baseline) - 10, advance) << int(text[0] & 0xFF);
        EXPECT_EQ(DrawText(base, "0123456789", 10, baseline) - 10, 10 * advance);

        // A capital stands on the baseline and fills most of the cell above it.
        glClear(GL_COLOR_BUFFER_BIT);
        DrawText(base, "H", 10, baseline);
        Box capital = LitBox(W, H);
        EXPECT_EQ(capital.bottom, baseline);
        EXPECT_GE(capital.top - capital.bottom + 1, height * 55 / 100);
        EXPECT_LE(capital.top - capital.bottom + 1, height * 85 / 100);
        EXPECT_GE(capital.left, 10);

        // A descender goes below it; the euro sign of Windows-1252 has a glyph.
        glClear(GL_COLOR_BUFFER_BIT);
        DrawText(base, "g", 10, baseline);
        EXPECT_LT(LitBox(W, H).bottom, baseline);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawText(base, "\x80", 10, baseline);
        EXPECT_GE(LitBox(W, H).right, 10);

        platform::DeleteFontLists(base);
        EXPECT_FALSE(glIsList(base));
    }
}

// Heights as a Windows font takes them, and no more than a screen can use: a huge height
// from an options file must not take gigabytes.
TEST(FontLists, ZeroNegativeAndHugeHeights) {
    const int W = 1200, H = 80;
    testsupport::GLTestWindow window(W, H);
    ASSERT_TRUE(window.ok());
    DrawInWindowPixels(W, H);
    const unsigned base = 2500;
    auto advanceAt = [&](int height) {
        EXPECT_TRUE(platform::BuildFontLists("Courier", height, base)) << height;
        const int advance = DrawText(base, "M", 0, 10);
        platform::DeleteFontLists(base);
        return advance;
    };
    const int cell16 = advanceAt(16);
    EXPECT_EQ(advanceAt(0), cell16) << "0 is the default size";
    EXPECT_GT(advanceAt(-16), cell16) << "a character of 16 is larger than a cell of 16";
    EXPECT_LT(advanceAt(-16), advanceAt(24));
    EXPECT_EQ(advanceAt(100000), advanceAt(512));
    EXPECT_EQ(advanceAt(-100000), advanceAt(-512));
}

// Text is drawn from a copy of the lists' glyphs rather than through the lists (much faster
// on Mesa); the two must give the same pixels and leave the raster position in the same place,
// for every code, in every size, and with a face that falls back.
TEST(FontLists, TheGlyphCopyDrawsExactlyWhatTheListsDraw) {
    const int W = 640, H = 200;
    testsupport::GLTestWindow window(W, H);
    ASSERT_TRUE(window.ok());
    DrawInWindowPixels(W, H);
    auto readBack = [&] {
        std::vector<unsigned char> pixels(std::size_t(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    // Every code 0-255 (255 has no list), 32 to a line.
    std::string codes;
    for (int c = 0; c < 256; ++c) codes += static_cast<char>(c);
    const unsigned base = 3000;
    struct Case {
        const char* face;
        int height;
    };
    for (const Case& c : {Case{"Courier", 14}, Case{"System", 16}, Case{"Courier", 24},
                          Case{"No Such Face At All", 16}}) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        platform::FontGlyphs copy;
        ASSERT_TRUE(platform::BuildFontLists(c.face, c.height, base, &copy));
        ASSERT_FALSE(copy.empty());
        std::vector<int> listEnds, copyEnds;
        glClear(GL_COLOR_BUFFER_BIT);
        auto rasterX = [] {
            GLint position[4];
            glGetIntegerv(GL_CURRENT_RASTER_POSITION, position);
            return position[0];
        };
        glListBase(base);
        for (int line = 0; line < 8; ++line) {
            glRasterPos2i(4, H - (line + 1) * 24);
            glCallLists(32, GL_UNSIGNED_BYTE, codes.data() + line * 32);
            listEnds.push_back(rasterX());
        }
        const std::vector<unsigned char> throughLists = readBack();
        // Rasterised on a thread of its own and compiled into lists afterwards, as a start
        // does it: the same lists.
        {
            platform::FontGlyphs early;
            std::thread([&] { platform::RasteriseFont(c.face, c.height, early); }).join();
            const unsigned earlyBase = base + 500;
            platform::CompileFontLists(early, earlyBase);
            glClear(GL_COLOR_BUFFER_BIT);
            glListBase(earlyBase);
            std::vector<int> earlyEnds;
            for (int line = 0; line < 8; ++line) {
                glRasterPos2i(4, H - (line + 1) * 24);
                glCallLists(32, GL_UNSIGNED_BYTE, codes.data() + line * 32);
                earlyEnds.push_back(rasterX());
            }
            EXPECT_EQ(earlyEnds, listEnds);
            EXPECT_TRUE(readBack() == throughLists) << "the early lists differ";
            platform::DeleteFontLists(earlyBase);
            early.Clear();
            glListBase(base);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        for (int line = 0; line < 8; ++line) {
            glRasterPos2i(4, H - (line + 1) * 24);
            copy.Draw(codes.data() + line * 32, 32);
            copyEnds.push_back(rasterX());
        }
        EXPECT_EQ(copyEnds, listEnds);
        const std::vector<unsigned char> fromCopy = readBack();
        EXPECT_GT(std::count(fromCopy.begin(), fromCopy.end(), 255), 1000) << "text was drawn";
        EXPECT_TRUE(fromCopy == throughLists) << "the copy's pixels differ from the lists'";
        // And from the glyph texture, in a colour, blended over what is there, with the lines
        // at odd raster positions and one starting outside the window (which draws nothing).
        auto drawLines = [&](bool cached, float alpha, std::vector<int>& ends) {
            glClearColor(0.1f, 0.2f, 0.3f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glColor4f(0.8f, 0.25f, 0.5f, alpha);
            glListBase(base);
            for (int line = 0; line < 9; ++line) {
                glRasterPos2f(line == 8 ? -3.0f : 3.5f + line, H - (line + 1) * 23 + 0.25f);
                if (cached)
                    copy.DrawCached(codes.data() + line * 32, line == 8 ? 2 : 32);
                else
                    glCallLists(line == 8 ? 2 : 32, GL_UNSIGNED_BYTE, codes.data() + line * 32);
                ends.push_back(rasterX());
            }
            glDisable(GL_BLEND);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            const std::vector<unsigned char> pixels = readBack();
            glColor3f(1, 1, 1);
            return pixels;
        };
        // Alpha 0 as well: the play control's time fades out to it.
        for (float alpha : {0.6f, 1.0f, 0.0f}) {
            std::vector<int> tintedListEnds, cachedEnds;
            const std::vector<unsigned char> tintedLists = drawLines(false, alpha, tintedListEnds);
            const std::vector<unsigned char> cached = drawLines(true, alpha, cachedEnds);
            EXPECT_EQ(cachedEnds, tintedListEnds) << alpha;
            EXPECT_TRUE(cached == tintedLists)
                << "alpha " << alpha << ": the glyph texture's pixels differ from the lists'";
        }
        platform::DeleteFontLists(base);
        copy.Clear();
        EXPECT_TRUE(copy.empty());
    }
}

}  // namespace

// Fonts prepared ahead of InitGL become the engine's lists, and a statistics font set after
// the preparation is the one the lists hold.
TEST(EngineFonts, PreparedFontsAreTheListsOfTheFontSetLast) {
    const int W = 320, H = 80;
    testsupport::GLTestWindow window(W, H);
    ASSERT_TRUE(window.ok());
    DrawInWindowPixels(W, H);
    const std::string text = "Hg0@\xE9\x80 Mi";
    auto drawn = [&](unsigned base) {
        glClear(GL_COLOR_BUFFER_BIT);
        glListBase(base);
        glRasterPos2i(4, 30);
        glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
        std::vector<unsigned char> pixels(std::size_t(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    struct Case {
        bool prepared;
        const char* face;  // set after the preparation, or null
        int height;
    };
    for (const Case& c : {Case{true, nullptr, 16}, Case{true, "Courier", 24},
                          Case{true, "System", 16}, Case{false, nullptr, 16}}) {
        SCOPED_TRACE(std::string(c.prepared ? "prepared, " : "") + (c.face ? c.face : "default") +
                     " " + std::to_string(c.height));
        StereoEngine engine;
        if (c.prepared) engine.PrepareFonts();
        if (c.face != nullptr) engine.SetStatisticsFont(c.face, c.height);
        engine.InitGL();
        const unsigned expected = 6000;
        ASSERT_TRUE(platform::BuildFontLists(c.face ? c.face : "Courier", c.height, expected));
        const std::vector<unsigned char> statistics = drawn(expected);
        EXPECT_GT(std::count(statistics.begin(), statistics.end(), 255), 100) << "text was drawn";
        EXPECT_TRUE(drawn(kStatisticsListBase) == statistics) << "statistics lists";
        ASSERT_TRUE(platform::BuildFontLists(kPlayControlFace, kPlayControlHeight, expected));
        EXPECT_TRUE(drawn(kPlayControlListBase) == drawn(expected)) << "play-control lists";
        platform::DeleteFontLists(expected);
        engine.ReleaseGL();
    }
}
