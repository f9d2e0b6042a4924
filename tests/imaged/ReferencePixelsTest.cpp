// Other people's pictures, shown as a reference decoder shows them: a corpus of every format
// the player opens, in the variants that decoders get wrong (colour spaces, orientations,
// depths, palettes, compressions, animations), made in a temporary folder by ImageMagick and
// opened through the engine and the real helper. Each texture must match ImageMagick's own
// pixels of the same file, channel by channel, on average within 3 levels; files that are
// cut short or not pictures at all fail with a reason, and the player opens the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/ImageHelperClient.h"
#include "engine/ImageTypes.h"
#include "engine/SourceFailure.h"
#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"
#include "tests/imaged/HeifTransforms.h"

namespace {

using testsupport::Picture;
using testsupport::Rgb;
using testsupport::TempDir;

// How a corpus file is made from the source picture: a shell command in which SRC stands for
// the source (a PNG) and OUT for the file; REF options give ImageMagick's reading of it.
struct CorpusCase {
    const char* name;  // its extension picks the type, as the player's would
    const char* make;
    const char* reference;  // ImageMagick's options between reading OUT and writing its pixels
};

// What a viewer shows: the first composed frame, turned upright, its colours alone (the
// player's pictures are opaque) or, where a transparent frame shows, laid on black.
#define UPRIGHT "-auto-orient -alpha off"
constexpr const char* kUpright = UPRIGHT;
// Colour profiles that come with the system.
#define ICC "/usr/share/color/icc/ghostscript/"
// The reference is the source picture, for a lossless file ImageMagick cannot read.
constexpr const char* kSourceItself = "";
constexpr const char* kFirstFrame = "-coalesce -delete 1--1 -background black -alpha remove";

const CorpusCase kCorpus[] = {
    // Bitmaps: 24-bit, 8-bit run-length (colour and grey), OS/2's header, 16-bit 5-6-5.
    {"plain.bmp", "convert SRC BMP3:OUT", kUpright},
    {"rle8.bmp", "convert SRC -colors 200 -compress RLE BMP3:OUT", kUpright},
    {"rle8-grey.bmp", "convert SRC -colorspace gray -colors 64 -compress RLE BMP3:OUT", kUpright},
    {"os2.bmp", "convert SRC BMP2:OUT", kUpright},
    {"rgb565.bmp", "convert SRC -define bmp:subtype=RGB565 BMP:OUT", kUpright},
    {"v5.bmp", "convert SRC BMP:OUT", kUpright},
    // PNG: 8 and 16 bits, grey with alpha, a palette, interlaced, orientation in eXIf.
    {"rgb8.png", "convert SRC PNG24:OUT", kUpright},
    {"rgb16.png", "convert SRC -depth 16 PNG48:OUT", kUpright},
    {"grey-alpha.png",
     "convert SRC -colorspace gray -alpha set -channel A -evaluate set 60% "
     "+channel PNG:OUT",
     kUpright},
    {"palette.png", "convert SRC PNG8:OUT", kUpright},
    {"interlaced.png", "convert SRC -interlace PNG PNG:OUT", kUpright},
    {"grey1.png", "convert SRC -colorspace gray -threshold 50% -type bilevel PNG:OUT", kUpright},
    // TIFF: every orientation, CMYK, Lab, 16 bits, 2- and 4-bit grey, 16-bit RGBA.
    {"orient1.tif", "convert SRC -orient TopLeft TIFF:OUT", kUpright},
    {"orient2.tif", "convert SRC -orient TopRight TIFF:OUT", kUpright},
    {"orient3.tif", "convert SRC -orient BottomRight TIFF:OUT", kUpright},
    {"orient4.tif", "convert SRC -orient BottomLeft TIFF:OUT", kUpright},
    {"orient5.tif", "convert SRC -orient LeftTop TIFF:OUT", kUpright},
    {"orient6.tif", "convert SRC -orient RightTop TIFF:OUT", kUpright},
    {"orient7.tif", "convert SRC -orient RightBottom TIFF:OUT", kUpright},
    {"orient8.tif", "convert SRC -orient LeftBottom TIFF:OUT", kUpright},
    {"cmyk.tif", "convert SRC -colorspace CMYK TIFF:OUT", kUpright},
    {"lab.tif", "convert SRC -colorspace Lab TIFF:OUT", kUpright},
    {"rgb16.tif", "convert SRC -depth 16 TIFF:OUT", kUpright},
    {"rgba16.tif",
     "convert SRC -alpha set -channel A -evaluate set 70% +channel -depth 16 "
     "TIFF:OUT",
     kUpright},
    {"grey4.tif", "convert SRC -colorspace gray -depth 4 TIFF:OUT", kUpright},
    {"grey2.tif", "convert SRC -colorspace gray -depth 2 TIFF:OUT", kUpright},
    {"lzw.tif", "convert SRC -compress LZW TIFF:OUT", kUpright},
    // Packed grey with alpha, which libvips refuses: 4 and 2 bits, each compression and
    // photometric kind, and turned by its orientation. (ImageMagick writes 1 bit with alpha as
    // the opposite of what its photometric tag says, and reads it back the same way.)
    {"grey4-alpha.tif",
     "convert SRC -colorspace gray -alpha set -channel A -evaluate set 60% +channel -depth 4 "
     "TIFF:OUT",
     kUpright},
    {"grey2-alpha.tif",
     "convert SRC -colorspace gray -alpha set -channel A -evaluate set 60% +channel -depth 2 "
     "-compress LZW TIFF:OUT",
     kUpright},
    {"white-grey4-alpha.tif",
     "convert SRC -colorspace gray -alpha set -depth 4 -compress RLE "
     "-define tiff:photometric=min-is-white TIFF:OUT",
     kUpright},
    {"turned-grey4-alpha.tif",
     "convert SRC -colorspace gray -alpha set -depth 4 -orient RightTop TIFF:OUT", kUpright},
    {"mirrored-grey2-alpha.tif",
     "convert SRC -colorspace gray -alpha set -depth 2 -orient BottomLeft TIFF:OUT", kUpright},
    {"transposed-grey4-alpha.tif",
     "convert SRC -colorspace gray -alpha set -depth 4 -orient LeftBottom TIFF:OUT", kUpright},
    // GIF: still, animated with disposal, a first frame with transparency, one that covers
    // only part of the screen.
    {"still.gif", "convert SRC GIF:OUT", kFirstFrame},
    {"animated.gif", "convert -delay 10 -dispose Background SRC \\( SRC -flip \\) -loop 0 GIF:OUT",
     kFirstFrame},
    {"transparent.gif",
     "convert -delay 10 -dispose Previous \\( SRC -fuzz 15% -transparent "
     "'#808080' \\) \\( SRC -flop \\) GIF:OUT",
     kFirstFrame},
    {"partial.gif",
     "convert -delay 10 \\( SRC -background black -extent 80x60 \\) "
     "\\( SRC -repage +10+10 \\) GIF:OUT",
     kFirstFrame},
    // JPEG: baseline, progressive, CMYK, turned by its EXIF orientation, grey.
    {"baseline.jpg", "convert SRC -quality 95 JPEG:OUT", kUpright},
    {"progressive.jpg", "convert SRC -quality 95 -interlace JPEG JPEG:OUT", kUpright},
    {"cmyk.jpg", "convert SRC -colorspace CMYK -quality 95 JPEG:OUT", kUpright},
    {"orient6.jpg", "convert SRC -quality 95 -orient RightTop JPEG:OUT", kUpright},
    {"orient3.jpg", "convert SRC -quality 95 -orient BottomRight JPEG:OUT", kUpright},
    {"grey.jpg", "convert SRC -colorspace gray -quality 95 JPEG:OUT", kUpright},
    // PNM: each kind in text and binary, 16 bits, an odd largest value, a text file of
    // hundreds of kilobytes.
    {"p1.pbm", "convert SRC -threshold 50% -compress none PBM:OUT", kUpright},
    {"p2.pgm", "convert SRC -compress none PGM:OUT", kUpright},
    {"p3.ppm", "convert SRC -compress none PPM:OUT", kUpright},
    {"p4.pbm", "convert SRC -threshold 50% PBM:OUT", kUpright},
    {"p5.pgm", "convert SRC PGM:OUT", kUpright},
    {"p6.ppm", "convert SRC PPM:OUT", kUpright},
    {"p6-16.ppm", "convert SRC -depth 16 PPM:OUT", kUpright},
    {"p6.pnm", "convert SRC PPM:OUT", kUpright},
    {"large-text.ppm", "convert SRC -resize 400% -compress none PPM:OUT", kUpright},
    // PAM: each tuple type, 8 and 16 bits, an odd largest value, a header with comments
    // and its lines in another order, PAM bytes named as another map.
    {"rgb.pam", "convert SRC -depth 8 PAM:OUT", kUpright},
    {"rgb16.pam", "convert SRC -depth 16 PAM:OUT", kUpright},
    {"rgb10.pam", "convert SRC -depth 10 PAM:OUT", kUpright},
    {"rgba.pam", "convert SRC -alpha set -channel A -evaluate set 60% +channel -depth 8 PAM:OUT",
     kUpright},
    {"rgba16.pam", "convert SRC -alpha set -channel A -evaluate set 60% +channel PAM:OUT",
     kUpright},
    {"grey.pam", "convert SRC -colorspace gray -depth 8 PAM:OUT", kUpright},
    {"grey-alpha.pam",
     "convert SRC -colorspace gray -alpha set -channel A -evaluate set 60% +channel "
     "-depth 16 PAM:OUT",
     kUpright},
    {"bw.pam",
     "{ printf 'P7\\nWIDTH 48\\nHEIGHT 32\\nDEPTH 1\\nMAXVAL 1\\nTUPLTYPE BLACKANDWHITE\\n"
     "ENDHDR\\n'; convert SRC -colorspace gray -threshold 20% -depth 8 GRAY:- | tr '\\377' "
     "'\\001'; } >OUT",
     kUpright},
    // ImageMagick wants the size before the tuple type, and keeps the comment in its own
    // output unless told not to.
    {"bw-alpha.pam",
     "{ printf 'P7\\n# made by hand\\nWIDTH\\t48\\n  HEIGHT 32\\nTUPLTYPE "
     "BLACKANDWHITE_ALPHA\\nMAXVAL 1\\nDEPTH 2\\n\\nENDHDR\\n'; convert SRC -colorspace gray "
     "-threshold 20% -alpha set -depth 8 GRAYA:- | tr '\\377' '\\001'; } >OUT",
     "+set comment " UPRIGHT},
    {"pam-named.pnm", "convert SRC -depth 8 PAM:OUT", kUpright},
    // TGA: plain, run-length, grey with alpha, stored top row first.
    {"plain.tga", "convert SRC TGA:OUT", kUpright},
    {"rle.tga", "convert SRC -compress RLE TGA:OUT", kUpright},
    {"grey.tga", "convert SRC -colorspace gray TGA:OUT", kUpright},
    {"top-first.tga", "convert SRC -orient TopLeft TGA:OUT", kUpright},
    // Photoshop, SGI at 8 and 16 bits, WebP, HEIF/AVIF.
    {"rgb.psd", "convert SRC PSD:OUT", kUpright},
    {"rgb16.psd", "convert SRC -depth 16 PSD:OUT", kUpright},
    {"rgb.sgi", "convert SRC -depth 8 SGI:OUT", kUpright},
    {"rgb16.sgi", "convert SRC -depth 16 SGI:OUT", kUpright},
    {"lossless.webp", "convert SRC -define webp:lossless=true WEBP:OUT", kUpright},
    {"lossy.webp", "convert SRC -quality 95 WEBP:OUT", kUpright},
    {"still.avif", "convert SRC -quality 95 AVIF:OUT", kUpright},
    // ImageMagick here reads no JPEG XL: a lossless file is compared with its source.
    {"lossless.jxl", "vips copy SRC OUT[lossless]", kSourceItself},
    // Embedded colour profiles: wide-gamut RGB, and CMYK for a press.
    {"a98.jpg", "convert SRC -profile " ICC "srgb.icc -profile " ICC "a98.icc -quality 95 JPEG:OUT",
     "-profile " ICC "srgb.icc " UPRIGHT},
    {"romm.png", "convert SRC -profile " ICC "srgb.icc -profile " ICC "rommrgb.icc PNG:OUT",
     "-profile " ICC "srgb.icc " UPRIGHT},
    {"press.jpg",
     "convert SRC -profile " ICC "srgb.icc -profile " ICC "default_cmyk.icc "
     "-quality 95 JPEG:OUT",
     "-profile " ICC "srgb.icc " UPRIGHT},
    {"press.tif", "convert SRC -profile " ICC "srgb.icc -profile " ICC "default_cmyk.icc TIFF:OUT",
     "-profile " ICC "srgb.icc " UPRIGHT},
    // The content decides, whatever the name says.
    {"png-named.pbm", "convert SRC PNG:OUT", kUpright},
    {"jpeg-named.png", "convert SRC -quality 95 JPEG:OUT", kUpright},
};

// Files that are not whole pictures: cut from a good file of each format, or with a header of
// one and nothing else.
struct BrokenCase {
    const char* name;
    const char* make;      // as above, the good file
    double keep;           // the share of it that is kept
    const char* trailing;  // or what replaces all but its first 16 bytes
};

const BrokenCase kBroken[] = {
    {"cut.jpg", "convert SRC JPEG:OUT", 0.5, nullptr},
    {"cut.png", "convert SRC PNG:OUT", 0.5, nullptr},
    {"cut.tif", "convert SRC TIFF:OUT", 0.5, nullptr},
    {"cut-grey-alpha.tif", "convert SRC -colorspace gray -alpha set -depth 4 TIFF:OUT", 0.6,
     nullptr},
    {"cut.webp", "convert SRC WEBP:OUT", 0.5, nullptr},
    {"cut.ppm", "convert SRC PPM:OUT", 0.5, nullptr},
    {"cut.pam", "convert SRC PAM:OUT", 0.5, nullptr},
    {"cut-text.pgm", "convert SRC -compress none PGM:OUT", 0.5, nullptr},
    {"cut.psd", "convert SRC PSD:OUT", 0.5, nullptr},
    {"cut.avif", "convert SRC AVIF:OUT", 0.5, nullptr},
    {"noise.jpg", "convert SRC JPEG:OUT", 1.0, "\x13\x57\x9b\xdf\x24\x68\xac\xe0"},
    {"noise.tif", "convert SRC TIFF:OUT", 1.0, "\xff\xee\xdd\xcc\xbb\xaa\x99\x88"},
    {"noise.webp", "convert SRC WEBP:OUT", 1.0, "\x01\x02\x03\x04\x05\x06\x07\x08"},
    {"noise.gif", "convert SRC GIF:OUT", 1.0, "\x2c\x00\x00\x00\x00\xff\xff\xff"},
};

std::string Replaced(std::string text, const std::string& token, const std::string& by) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
    return text;
}

bool Make(const char* make, const std::string& source, const std::string& out) {
    const std::string command =
        Replaced(Replaced(make, "SRC", "'" + source + "'"), "OUT", "'" + out + "'") +
        " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// ImageMagick's pixels of the file: a binary PPM read back, top row first.
bool Reference(const std::string& file, const char* options, const std::string& scratch,
               Picture& out) {
    const std::string command = "convert '" + file + "' " + options +
                                " -colorspace sRGB -depth 8 'PPM:" + scratch + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    const std::string bytes = testsupport::ReadBytes(scratch);
    int width = 0, height = 0, largest = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &largest, &used) != 3 ||
        largest != 255 || width <= 0 || height <= 0)
        return false;
    const std::size_t start = std::size_t(used) + 1, count = std::size_t(width) * height;
    if (bytes.size() < start + count * 3) return false;
    out = Picture(width, height, {0, 0, 0});
    for (std::size_t i = 0; i < count; ++i)
        out.pixels[i] = {std::uint8_t(bytes[start + 3 * i]), std::uint8_t(bytes[start + 3 * i + 1]),
                         std::uint8_t(bytes[start + 3 * i + 2])};
    return true;
}

// The largest of the three channels' mean absolute differences; the texture's row 0 is the
// picture's bottom row.
double MeanDifference(const Picture& reference, const Picture& texture) {
    double sums[3] = {0, 0, 0};
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const Rgb a = reference.at(x, y), b = texture.at(x, reference.height - 1 - y);
            sums[0] += std::abs(int(a.r) - int(b.r));
            sums[1] += std::abs(int(a.g) - int(b.g));
            sums[2] += std::abs(int(a.b) - int(b.b));
        }
    const double count = double(reference.width) * reference.height;
    return std::max({sums[0], sums[1], sums[2]}) / count;
}

class ReferencePixelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<testsupport::GLTestWindow>(64, 64);
        ASSERT_TRUE(window->ok()) << "no GL window (Xvfb missing?)";
        // Detail everywhere and no symmetry, so that a turned or mirrored picture shows.
        source = dir.File("source.png");
        const std::string make =
            "convert -size 48x32 -seed 7 plasma:red-blue -blur 0x1 -fill white "
            "-draw 'rectangle 2,2 14,10' -fill black -draw 'circle 38,24 42,24' -alpha off '" +
            source + "' 2>/dev/null";
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no ImageMagick here";
        good = dir.File("good.png");
        ASSERT_TRUE(testsupport::SavePicture(Picture(9, 6, {10, 200, 30}), good));
    }
    std::unique_ptr<testsupport::GLTestWindow> window;
    TempDir dir;
    std::string source, good;
};

TEST_F(ReferencePixelsTest, EveryValidPictureShowsAsTheReferenceDecoderShowsIt) {
    StereoEngine engine;
    engine.InitGL();
    int made = 0, matching = 0;
    for (const CorpusCase& c : kCorpus) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        Picture reference;
        // A format this ImageMagick cannot write is left out, and said so.
        const bool itself = c.reference == kSourceItself;
        if (!Make(c.make, source, file) ||
            !Reference(itself ? source : file, itself ? kUpright : c.reference, file + ".ref",
                       reference)) {
            std::printf("  %-16s not made here\n", c.name);
            continue;
        }
        ++made;
        const bool opened = engine.OpenSource(0, file.c_str(), true);
        EXPECT_TRUE(opened) << SourceFailureReason(engine.GetOpenFailure(0));
        if (!opened) {
            std::printf("  %-16s refused\n", c.name);
            continue;
        }
        const unsigned width = engine.GetSourceWidth(0), height = engine.GetSourceHeight(0);
        EXPECT_EQ(width, unsigned(reference.width));
        EXPECT_EQ(height, unsigned(reference.height));
        if (width != unsigned(reference.width) || height != unsigned(reference.height)) {
            std::printf("  %-16s %ux%u, not %dx%d\n", c.name, width, height, reference.width,
                        reference.height);
            continue;
        }
        const double difference =
            MeanDifference(reference, testsupport::ReadTexture(Inspect(engine).GetTexture(0)));
        EXPECT_LE(difference, 3.0);
        std::printf("  %-16s mean difference %.2f\n", c.name, difference);
        matching += difference <= 3.0;
    }
    std::printf("%d of %d corpus pictures match the reference decoder\n", matching, made);
}

TEST_F(ReferencePixelsTest, PicturesCutShortOrFilledWithNoiseFailWithAReasonAndTheNextOpens) {
    StereoEngine engine;
    engine.InitGL();
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        if (!Make(c.make, source, file)) continue;
        std::string bytes = testsupport::ReadBytes(file);
        bytes.resize(std::size_t(double(bytes.size()) * c.keep));
        if (c.trailing != nullptr) {
            bytes.resize(16);
            for (int i = 0; i < 512; ++i) bytes += c.trailing;
        }
        testsupport::WriteBytes(file, bytes);
        ASSERT_TRUE(engine.OpenSource(0, good.c_str(), true));
        EXPECT_FALSE(engine.OpenSource(0, file.c_str(), true));
        EXPECT_NE(engine.GetOpenFailure(0), SourceFailure::None) << "a failure says why";
        EXPECT_EQ(Inspect(engine).GetTexture(0), 0u);
    }
    EXPECT_TRUE(engine.OpenSource(0, good.c_str(), true));
    EXPECT_EQ(engine.GetSourceWidth(0), 9u);
}

// A HEIF picture is turned and mirrored by its container's properties, which libheif applies
// as it decodes; an EXIF orientation beside them says the same again, or is stale, and turns
// nothing. So each shows as the reference shows it, without its EXIF orientation applied, and
// a quarter turn stands the picture on its side once.
TEST_F(ReferencePixelsTest, HeifPicturesAreTurnedByTheirContainerOnce) {
    struct TurnCase {
        const char* name;
        int exif;      // the EXIF orientation beside the properties, 0 for none
        int rotation;  // quarter turns anticlockwise, -1 for none
        int mirror;    // about the vertical axis (0) or the horizontal one (1), -1 for none
    };
    const TurnCase cases[] = {
        {"quarter.avif", 0, 1, -1},        {"half.avif", 0, 2, -1},
        {"three-quarters.avif", 0, 3, -1}, {"mirrored.avif", 0, -1, 0},
        {"upside-down.avif", 0, -1, 1},    {"turned-mirrored.avif", 0, 1, 0},
        {"exif-only.avif", 6, -1, -1},     {"exif-and-turn.avif", 6, 3, -1},
    };
    StereoEngine engine;
    engine.InitGL();
    const std::string jpeg = dir.File("stored.jpg");
    ASSERT_TRUE(Make("convert SRC -quality 95 JPEG:OUT", source, jpeg));
    int made = 0;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = dir.File(std::string("stored-") + c.name);
        // libvips carries a JPEG's EXIF block into the HEIF file it writes.
        bool written = false;
        if (c.exif == 0) {
            written = Make("convert SRC -quality 95 AVIF:OUT", source, stored);
        } else {
            const std::string tagged = stored + ".jpg";
            testsupport::WriteBytes(tagged,
                                    WithExifOrientation(testsupport::ReadBytes(jpeg), c.exif));
            written = Make("vips copy SRC OUT", tagged, stored);
        }
        if (!written) {
            std::printf("  %-22s not made here\n", c.name);
            continue;
        }
        const std::string file = dir.File(c.name);
        const std::string turned =
            WithHeifTransforms(testsupport::ReadBytes(stored), c.rotation, c.mirror);
        ASSERT_FALSE(turned.empty()) << "the encoder's boxes are not as expected";
        testsupport::WriteBytes(file, turned);
        Picture reference;
        ASSERT_TRUE(Reference(file, "-alpha off", file + ".ref", reference));
        ++made;
        const bool onItsSide = c.rotation == 1 || c.rotation == 3;
        EXPECT_EQ(reference.width, onItsSide ? 32 : 48) << "the reference turns it otherwise";
        ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true))
            << SourceFailureReason(engine.GetOpenFailure(0));
        ASSERT_EQ(engine.GetSourceWidth(0), unsigned(reference.width));
        ASSERT_EQ(engine.GetSourceHeight(0), unsigned(reference.height));
        const double difference =
            MeanDifference(reference, testsupport::ReadTexture(Inspect(engine).GetTexture(0)));
        EXPECT_LE(difference, 3.0);
        std::printf("  %-22s mean difference %.2f\n", c.name, difference);
    }
    if (made == 0) GTEST_SKIP() << "no HEIF encoder here";
}

// Pictures larger than the texels may be, scaled down to fit in the helper: by each path a
// picture can take there (a plain JPEG at the decoder's own reduction, a JPEG with a
// profile, a PNG), as ImageMagick's resize shows them.
TEST_F(ReferencePixelsTest, PicturesLargerThanTheTexturesAreReducedAsTheReferenceReducesThem) {
    const CorpusCase cases[] = {
        {"large.jpg", "convert SRC -resize 1000% -quality 95 JPEG:OUT", "-resize 120x120"},
        {"large-profile.jpg",
         "convert SRC -resize 1000% -profile " ICC "srgb.icc -profile " ICC "a98.icc JPEG:OUT",
         "-profile " ICC "srgb.icc -resize 120x120"},
        {"large-cmyk.jpg", "convert SRC -resize 1000% -colorspace CMYK JPEG:OUT",
         "-resize 120x120"},
        {"large.png", "convert SRC -resize 1000% PNG24:OUT", "-resize 120x120"},
    };
    ImageHelperClient client(FindImageHelper());
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        Picture reference;
        if (!Make(c.make, source, file) || !Reference(file, c.reference, file + ".ref", reference))
            continue;
        const std::string bytes = testsupport::ReadBytes(file);
        DecodeAnswer answer;
        MappedPixels pixels;
        ASSERT_EQ(client.Decode(FindImageType(c.name)->ilType, true, 120,
                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                answer, pixels),
                  DecodeFailure::None);
        EXPECT_EQ(answer.width, 480u);
        ASSERT_EQ(answer.usedWidth, unsigned(reference.width));
        ASSERT_EQ(answer.usedHeight, unsigned(reference.height));
        Picture texels(reference.width, reference.height, {0, 0, 0});
        for (std::size_t i = 0; i < texels.pixels.size(); ++i)
            texels.pixels[i] = {pixels.data()[4 * i], pixels.data()[4 * i + 1],
                                pixels.data()[4 * i + 2]};
        EXPECT_LE(MeanDifference(reference, texels), 3.0);
    }
}

}  // namespace
