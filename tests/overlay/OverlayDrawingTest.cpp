// The overlay drawn for real: statistics text read back from the window, the artwork texture,
// and no play control without a movie.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/EngineInspection.h"
#include "tests/overlay/OverlayScene.h"

namespace {

using overlaytest::LitPixels;
using overlaytest::LowestLitRow;
using overlaytest::Scene;
using testsupport::Picture;
using testsupport::Rgb;

// Rows top..bottom of a frame, as one comparable picture.
Picture Rows(const Picture& frame, int top, int bottom, int left = 0, int width = -1) {
    if (width < 0) width = frame.width - left;
    Picture part(width, bottom - top + 1, {0, 0, 0});
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < width; ++x) part.at(x, y - top) = frame.at(left + x, y);
    return part;
}

bool SamePixels(const Picture& a, const Picture& b) {
    return a.pixels == b.pixels;
}

// The rows of panel line n between cap height and baseline, clear of the descenders above.
Picture LineRows(const Picture& frame, int n, int left = 0, int width = -1) {
    return Rows(frame, n * 16 - 11, n * 16 - 1, left, width);
}

TEST(StatisticsPanel, LinesFollowTheFontHeight) {
    for (int height : {16, 24}) {
        SCOPED_TRACE(height);
        Scene scene(640, 480);
        ASSERT_TRUE(scene.ok());
        scene.engine.SetStatistics(true);
        if (height != 16) scene.engine.SetStatisticsFont("Courier", height);
        const Picture frame = scene.Draw();

        for (int line = 1; line <= 16; ++line)
            EXPECT_GT(LitPixels(frame, line * height - height / 2, line * height - 1), 0) << line;
        // "Filename: none", "FPS: ...", "Size: 0 x 0" have no descenders: their lowest row
        // is the row above the baseline at y + line x height.
        for (int line = 1; line <= 3; ++line)
            EXPECT_EQ(LowestLitRow(frame, (line - 1) * height + height / 2, line * height + 2),
                      line * height - 1)
                << line;
        EXPECT_EQ(LitPixels(frame, 16 * height + height / 2, 479), 0) << "a seventeenth line";
        EXPECT_EQ(LitPixels(frame, 0, 479, 0, 4), 0) << "text starts 4 pixels in";
        for (const Rgb& c : frame.pixels) {
            if (!overlaytest::IsLit(c)) continue;
            ASSERT_EQ(c, (Rgb{255, 255, 255})) << "statistics colour";
        }
    }
}

TEST(StatisticsPanel, OutOfRangeFormatLeavesItsLineOutAndMovesTheRestUp) {
    Scene scene(640, 480);
    ASSERT_TRUE(scene.ok());
    scene.engine.SetStatistics(true);
    const Picture normal = scene.Draw();
    scene.engine.SetFormat(kFormatCount + 2);
    const Picture shorter = scene.Draw();
    // Line 14 ("Stereo: ...") now sits where line 13 was; line 16 is gone.
    EXPECT_TRUE(SamePixels(LineRows(shorter, 13), LineRows(normal, 14)));
    EXPECT_FALSE(SamePixels(LineRows(shorter, 13), LineRows(normal, 13)));
    EXPECT_GT(LitPixels(shorter, 14 * 16 + 4, 15 * 16 - 1), 0);
    EXPECT_EQ(LitPixels(shorter, 15 * 16 + 4, 479), 0);
}

TEST(StatisticsPanel, AnaglyphPanelsInTheEyeColours) {
    testsupport::TempDir folder;
    ASSERT_TRUE(testsupport::SavePicture(Picture(64, 48, {0, 0, 0}), folder.File("right.png")));
    Scene scene(640, 480);
    ASSERT_TRUE(scene.ok());
    scene.engine.SetStereoType(ToInt(EnumStereoType::Anagryph));
    scene.engine.SetStatistics(true);
    ASSERT_TRUE(scene.engine.OpenSource(1, folder.File("right.png").c_str(), true));
    const Picture frame = scene.Draw();
    int red = 0, blue = 0, magenta = 0, other = 0;
    for (const Rgb& c : frame.pixels) {
        if (!overlaytest::IsLit(c)) continue;
        if (c == Rgb{255, 0, 0})
            ++red;
        else if (c == Rgb{0, 0, 255})
            ++blue;
        else if (c == Rgb{255, 0, 255})
            ++magenta;
        else
            ++other;
    }
    // The panels differ only where the slots differ (file name, size), so most text is shared.
    EXPECT_GT(magenta, red + blue) << "both panels add up where they overlap";
    EXPECT_GT(red, 0) << "the left panel alone";
    EXPECT_GT(blue, 0) << "the right panel alone";
    EXPECT_EQ(other, 0);
}

TEST(StatisticsPanel, SplitPanelsSitInTheirHalvesAndCombinedLayoutsDescribeSlotZero) {
    testsupport::TempDir folder;
    ASSERT_TRUE(testsupport::SavePicture(Picture(128, 48, {0, 0, 0}), folder.File("pair.png")));
    Scene scene(640, 240, folder.path().c_str());
    ASSERT_TRUE(scene.ok());
    scene.engine.SetStereoType(ToInt(EnumStereoType::HorizontallySplitted));
    scene.engine.SetStatistics(true);
    ASSERT_TRUE(scene.engine.OpenSource(0, "pair.png", true));
    Picture frame = scene.Draw();
    // The longest line, "Viewing:  x 1.00 @ (0.00, 0.00)", ends before x 260.
    EXPECT_EQ(LitPixels(frame, 0, 239, 260, 324), 0);
    EXPECT_GT(LitPixels(frame, 0, 239, 324, 330), 0) << "right panel from W/2 + 4";
    EXPECT_FALSE(SamePixels(LineRows(frame, 1, 0, 320), LineRows(frame, 1, 320, 320)))
        << "separated: the right panel shows slot 1";

    scene.engine.SetFormat(ToInt(EnumFormat::HorizontallyCombined));
    frame = scene.Draw();
    // Only the lines that fit in the window can be compared.
    for (int line = 1; line <= 16 && line * 16 <= frame.height; ++line)
        EXPECT_TRUE(SamePixels(LineRows(frame, line, 0, 320), LineRows(frame, line, 320, 320)))
            << "line " << line << ": both panels describe slot 0";
}

TEST(StatisticsPanel, LongFileNameRunsToTheWindowEdge) {
    testsupport::TempDir folder;
    // A relative name of 259 characters, the longest a slot keeps.
    std::string directory(200, 'd');
    std::filesystem::create_directory(folder.path() / directory);
    std::string name = directory + "/" + std::string(259 - 201 - 4, 'f') + ".png";
    ASSERT_EQ(name.size(), 259u);
    ASSERT_TRUE(testsupport::SavePicture(Picture(8, 8, {0, 0, 0}), folder.File(name)));
    Scene scene(640, 480, folder.path().c_str());
    ASSERT_TRUE(scene.ok());
    scene.engine.SetStatistics(true);
    ASSERT_TRUE(scene.engine.OpenSource(0, name.c_str(), true));
    ASSERT_STREQ(scene.engine.GetFileName(0), name.c_str());
    const Picture frame = scene.Draw();
    EXPECT_GT(LitPixels(frame, 2, 15, 630, 640), 0) << "line 1 reaches the right edge";
    EXPECT_GT(LitPixels(frame, 16 * 16 - 8, 16 * 16 - 1), 0) << "and the panel goes on";
}

// The columns of line 1 in which two frames differ: first and last, or -1 when none.
std::pair<int, int> DifferingColumns(const Picture& a, const Picture& b) {
    const Picture lineA = LineRows(a, 1), lineB = LineRows(b, 1);
    int first = -1, last = -1;
    for (int x = 0; x < lineA.width; ++x)
        for (int y = 0; y < lineA.height; ++y)
            if (!(lineA.at(x, y) == lineB.at(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// File names are UTF-8: an ö is one glyph of the font's own set, not two wrong ones, and a
// character the set lacks is a question mark.
TEST(StatisticsPanel, FileNamesShowInTheFontsCharacters) {
    testsupport::TempDir folder;
    auto frameFor = [&](const std::string& name) {
        EXPECT_TRUE(testsupport::SavePicture(Picture(8, 8, {0, 0, 0}), folder.File("p.png")));
        std::filesystem::rename(folder.File("p.png"), folder.File(name));
        Scene scene(640, 480, folder.path().c_str());
        EXPECT_TRUE(scene.ok());
        scene.engine.SetStatistics(true);
        EXPECT_TRUE(scene.engine.OpenSource(0, name.c_str(), true));
        return scene.Draw();
    };
    const Picture plain = frameFor("o.png"), question = frameFor("?.png"),
                  umlaut = frameFor("\xc3\xb6.png"), foreign = frameFor("\xe6\x97\xa5.png"),
                  broken = frameFor("\xff.png");
    // Only the one character's cell differs: what follows it stays in place.
    const auto [first, last] = DifferingColumns(plain, umlaut);
    ASSERT_GE(first, 0) << "the umlaut is drawn";
    EXPECT_LT(last - first, 16) << "one glyph, not two";
    EXPECT_GE(DifferingColumns(question, umlaut).first, 0) << "and it is not a question mark";
    EXPECT_EQ(DifferingColumns(question, foreign).first, -1) << "a character the set lacks";
    EXPECT_EQ(DifferingColumns(question, broken).first, -1) << "a byte that is not UTF-8";
}

TEST(PlayControl, NoBandWithoutAMovie) {
    Scene scene(320, 240);
    ASSERT_TRUE(scene.ok());
    scene.engine.SetPlayControl(ToInt(EnumPlayControl::Show));
    scene.engine.MouseMove(16, 230, false);
    const Picture frame = scene.Draw();
    EXPECT_EQ(LitPixels(frame, 0, 239), 0);
    EXPECT_EQ(Inspect(scene.engine).GetKnobPosition(), -1000);
}

TEST(Artwork, LoadedFromTheBaseDirectoryTopRowFirst) {
    Scene scene(64, 64);
    ASSERT_TRUE(scene.ok());
    ASSERT_NE(Inspect(scene.engine).GetArtworkTexture(), 0u);
    int width = 0, height = 0;
    const Picture texture =
        testsupport::ReadTexture(Inspect(scene.engine).GetArtworkTexture(), &width, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 128);
    // Texture row 16 is the middle of the image's top row of cells (the play symbol);
    // the image's bottom row of cells is empty.
    const Rgb play = texture.at(14, 16);
    EXPECT_GT(play.r + play.g + play.b, 3 * 200) << testsupport::ToString(play);
    EXPECT_EQ(texture.at(14, 112), (Rgb{0, 0, 0}));
    // The picture's own alpha comes with it: the buttons are shapes with soft edges, drawn
    // over the movie, not squares.
    std::vector<unsigned char> alpha(std::size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    EXPECT_EQ(alpha[std::size_t(16) * width + 14], 255) << "inside the play symbol";
    EXPECT_EQ(alpha[std::size_t(112) * width + 14], 0) << "an empty cell";
    EXPECT_TRUE(std::any_of(alpha.begin(), alpha.end(), [](unsigned char a) {
        return a > 0 && a < 255;
    })) << "soft edges";

    Scene without(64, 64, "/nonexistent-folder");
    ASSERT_TRUE(without.ok());
    EXPECT_EQ(Inspect(without.engine).GetArtworkTexture(), 0u);
}

// A gui.png that is not a usable picture means no artwork: never a hang, never a huge
// allocation.
TEST(Artwork, ABrokenOrHostileFileMeansNoArtwork) {
    const std::string real = testsupport::ReadBytes(std::string(DUOVUE_PROGRAM_DIR) + "/gui.png");
    ASSERT_GT(real.size(), 100u);
    struct Case {
        const char* what;
        std::string bytes;  // empty: a pipe that nobody writes to
    };
    // The PNG header declares 60000 x 60000 pixels.
    std::string huge = real;
    huge.replace(16, 8, std::string("\x00\x00\xea\x60\x00\x00\xea\x60", 8));
    // A picture of another kind named gui.png: only the PNG decoder may see the file.
    testsupport::TempDir scratch;
    ASSERT_TRUE(testsupport::SavePicture(Picture(64, 64, {255, 255, 255}), scratch.File("a.bmp")));
    const std::string bmp = testsupport::ReadBytes(scratch.File("a.bmp"));
    const Case cases[] = {
        {"a pipe", ""},
        {"cut short", real.substr(0, real.size() / 2)},
        {"a huge declared size", huge},
        {"not a picture", std::string(4096, 'x')},
        {"another kind of picture", bmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        const std::string file = folder.File("gui.png");
        if (c.bytes.empty())
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else
            testsupport::WriteBytes(file, c.bytes);
        const std::string base = folder.path().string();
        Scene scene(64, 64, base.c_str());
        ASSERT_TRUE(scene.ok());
        EXPECT_EQ(Inspect(scene.engine).GetArtworkTexture(), 0u);
    }
}

}  // namespace
