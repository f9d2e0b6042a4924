// Large pictures are packed by several threads while the caller moves finished rows on. What
// the caller is told must be true at the moment it is told. Also run under ThreadSanitizer.
#include <IL/il.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/ImageDecoder.h"
#include "testkit/TestSupport.h"

namespace {

using testsupport::Picture;

// Each row's colour names the row, so a row in the wrong place or not yet written shows.
Picture RowNumbered(unsigned width, unsigned height) {
    Picture p(int(width), int(height), {0, 0, 0});
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            p.at(int(x), int(y)) = {std::uint8_t(y & 255), std::uint8_t(y >> 8),
                                    std::uint8_t(x & 255)};
    return p;
}

// Checks, at each call, that the rows it names already hold their final values.
struct CheckingObserver : PackedRowsObserver {
    const Picture& picture;
    int begins = 0;
    unsigned nextRow = 0;
    int wrongRows = 0;
    explicit CheckingObserver(const Picture& p) : picture(p) {}
    void Begin(const DecodedImage& image) override {
        ++begins;
        EXPECT_EQ(nextRow, 0u) << "Begin after rows";
        EXPECT_EQ(image.usedWidth, unsigned(picture.width));
        EXPECT_EQ(image.usedHeight, unsigned(picture.height));
    }
    void Rows(const DecodedImage& image, unsigned first, unsigned count) override {
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(first, nextRow) << "rows out of order or missing";
        EXPECT_GT(count, 0u);
        const unsigned width = image.usedWidth, height = image.usedHeight;
        for (unsigned row = first; row < first + count && row < height; ++row) {
            const unsigned char* texel = image.Pixels() + std::size_t(row) * width * 4;
            for (unsigned x = 0; x < width; ++x, texel += 4) {
                const testsupport::Rgb want = picture.at(int(x), int(height - 1 - row));
                if (texel[0] != want.r || texel[1] != want.g || texel[2] != want.b ||
                    texel[3] != 255) {
                    ++wrongRows;
                    break;
                }
            }
        }
        nextRow = first + count;
    }
};

TEST(ImageDecoderThreads, EveryBandIsCompleteWhenItIsReportedAndBandsComeInOrder) {
    StartImageHelper();
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        unsigned width, height;
    };
    // A megapixel and more is split over threads; a small picture is one band.
    for (const Case& c :
         {Case{"big.png", 1283, 1001}, Case{"big.tga", 2000, 900}, Case{"small.png", 300, 200}}) {
        SCOPED_TRACE(c.name);
        const Picture picture = RowNumbered(c.width, c.height);
        ASSERT_TRUE(testsupport::SavePicture(picture, dir.File(c.name)));
        const std::string bytes = testsupport::ReadBytes(dir.File(c.name));
        const bool png = std::string(c.name).ends_with(".png");
        for (int round = 0; round < 3; ++round) {
            CheckingObserver observer(picture);
            DecodedImage image;
            ASSERT_TRUE(DecodeImage(png ? IL_PNG : IL_TGA, false,
                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), 4096, image, &observer));
            EXPECT_EQ(observer.begins, 1);
            EXPECT_EQ(observer.nextRow, c.height) << "not every row was reported";
            EXPECT_EQ(observer.wrongRows, 0);
        }
    }
}

TEST(ImageDecoderThreads, AFileThatDoesNotDecodeTellsTheObserverNothing) {
    StartImageHelper();
    const std::string junk(4096, 'x');
    CheckingObserver observer(Picture(1, 1, {0, 0, 0}));
    DecodedImage image;
    EXPECT_FALSE(DecodeImage(IL_PNG, false, reinterpret_cast<const unsigned char*>(junk.data()),
                             junk.size(), 4096, image, &observer));
    EXPECT_EQ(observer.begins, 0);
    EXPECT_EQ(observer.nextRow, 0u);
}

}  // namespace
