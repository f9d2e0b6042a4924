// Opening still images into the eye slots, with a real GL context: the texture is read back.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/ImageHelperClient.h"
#include "engine/PicturePrefetch.h"
#include "engine/StereoEngine.h"
#include "protocol/ImageCheck.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"

namespace {

using testsupport::GLTestWindow;
using testsupport::Picture;
using testsupport::Rgb;
using testsupport::TempDir;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// 9 x 6 with a distinct colour in each quadrant, so a flip or a mirror shows.
Picture QuadrantPicture() {
    Picture p(9, 6, kBlack);
    p.Fill(0, 0, 4, 3, kRed);    // top left
    p.Fill(4, 0, 5, 3, kGreen);  // top right
    p.Fill(0, 3, 4, 3, kBlue);   // bottom left
    p.Fill(4, 3, 5, 3, kWhite);  // bottom right
    return p;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class SourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(64, 64);
        ASSERT_TRUE(window->ok()) << "no GL window (Xvfb missing?)";
    }
    std::unique_ptr<GLTestWindow> window;
    TempDir dir;
};

struct TypeCase {
    const char* name;  // the file written, and opened
    int tolerance;     // lossy formats
    bool stereoPair;
};

TEST_F(SourcesTest, EveryImageTypeLandsBottomRowFirstInTheLowerLeftCorner) {
    const TypeCase cases[] = {
        {"q.png", 0, false},   {"q.bmp", 0, false}, {"q.tga", 0, false},  {"q.jpg", 60, false},
        {"q.jpeg", 60, false}, {"q.pnm", 0, false}, {"q.sgi", 0, false},  {"q.tif", 0, false},
        {"Q.PNG", 0, false},   {"q.jps", 60, true}, {"q.pns", 0, true},   {"q.bms", 0, true},
        {"q.tiff", 0, false},  {"q.psd", 0, false}, {"q.raw", 0, false},  {"q.pgm", 0, false},
        {"q.pbm", 0, false},   {"q.rgb", 0, false}, {"q.rgba", 0, false}, {"q.bw", 0, false},
        {"q.gif", 0, false},   {"q.gis", 0, true},
    };
    const Picture picture = QuadrantPicture();
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // DevIL writes by extension; stereo-pair files are plain JPEG/PNG/BMP inside.
        std::string real = dir.File(std::string("real_") + c.name);
        std::string ext = std::filesystem::path(c.name).extension().string();
        std::string writeAs = real;
        if (ext == ".jps" || ext == ".JPS") writeAs += ".jpg";
        if (ext == ".pns") writeAs += ".png";
        if (ext == ".bms") writeAs += ".bmp";
        if (ext == ".PNG") writeAs += ".png";
        if (ext == ".tiff") writeAs += ".tif";
        if (ext == ".pgm" || ext == ".pbm") writeAs += ".pnm";
        if (ext == ".rgb" || ext == ".rgba" || ext == ".bw") writeAs += ".sgi";
        if (ext == ".gif" || ext == ".gis") {
            // The image library reads GIF but cannot write it.
            ASSERT_TRUE(testsupport::SavePicture(picture, real + ".png"));
            const std::string convert = "convert '" + real + ".png' 'gif:" + real + "'";
            if (std::system(convert.c_str()) != 0) GTEST_SKIP() << "no GIF writer here";
            writeAs = real + ".gif";
            std::filesystem::rename(real, writeAs);
        }
        if (ext == ".raw") {
            // The library's raw layout: width, height, depth, bytes per pixel and per channel,
            // then the samples, top row first (the table flips raw files).
            std::string raw;
            for (std::uint32_t v :
                 {std::uint32_t(picture.width), std::uint32_t(picture.height), 1u})
                for (int b = 0; b < 4; ++b) raw += static_cast<char>((v >> (8 * b)) & 0xFF);
            raw += "\x03\x01";
            for (const Rgb& c : picture.pixels)
                raw += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
            testsupport::WriteBytes(writeAs, raw);
        } else if (ext != ".gif" && ext != ".gis") {
            ASSERT_TRUE(testsupport::SavePicture(picture, writeAs));
        }
        std::filesystem::rename(writeAs, dir.File(c.name));

        StereoEngine engine;
        engine.SetBaseColor(0.5f, 0.25f, 1.0f);
        engine.InitGL();
        ASSERT_TRUE(engine.OpenSource(0, dir.File(c.name).c_str(), true));
        EXPECT_EQ(engine.GetFormat(), c.stereoPair ? ToInt(EnumFormat::HorizontallyCombined)
                                                   : ToInt(EnumFormat::Separated));
        EXPECT_EQ(engine.GetSourceWidth(0), 9u);
        EXPECT_EQ(engine.GetSourceHeight(0), 6u);
        EXPECT_EQ(engine.GetSourceDuration(0), 0.0);
        // The smallest step beyond the picture each way, which is the smallest power of two.
        const unsigned side[2] = {64u, 64u};
        EXPECT_EQ(Inspect(engine).GetTextureWidth(0), side[0]);
        EXPECT_EQ(Inspect(engine).GetTextureHeight(0), side[1]);
        int w = 0, h = 0;
        Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0), &w, &h);
        ASSERT_EQ(w, int(side[0]));
        ASSERT_EQ(h, int(side[1]));
        // Texture row 0 is the picture's bottom row.
        EXPECT_TRUE(Near(texture.at(0, 0), kBlue, c.tolerance)) << ToString(texture.at(0, 0));
        EXPECT_TRUE(Near(texture.at(8, 0), kWhite, c.tolerance)) << ToString(texture.at(8, 0));
        EXPECT_TRUE(Near(texture.at(0, 5), kRed, c.tolerance)) << ToString(texture.at(0, 5));
        EXPECT_TRUE(Near(texture.at(8, 5), kGreen, c.tolerance)) << ToString(texture.at(8, 5));
        // Outside the picture: the base colour, blue-green-red stored, truncated toward zero.
        EXPECT_EQ(texture.at(9, 0), (Rgb{127, 63, 255}));
        EXPECT_EQ(texture.at(0, 6), (Rgb{127, 63, 255}));
        EXPECT_EQ(texture.at(w - 1, h - 1), (Rgb{127, 63, 255}));
        engine.ReleaseGL();
    }
}

// Valid files that the old image library refused or read wrong, and files whose name says
// another type than their content: each shows its own pixels.
TEST_F(SourcesTest, ValidFilesTheImageLibraryGetsWrongShowTheirOwnPixels) {
    struct Case {
        const char* name;
        std::string bytes;    // written as they are, or
        const char* convert;  // ImageMagick's output format for the quadrant picture
        Rgb bottomLeft, bottomRight, topLeft, topRight;
    };
    const Case cases[] = {
        // The 124-byte header that current tools write by default.
        {"v5.bmp", "", "BMP", kBlue, kWhite, kRed, kGreen},
        {"deep.psd", "", "-type TrueColor -depth 16 PSD", kBlue, kWhite, kRed, kGreen},
        // Two bytes a sample, most significant first.
        {"deep.pgm", std::string("P5\n2 2\n65535\n\xff\xff\x00\x00\x80\x00\x40\x00", 21), nullptr,
         Rgb{128, 128, 128}, Rgb{64, 64, 64}, kWhite, kBlack},
        {"deep.pnm", std::string("P6 1 1 1023\n\x03\xff\x00\x00\x01\xff", 18), nullptr,
         Rgb{255, 0, 127}, Rgb{255, 0, 127}, Rgb{255, 0, 127}, Rgb{255, 0, 127}},
        // In a bitmap 1 is black.
        {"bits.pbm", std::string("P4\n2 2\n\x80\x40", 9), nullptr, kWhite, kBlack, kBlack, kWhite},
        {"text.pbm", "P1\n2 2\n1 0\n0 1\n", nullptr, kWhite, kBlack, kBlack, kWhite},
        // The content decides the decoder; the name only where the content does not say.
        {"png-named.pbm", "", "PNG", kBlue, kWhite, kRed, kGreen},
        {"png-named.bmp", "", "PNG", kBlue, kWhite, kRed, kGreen},
        {"bmp-named.png", "", "BMP3", kBlue, kWhite, kRed, kGreen},
        {"the-usual.ppm", "", "PPM", kBlue, kWhite, kRed, kGreen},
        {"pixmap.ppm", "", "-compress none PPM", kBlue, kWhite, kRed, kGreen},
    };
    StereoEngine engine;
    engine.InitGL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        if (c.convert != nullptr) {
            ASSERT_TRUE(testsupport::SavePicture(QuadrantPicture(), file + ".png"));
            std::string format = c.convert, options;
            if (format.find(' ') != std::string::npos) {
                options = format.substr(0, format.rfind(' '));
                format = format.substr(format.rfind(' ') + 1);
            }
            const std::string convert =
                "convert '" + file + ".png' " + options + " '" + format + ":" + file + "'";
            if (std::system(convert.c_str()) != 0) GTEST_SKIP() << "no ImageMagick here";
        } else {
            testsupport::WriteBytes(file, c.bytes);
        }
        ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
        const unsigned w = engine.GetSourceWidth(0), h = engine.GetSourceHeight(0);
        Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0));
        EXPECT_EQ(texture.at(0, 0), c.bottomLeft) << ToString(texture.at(0, 0));
        EXPECT_EQ(texture.at(int(w) - 1, 0), c.bottomRight) << ToString(texture.at(int(w) - 1, 0));
        EXPECT_EQ(texture.at(0, int(h) - 1), c.topLeft) << ToString(texture.at(0, int(h) - 1));
        EXPECT_EQ(texture.at(int(w) - 1, int(h) - 1), c.topRight)
            << ToString(texture.at(int(w) - 1, int(h) - 1));
    }
}

// Pictures of a megapixel and more are packed in bands by several threads and uploaded band
// by band: every row must still land in its own place, bottom row first, whatever order and
// channel layout the file stores.
TEST_F(SourcesTest, EveryRowOfALargePictureLandsInItsPlace) {
    const unsigned width = 1283, height = 1001;  // bands of uneven size, rows of odd length
    Picture picture(width, height, kBlack);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            picture.at(x, y) = {std::uint8_t(y & 255), std::uint8_t(y >> 8), std::uint8_t(x & 255)};
    for (const char* name : {"rows.png", "rows.tga", "rows.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(testsupport::SavePicture(picture, dir.File(name)));
        StereoEngine engine;
        engine.InitGL();
        ASSERT_TRUE(engine.OpenSource(0, dir.File(name).c_str(), true));
        Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0));
        int wrong = 0;
        for (unsigned row = 0; row < height; ++row)
            for (unsigned x : {0u, 1u, 640u, width - 2, width - 1})
                if (texture.at(x, row) != picture.at(x, height - 1 - row) && ++wrong <= 3)
                    ADD_FAILURE() << "texture row " << row << " column " << x << ": "
                                  << ToString(texture.at(x, row));
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(texture.at(width, 0), kBlack) << "right of the picture: the base colour";
        engine.ReleaseGL();
    }
}

// Only a file's first bytes are read before it is known to be of its named type; every
// signature the decoders take must pass, in both byte orders and the 64-bit TIFF layout.
TEST_F(SourcesTest, FilesOfEveryLayoutOfTheirTypeOpen) {
    const std::string png = dir.File("q.png");
    ASSERT_TRUE(testsupport::SavePicture(QuadrantPicture(), png));
    struct Case {
        const char* name;
        const char* imageMagickFormat;
    };
    const Case cases[] = {{"little.tif", "TIFF:"},
                          {"big.tif", "TIFF:"},
                          {"little64.tif", "TIFF64:"},
                          {"big64.tif", "TIFF64:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name, file = dir.File(c.name);
        const char* endian = name.starts_with("big") ? "MSB" : "LSB";
        const std::string convert = std::string("convert '") + png + "' -endian " + endian + " '" +
                                    c.imageMagickFormat + file + "' 2>/dev/null";
        if (std::system(convert.c_str()) != 0) GTEST_SKIP() << "no TIFF writer here";
        StereoEngine engine;
        engine.InitGL();
        EXPECT_TRUE(engine.OpenSource(0, file.c_str(), true));
        EXPECT_EQ(engine.GetSourceWidth(0), 9u);
        engine.ReleaseGL();
    }
    // A movie named like a picture is not taken for one.
    EXPECT_FALSE(ImageHeaderMayBe(IL_BMP, reinterpret_cast<const unsigned char*>("RIFF"), 4));
    EXPECT_TRUE(ImageHeaderMayBe(IL_TGA, reinterpret_cast<const unsigned char*>("RIFF"), 4))
        << "a type without a signature cannot be told from its first bytes";
}

// A picture the front end had decoded ahead opens as any other: the open shows the file as it
// is at the open, whatever was prefetched, and a prefetch that failed leaves the open its own
// reason.
TEST_F(SourcesTest, APrefetchedPictureOpensAsTheFileIsAtTheOpen) {
    const std::string red = dir.File("red.png"), blue = dir.File("blue.png"),
                      cut = dir.File("cut.png");
    struct Case {
        const char* what;
        const std::string& prefetched;
        const std::string& opened;
        bool replaceBeforeOpen;  // the opened file gets the blue picture after the prefetch
        Rgb shown;
    };
    const Case cases[] = {
        {"the same file", red, red, false, kRed},
        {"another file", red, blue, false, kBlue},
        {"the file replaced meanwhile", red, red, true, kBlue},
        {"a damaged file repaired meanwhile", cut, cut, true, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::SavePicture(Picture(40, 30, kRed), red));
        ASSERT_TRUE(testsupport::SavePicture(Picture(40, 30, kBlue), blue));
        testsupport::WriteBytes(cut, testsupport::ReadBytes(red).substr(0, 60));
        PrefetchPicture(c.prefetched.c_str());
        if (c.replaceBeforeOpen) {
            std::filesystem::copy_file(blue, dir.File("new.png"));
            std::filesystem::rename(dir.File("new.png"), c.opened);
        }
        StereoEngine engine;
        engine.InitGL();
        ASSERT_TRUE(engine.OpenSource(0, c.opened.c_str(), false));
        EXPECT_EQ(engine.GetSourceWidth(0), 40u);
        int w = 0, h = 0;
        const Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0), &w, &h);
        ASSERT_GE(w, 40);
        EXPECT_EQ(texture.at(0, 0), c.shown);
        EXPECT_EQ(texture.at(39, 29), c.shown);
        engine.ReleaseGL();
    }
    testsupport::WriteBytes(cut, testsupport::ReadBytes(red).substr(0, 60));
    PrefetchPicture(cut.c_str());
    StereoEngine engine;
    engine.InitGL();
    EXPECT_FALSE(engine.OpenSource(0, cut.c_str(), false));
    EXPECT_EQ(engine.GetOpenFailure(0), SourceFailure::DamagedPicture);
    engine.ReleaseGL();
}

// A context that takes any texture size gives a picture at least one texel more than its own
// size (which holds the fill colour), up to a multiple of 64, except for a side that fills a
// power of two already; a context of GL 1.1 gives the next power of two. Run once in each kind of
// context.
TEST_F(SourcesTest, TextureSizeFollowsWhatTheContextTakes) {
    struct SizeCase {
        unsigned width, height;
        unsigned anyWidth, anyHeight;      // any size allowed
        unsigned powerWidth, powerHeight;  // powers of two only
    };
    const SizeCase cases[] = {
        {720, 480, 768, 512, 1024, 512},
        {64, 100, 64, 128, 64, 128},
        {10, 3, 64, 64, 64, 64},
        {1000, 700, 1024, 704, 1024, 1024},
        {1024, 1024, 1024, 1024, 1024, 1024},
    };
    StereoEngine engine;
    engine.InitGL();
    const bool anySize = Inspect(engine).GetAnySizeTextures();
    for (const SizeCase& c : cases) {
        const std::string file = dir.File("picture.png");
        ASSERT_TRUE(testsupport::SavePicture(Picture(int(c.width), int(c.height), kGreen), file));
        ASSERT_TRUE(engine.OpenSource(1, file.c_str(), true));
        const unsigned width = anySize ? c.anyWidth : c.powerWidth;
        const unsigned height = anySize ? c.anyHeight : c.powerHeight;
        EXPECT_EQ(Inspect(engine).GetTextureWidth(1), width) << c.width;
        EXPECT_EQ(Inspect(engine).GetTextureHeight(1), height) << c.height;
        int w = 0, h = 0;
        Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(1), &w, &h);
        ASSERT_EQ(unsigned(w), width) << "the GL's own size of the texture";
        ASSERT_EQ(unsigned(h), height);
        EXPECT_EQ(texture.at(int(c.width) - 1, int(c.height) - 1), kGreen);
        if (c.width < width) {
            EXPECT_EQ(texture.at(int(c.width), 0), kBlack) << "right: fill";
        }
        if (c.height < height) {
            EXPECT_EQ(texture.at(0, int(c.height)), kBlack) << "top: fill";
        }
        EXPECT_EQ(texture.at(w - 1, h - 1), c.width < width || c.height < height ? kBlack : kGreen);
    }
    engine.ReleaseGL();
}

// Stereo cameras write side-by-side pictures far wider than any texture: they are scaled to
// fit instead of showing only the fill colour, and still report their own size.
TEST_F(SourcesTest, OversizedSideBySidePictureIsScaledToFitAndKeepsItsSize) {
    Picture sbs(7296, 2736, kRed);
    sbs.Fill(3648, 0, 3648, 2736, kBlue);
    const std::string file = dir.File("camera.pns");
    ASSERT_TRUE(testsupport::SavePicture(sbs, file + ".png"));
    std::filesystem::rename(file + ".png", file);

    StereoEngine engine;
    engine.SetBaseColor(0.0f, 1.0f, 0.0f);
    engine.InitGL();
    ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
    EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::HorizontallyCombined));
    EXPECT_EQ(engine.GetSourceWidth(0), 7296u);
    EXPECT_EQ(engine.GetSourceHeight(0), 2736u);
    EXPECT_EQ(Inspect(engine).GetTextureWidth(0), 4096u);
    EXPECT_EQ(Inspect(engine).GetTextureHeight(0),
              Inspect(engine).GetAnySizeTextures() ? 1600u : 2048u);
    int w = 0, h = 0;
    Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0), &w, &h);
    // 4096 x 1536 of picture, proportions kept.
    EXPECT_EQ(texture.at(10, 10), kRed);
    EXPECT_EQ(texture.at(2047 - 4, 1535), kRed);
    EXPECT_EQ(texture.at(2048 + 4, 1535), kBlue);
    EXPECT_EQ(texture.at(4095, 0), kBlue);
    EXPECT_EQ(texture.at(10, 1536), kGreen) << "above the picture: the fill colour";
    EXPECT_EQ(texture.at(w - 1, h - 1), kGreen) << "the fill's last band";
    EXPECT_EQ(engine.GetClientWidth(), 3648u);
    EXPECT_EQ(engine.GetClientHeight(), 2736u);
}

// Opening one picture after another in a slot reuses a texture of the same size; nothing of
// the earlier picture, or of an earlier fill colour, may show around the new one.
TEST_F(SourcesTest, ASmallerPictureAfterALargerOneShowsOnlyTheFillAroundIt) {
    const std::string large = dir.File("large.png"), small = dir.File("small.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(120, 120, kRed), large));
    ASSERT_TRUE(testsupport::SavePicture(Picture(70, 70, kBlue), small));
    StereoEngine engine;
    engine.InitGL();
    struct Step {
        const std::string* file;
        float fill;
        Rgb inside, at100;
    };
    const Step steps[] = {
        {&large, 0.0f, kRed, kRed},    {&small, 0.0f, kBlue, kBlack},  // the red corner is gone
        {&small, 1.0f, kBlue, kWhite},  // a new fill colour reaches every texel
        {&large, 1.0f, kRed, kRed},    {&large, 1.0f, kRed, kRed},  // same picture again
        {&small, 1.0f, kBlue, kWhite},
    };
    // Both storages hold both pictures in 128-texel textures (the power of two, and the step of
    // 64 beyond the picture), so the texture is reused each time.
    unsigned lastName = 0, lastSide = 0;
    for (const Step& step : steps) {
        engine.SetBaseColor(step.fill, step.fill, step.fill);
        ASSERT_TRUE(engine.OpenSource(0, step.file->c_str(), true));
        const int pictureSide = step.file == &large ? 120 : 70;
        const unsigned side = 128u;
        ASSERT_EQ(Inspect(engine).GetTextureWidth(0), side);
        if (side == lastSide) {
            EXPECT_EQ(Inspect(engine).GetTexture(0), lastName) << "reused";
        }
        lastName = Inspect(engine).GetTexture(0);
        lastSide = side;
        Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0));
        const Rgb fill = step.fill > 0 ? kWhite : kBlack;
        EXPECT_EQ(texture.at(10, 10), step.inside) << *step.file;
        EXPECT_EQ(texture.at(pictureSide, 10), fill) << *step.file << " fill " << step.fill;
        EXPECT_EQ(texture.at(10, pictureSide), fill) << *step.file << " fill " << step.fill;
        EXPECT_EQ(texture.at(100, 100), step.at100) << *step.file << " fill " << step.fill;
        EXPECT_EQ(texture.at(int(side) - 1, int(side) - 1), fill);
    }
    // A movie-sized slot after a picture is filled completely before any frame arrives.
    EXPECT_TRUE(engine.OpenSource(0, "none", true));
    EXPECT_EQ(Inspect(engine).GetTexture(0), 0u);
}

TEST_F(SourcesTest, BadInputFailsCleanlyAndLeavesTheSlotEmpty) {
    const std::string good = dir.File("good.png");
    ASSERT_TRUE(testsupport::SavePicture(QuadrantPicture(), good));
    std::string goodBytes = testsupport::ReadBytes(good);

    std::filesystem::create_directory(dir.File("folder.png"));
    testsupport::WriteBytes(dir.File("empty.png"), "");
    testsupport::WriteBytes(dir.File("truncated.png"), goodBytes.substr(0, goodBytes.size() / 2));
    testsupport::WriteBytes(dir.File("head.png"), goodBytes.substr(0, 40));
    testsupport::WriteBytes(dir.File("garbage.jpg"), std::string(5000, '\x5a'));
    testsupport::WriteBytes(dir.File("notes.xyz"), "hello");
    testsupport::WriteBytes(dir.File("clip.bmp.avi"), "not a bitmap, not a movie");
    // A raw header whose shape the decoder cannot make: it used to free the image twice.
    testsupport::WriteBytes(dir.File("crafted.raw"),
                            std::string(19, '\x8e') + std::string("\0.(g\x04", 5));
    // A PNM header that ends inside a comment: the decoder used to spin on it for ever.
    testsupport::WriteBytes(dir.File("comment.pnm"), "P6 4 #");
    // Stray bytes after the start of image and no marker after them: the decoder searched on
    // for ever.
    testsupport::WriteBytes(dir.File("stray.jpg"), "\xff\xd8" + std::string(58, '\xd8'));
    // A TGA whose decoded data is shorter than the shape it reports.
    testsupport::WriteBytes(
        dir.File("short.tga"),
        std::string("\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f"
                    "\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f"
                    "\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f"
                    "\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f"
                    "\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
                    "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a",
                    106));
    // Pipes that nobody writes to, and a device without end: opening them must not wait.
    ASSERT_EQ(mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe.avi").c_str(), 0600), 0);
    // 46 bytes that declare a 51143 x 51143 picture: refused before gigabytes are asked for.
    testsupport::WriteBytes(dir.File("huge.gif"), "GIF89a" + std::string(40, '\xc7'));
    // PNM files cut short: the decoder freed its image twice on them, read past their end or
    // spun on the text ones; one declares 65535 x 65535 and asked for gigabytes.
    const std::pair<const char*, std::string> shortPnm[] = {
        {"cut.pgm", std::string("P5 4 4 255\n\x01\x02\x03", 14)},
        {"cut.pbm", std::string("P4 64 64\n\xff", 10)},
        {"huge.ppm", std::string("P6 65535 65535 255\n\x00\x00\x00", 22)},
        {"text1.pbm", "P1 9999 9999\n1"},
        {"text2.pgm", "P2 99 99 255\n1"},
        {"text3.ppm", "P3 9 9 255\n1 2 3"},
        {"text4.pgm", "P2 2 2 65535 1 "},
    };
    for (const auto& [name, bytes] : shortPnm) testsupport::WriteBytes(dir.File(name), bytes);
    // An SGI file whose run-length table sends the library's reader outside its buffer.
    testsupport::WriteBytes(
        dir.File("crafted.sgi"),
        testsupport::ReadBytes(DUOVUE_LIBRARY_FAULTS "/fault-sgi-rle").substr(1));

    const std::string cases[] = {
        dir.File("missing.png"),
        dir.File("folder.png"),
        dir.File("empty.png"),
        dir.File("truncated.png"),
        dir.File("head.png"),
        dir.File("garbage.jpg"),
        dir.File("notes.xyz"),
        dir.File("clip.bmp.avi"),
        dir.File(std::string(300, 'n') + ".png"),
        dir.File("crafted.raw"),
        dir.File("comment.pnm"),
        dir.File("stray.jpg"),
        dir.File("huge.gif"),
        dir.File("short.tga"),
        dir.File("pipe.png"),
        dir.File("pipe.avi"),
        "/dev/zero",
        dir.File("cut.pgm"),
        dir.File("cut.pbm"),
        dir.File("huge.ppm"),
        dir.File("text1.pbm"),
        dir.File("text2.pgm"),
        dir.File("text3.ppm"),
        dir.File("text4.pgm"),
        dir.File("crafted.sgi"),
    };
    StereoEngine engine;
    engine.InitGL();
    for (const std::string& name : cases) {
        SCOPED_TRACE(name.substr(0, 80));
        // A good picture first, so that a failure is seen to empty the slot.
        ASSERT_TRUE(engine.OpenSource(0, good.c_str(), true));
        EXPECT_FALSE(engine.OpenSource(0, name.c_str(), true));
        EXPECT_NE(engine.GetOpenFailure(0), SourceFailure::None) << "a failure says why";
        EXPECT_STREQ(engine.GetFileName(0), "none");
        EXPECT_EQ(Inspect(engine).GetTexture(0), 0u);
        EXPECT_FALSE(Inspect(engine).HasMovie(0));
    }
    // The engine is still usable afterwards.
    EXPECT_TRUE(engine.OpenSource(0, good.c_str(), true));
}

TEST_F(SourcesTest, NamesAreKeptWholeToThePathLimitAndRefusedPastIt) {
    // A picture at a path far longer than the old 259-character buffers.
    std::filesystem::path deep = dir.path();
    for (int i = 0; i < 4; ++i) deep /= std::string(200, char('a' + i));
    std::filesystem::create_directories(deep);
    const std::string picture = (deep / "p.png").string();
    ASSERT_GT(picture.size(), 800u);
    ASSERT_TRUE(testsupport::SavePicture(Picture(8, 4, kGreen), picture));

    const std::string atLimit = "/" + std::string(4094, 'n');  // 4095 bytes and the zero
    const std::string pastLimit = atLimit + "n";
    StereoEngine before;  // names given before InitGL are only stored
    EXPECT_FALSE(before.OpenSource(0, atLimit.c_str(), true));
    EXPECT_EQ(before.GetFileName(0), atLimit);
    EXPECT_FALSE(before.OpenSource(1, pastLimit.c_str(), true));
    EXPECT_STREQ(before.GetFileName(1), "none") << "a cut name could open another file";
    EXPECT_EQ(before.GetOpenFailure(1), SourceFailure::NameTooLong);

    StereoEngine engine;
    engine.InitGL();
    ASSERT_TRUE(engine.OpenSource(0, picture.c_str(), true));
    EXPECT_EQ(engine.GetFileName(0), picture);
    EXPECT_EQ(engine.GetSourceWidth(0), 8u);
    EXPECT_EQ(engine.GetOpenFailure(0), SourceFailure::None);
    EXPECT_FALSE(engine.OpenSource(0, pastLimit.c_str(), true));
    EXPECT_EQ(engine.GetOpenFailure(0), SourceFailure::NameTooLong);
    EXPECT_STREQ(engine.GetFileName(0), "none");
    EXPECT_EQ(Inspect(engine).GetTexture(0), 0u) << "the refused name empties the slot";
}

TEST_F(SourcesTest, NamesWithEveryByteValueOpenWhatTheyNameAndNothingElse) {
    const std::string good = dir.File("good.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(4, 2, kBlue), good));
    const std::string bytes = testsupport::ReadBytes(good);
    StereoEngine engine;
    engine.InitGL();
    for (int b = 1; b < 256; ++b) {
        if (b == '/') continue;
        SCOPED_TRACE(b);
        const std::string name = dir.File(std::string("x") + char(b) + "y.png");
        EXPECT_FALSE(engine.OpenSource(0, name.c_str(), true));
        EXPECT_EQ(engine.GetOpenFailure(0), SourceFailure::NotFound);
        testsupport::WriteBytes(name, bytes);
        EXPECT_TRUE(engine.OpenSource(0, name.c_str(), true));
        EXPECT_EQ(engine.GetFileName(0), name);
        std::filesystem::remove(name);
    }
}

struct FailureCase {
    const char* name;
    std::string bytes;  // empty: the file is not written
    SourceFailure failure;
};

TEST_F(SourcesTest, AFailedOpenSaysWhy) {
    std::filesystem::create_directory(dir.File("folder.avi"));
    const FailureCase cases[] = {
        {"missing.png", "", SourceFailure::NotFound},
        {"missing.avi", "", SourceFailure::NotFound},
        {"folder.avi", "", SourceFailure::NotRegularFile},
        {"damaged.jpg", "\xff\xd8\xff\xe0 not really", SourceFailure::DamagedPicture},
        {"words.png", "hello, world", SourceFailure::DamagedPicture},
        // 51143 x 51143 declared: beyond what a picture may take.
        {"huge.gif", "GIF89a" + std::string(40, '\xc7'), SourceFailure::PictureTooLarge},
        {"words.avi", "hello, world", SourceFailure::UnknownType},
    };
    StereoEngine engine;
    engine.InitGL();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) testsupport::WriteBytes(dir.File(c.name), c.bytes);
        EXPECT_FALSE(engine.OpenSource(1, dir.File(c.name).c_str(), true));
        EXPECT_EQ(engine.GetOpenFailure(1), c.failure)
            << SourceFailureReason(engine.GetOpenFailure(1));
    }
}

TEST_F(SourcesTest, APictureOpensAfterThePictureHelperWasKilled) {
    const std::string good = dir.File("good.png");
    ASSERT_TRUE(testsupport::SavePicture(QuadrantPicture(), good));
    StereoEngine engine;
    engine.InitGL();
    ASSERT_TRUE(engine.OpenSource(0, good.c_str(), true));
    const pid_t helper = SharedImageHelper().HelperProcess();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    siginfo_t gone{};
    ASSERT_EQ(waitid(P_PID, id_t(helper), &gone, WEXITED | WNOWAIT), 0);
    ASSERT_TRUE(engine.OpenSource(0, good.c_str(), true));
    EXPECT_NE(SharedImageHelper().HelperProcess(), helper);
    EXPECT_EQ(engine.GetSourceWidth(0), 9u);
}

TEST_F(SourcesTest, StereoPairExtensionSwitchesTheFormatEvenWhenTheLoadFails) {
    testsupport::WriteBytes(dir.File("broken.jps"), "junk");
    StereoEngine engine;
    engine.InitGL();
    EXPECT_FALSE(engine.OpenSource(0, dir.File("broken.jps").c_str(), true));
    EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::HorizontallyCombined));
}

struct TaggedCase {
    const char* name;
    std::int32_t format;  // after the open, from Separated
    bool swap;
};

TEST_F(SourcesTest, APictureTakesTheLayoutItsNameStates) {
    const TaggedCase cases[] = {
        {"pair_sbs.png", ToInt(EnumFormat::HorizontallyCombined), false},
        {"pair.HSBS.png", ToInt(EnumFormat::HorizontallyCombinedAndCompressed), false},
        {"pair-rl.png", ToInt(EnumFormat::HorizontallyCombined), true},
        {"pair_tab.png", ToInt(EnumFormat::VerticallyCombined), true},
        {"pair_hsbs.pns", ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
         false},  // the tag over the type
        {"pairs.png", ToInt(EnumFormat::Separated), false},
    };
    StereoEngine engine;
    engine.InitGL();
    for (const TaggedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::SavePicture(Picture(8, 4, kRed), dir.File("p.png")));
        std::filesystem::rename(dir.File("p.png"), dir.File(c.name));
        engine.SetFormat(ToInt(EnumFormat::Separated));
        engine.SetSwap(false);
        ASSERT_TRUE(engine.OpenSource(0, dir.File(c.name).c_str(), true));
        EXPECT_EQ(engine.GetFormat(), c.format);
        EXPECT_EQ(engine.GetSwap(), c.swap);
    }
}

TEST_F(SourcesTest, NoneClosesTheSlotButKeepsItsRecordedSize) {
    const std::string file = dir.File("p.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(100, 50, kRed), file));
    StereoEngine engine;
    engine.InitGL();
    ASSERT_TRUE(engine.OpenSource(1, file.c_str(), true));
    ASSERT_NE(Inspect(engine).GetTexture(1), 0u);
    EXPECT_TRUE(engine.OpenSource(1, "none", true));
    EXPECT_STREQ(engine.GetFileName(1), "none");
    EXPECT_EQ(Inspect(engine).GetTexture(1), 0u);
    EXPECT_EQ(engine.GetSourceWidth(1), 100u);
    EXPECT_TRUE(engine.OpenSource(1, nullptr, true));
}

TEST_F(SourcesTest, NamesGivenBeforeInitGLAreOpenedByItAndReopenedAfterReleaseGL) {
    const std::string left = dir.File("l.png"), right = dir.File("r.bmp");
    ASSERT_TRUE(testsupport::SavePicture(Picture(30, 20, kRed), left));
    ASSERT_TRUE(testsupport::SavePicture(Picture(40, 10, kBlue), right));
    StereoEngine engine;
    EXPECT_FALSE(engine.OpenSource(0, left.c_str(), true));
    EXPECT_FALSE(engine.OpenSource(1, right.c_str(), false));
    EXPECT_EQ(Inspect(engine).GetTexture(0), 0u);
    engine.InitGL();
    EXPECT_NE(Inspect(engine).GetTexture(0), 0u);
    EXPECT_NE(Inspect(engine).GetTexture(1), 0u);
    EXPECT_EQ(engine.GetSourceWidth(1), 40u);
    EXPECT_TRUE(Inspect(engine).GetLoadAudio(1)) << "InitGL reopens with audio";
    engine.ReleaseGL();
    EXPECT_EQ(Inspect(engine).GetTexture(0), 0u);
    EXPECT_STREQ(engine.GetFileName(0), left.c_str());
    EXPECT_EQ(engine.GetSourceWidth(0), 30u);
    engine.InitGL();
    EXPECT_NE(Inspect(engine).GetTexture(0), 0u);
    Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(1));
    EXPECT_EQ(texture.at(0, 0), kBlue);
}

// A relative name is found in the base directory, which is itself taken from the working
// directory when relative; the slot keeps the name as given, and the working directory is
// the same after every open, whatever its outcome.
TEST_F(SourcesTest, RelativeNamesAreFoundInTheBaseDirectoryAndKeptAsGiven) {
    namespace fs = std::filesystem;
    const fs::path base = dir.path() / "base", here = dir.path() / "here";
    const fs::path typed = dir.path() / "pictures.bmp.d";
    for (const fs::path& folder : {base / "sub", here, typed}) fs::create_directories(folder);
    // Each picture's width tells which file was opened.
    const std::pair<fs::path, int> pictures[] = {{base / "rel.png", 11},
                                                 {base / "sub" / "deep.png", 12},
                                                 {dir.path() / "abs.png", 13},
                                                 {here / "here.png", 14},
                                                 {typed / "typed.png", 15}};
    for (const auto& [path, width] : pictures)
        ASSERT_TRUE(testsupport::SavePicture(Picture(width, 4, kGreen), path.string()));
    // A real picture under the empty-slot name: "none" still empties the slot.
    fs::copy_file(base / "rel.png", base / "none");
    const std::string absolute = (dir.path() / "abs.png").string();

    struct Case {
        const char* what;
        std::string base;
        std::string name;
        int width;  // of the picture opened; 0: the open fails, -1: the slot is emptied
    };
    const Case cases[] = {
        {"relative", base.string(), "rel.png", 11},
        {"base with a trailing slash", base.string() + "/", "rel.png", 11},
        {"into a subfolder", base.string(), "sub/deep.png", 12},
        {"up with ..", (base / "sub").string(), "../rel.png", 11},
        {"absolute", base.string(), absolute, 13},
        {"empty base: the working directory", "", "here.png", 14},
        {"empty base, not in the working directory", "", "rel.png", 0},
        {"not looked for in the working directory", base.string(), "here.png", 0},
        {"a base that cannot be entered is passed over", (base / "missing").string(), "here.png",
         14},
        {"a relative base is taken from the working directory", "../base", "rel.png", 11},
        {"the type is the name's, not the base's", typed.string(), "typed.png", 15},
        {"none", base.string(), "none", -1},
        {"absent", base.string(), "absent.png", 0},
    };
    const fs::path before = fs::current_path();
    fs::current_path(here);
    struct Restore {
        fs::path path;
        ~Restore() { fs::current_path(path); }
    } restore{before};
    StereoEngine engine;
    engine.InitGL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.OpenSource(0, absolute.c_str(), true));
        engine.SetBaseDirectory(c.base.c_str());
        EXPECT_EQ(engine.OpenSource(0, c.name.c_str(), true), c.width != 0);
        EXPECT_EQ(fs::current_path(), here);
        if (c.width > 0) {
            EXPECT_EQ(engine.GetFileName(0), c.name);
            EXPECT_EQ(engine.GetSourceWidth(0), unsigned(c.width));
            EXPECT_NE(Inspect(engine).GetTexture(0), 0u);
        } else {
            EXPECT_STREQ(engine.GetFileName(0), "none");
            EXPECT_EQ(Inspect(engine).GetTexture(0), 0u);
        }
    }
}

TEST_F(SourcesTest, ClientSizeFollowsFormatAndStereoType) {
    const std::string file = dir.File("sbs.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(1280, 480, kRed), file));
    StereoEngine engine;
    engine.InitGL();
    ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
    struct Case {
        std::int32_t format, type;
        unsigned width, height;
    };
    const Case cases[] = {
        {ToInt(EnumFormat::Separated), ToInt(EnumStereoType::LeftOnly), 1280, 480},
        {ToInt(EnumFormat::HorizontallyCombined), ToInt(EnumStereoType::LeftOnly), 640, 480},
        {ToInt(EnumFormat::HorizontallyCombined), ToInt(EnumStereoType::HorizontallySplitted), 1280,
         480},
        {ToInt(EnumFormat::HorizontallyCombinedAndCompressed), ToInt(EnumStereoType::LeftOnly),
         1280, 480},
        {ToInt(EnumFormat::VerticallyCombined), ToInt(EnumStereoType::LeftOnly), 1280, 240},
        {ToInt(EnumFormat::VerticallyCombined), ToInt(EnumStereoType::VerticallySplitted), 1280,
         480},
        {ToInt(EnumFormat::Separated), ToInt(EnumStereoType::VerticallySplitted), 1280, 960},
        {ToInt(EnumFormat::Separated), ToInt(EnumStereoType::HorizontallySplitted), 2560, 480},
    };
    for (const Case& c : cases) {
        engine.SetFormat(c.format);
        engine.SetStereoType(c.type);
        EXPECT_EQ(engine.GetClientWidth(), c.width) << c.format << "/" << c.type;
        EXPECT_EQ(engine.GetClientHeight(), c.height) << c.format << "/" << c.type;
    }
}

}  // namespace
