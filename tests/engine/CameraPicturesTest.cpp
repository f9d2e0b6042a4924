// Camera files: the multi-picture index and the EXIF orientation read from hostile bytes, and
// real camera-style files (assembled from generated JPEGs) opened into a real GL texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ExifOrientation.h"
#include "engine/MpoIndex.h"
#include "engine/StereoEngine.h"
#include "testkit/CameraFiles.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"

namespace {

using testsupport::GLTestWindow;
using testsupport::MpoIndexShape;
using testsupport::Picture;
using testsupport::Rgb;
using testsupport::TempDir;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// A tiny stand-in for a JPEG: start marker, one comment segment, end marker.
const std::string kTinyJpeg = std::string("\xFF\xD8\xFF\xFE\x00\x04hi\xFF\xD9", 10);

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The tail makes the second picture 14 bytes against the first one's 10, so mixing up the two
// sizes shows. The first range runs right up to the second picture and so takes in the index as
// well.
TEST(MpoIndex, FindsTheSecondPictureInEitherByteOrder) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        const std::string second = kTinyJpeg + "tail";
        const std::string mpo = testsupport::MakeMpo(kTinyJpeg, second, {.bigEndian = bigEndian});
        PictureRange first, found;
        ASSERT_TRUE(FindMpoPictures(Bytes(mpo), mpo.size(), first, found));
        EXPECT_EQ(first.offset, 0u);
        EXPECT_EQ(first.size, mpo.size() - second.size());
        EXPECT_EQ(found.offset, mpo.size() - second.size());
        EXPECT_EQ(found.size, second.size());
    }
}

struct HostileIndex {
    const char* what;
    std::string bytes;
};

// Each gives "no second picture", never a range outside the bytes, a crash or a hang.
TEST(MpoIndex, HostileIndexesNameNothingOutsideTheFile) {
    // The cases below are variations of this one well-formed file: some are built with a changed
    // index shape, others have single bytes overwritten.
    const std::string good = testsupport::MakeMpo(kTinyJpeg, kTinyJpeg);
    auto shaped = [](MpoIndexShape shape) {
        return testsupport::MakeMpo(kTinyJpeg, kTinyJpeg, shape);
    };
    // The fixed positions count from the start of the file: the start marker is at 0, the
    // segment's marker at 2, its length at 4, the byte order mark at 10 and the first directory's
    // offset at 14. If MakeMpo lays out its segment differently, these edits hit other fields.
    std::string selfLength = good;
    selfLength[4] = selfLength[5] = '\0';  // a segment length of 0 cannot move the walk on
    std::string hugeLength = good;
    hugeLength[4] = hugeLength[5] = '\xFF';
    std::string badOrder = good;
    badOrder[10] = 'X';
    std::string loopingDirectory = good;
    loopingDirectory[14] = loopingDirectory[15] = loopingDirectory[16] = loopingDirectory[17] =
        '\0';  // the first directory is the header itself
    const HostileIndex cases[] = {
        {"empty", ""},
        {"not a JPEG", "hello, world"},
        {"start marker only", "\xFF\xD8"},
        {"no index", kTinyJpeg + kTinyJpeg},
        {"offset past the end", shaped({.secondOffsetShift = 1000})},
        {"offset wrapping round", shaped({.secondOffsetShift = -100000})},
        {"offset one short of the second", shaped({.secondOffsetShift = -1})},
        {"size past the end", shaped({.secondSizeShift = 1})},
        {"absurd entry count", shaped({.entryCount = 0x0FFFFFFF})},
        {"no entries", shaped({.entryCount = 0})},
        {"segment length zero", selfLength},
        {"segment past the end", hugeLength},
        {"unknown byte order", badOrder},
        {"directory at the header", loopingDirectory},
        {"index cut short", good.substr(0, 40)},
    };
    for (const HostileIndex& c : cases) {
        SCOPED_TRACE(c.what);
        PictureRange first, second;
        const bool found = FindMpoPictures(Bytes(c.bytes), c.bytes.size(), first, second);
        EXPECT_FALSE(found);
        // Even without a second picture the first range is filled in and must stay within the
        // bytes. For the empty input that leaves only an offset and a size of 0.
        EXPECT_LE(first.offset + first.size, c.bytes.size());
    }
}

struct ExifCase {
    const char* what;
    std::string bytes;
    int orientation;
};

TEST(ExifOrientation, ReadsTheTagAndIgnoresWhatIsBroken) {
    std::string pastEnd = testsupport::WithExifOrientation(kTinyJpeg, 6);
    // The first directory's offset, 8, made to point far beyond the block.
    pastEnd[16] = '\x7F';
    // The block's own header starts at byte 12, so a directory at offset 8 begins at byte 20: the
    // entry count is at 20, the first tag at 22 and its type at 24.
    std::string wrongType = testsupport::WithExifOrientation(kTinyJpeg, 6);
    wrongType[24] = 4;  // LONG instead of SHORT
    std::string hugeCount = testsupport::WithExifOrientation(kTinyJpeg, 6);
    hugeCount[20] = hugeCount[21] = '\xFF';  // 65535 entries in a tiny block
    // In little-endian order the orientation tag 0x0112 is stored as 12 01, so this one byte turns
    // it into 0x0113. The reader then has to stop where the bytes end instead of trusting the
    // count of 65535.
    std::string hugeCountLate = hugeCount;
    hugeCountLate[22] = 0x13;  // and not the orientation among those that fit
    // Orientation 1, upright, is the answer for everything unusable, including the values 0 and 9
    // just outside the range 1 to 8. The file cut at 20 bytes ends exactly where its directory
    // would begin.
    const ExifCase cases[] = {
        {"plain", kTinyJpeg, 1},
        {"turned a quarter", testsupport::WithExifOrientation(kTinyJpeg, 6), 6},
        {"big-endian", testsupport::WithExifOrientation(kTinyJpeg, 8, true), 8},
        {"every value", testsupport::WithExifOrientation(kTinyJpeg, 3), 3},
        {"out of range", testsupport::WithExifOrientation(kTinyJpeg, 9), 1},
        {"zero", testsupport::WithExifOrientation(kTinyJpeg, 0), 1},
        {"directory past the end", pastEnd, 1},
        {"wrong type", wrongType, 1},
        {"absurd entry count, the tag first", hugeCount, 6},
        {"absurd entry count, no tag", hugeCountLate, 1},
        {"cut short", testsupport::WithExifOrientation(kTinyJpeg, 6).substr(0, 20), 1},
        {"not a JPEG", "Exif\0\0II*\0", 1},
    };
    for (const ExifCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadExifOrientation(Bytes(c.bytes), c.bytes.size()), c.orientation);
    }
}

// The test colours differ from one another by 255 in at least one channel, so a tolerance of 60
// absorbs the coding loss without taking one colour for another.
bool Near(Rgb a, Rgb b) {
    constexpr int kTolerance = 60;  // JPEG
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
           std::abs(a.b - b.b) <= kTolerance;
}

// 32 x 16 with a colour in each quadrant, so that every turn and mirror shows.
Picture Quadrants() {
    Picture p(32, 16, kWhite);
    p.Fill(0, 0, 16, 8, kRed);     // top left
    p.Fill(16, 0, 16, 8, kGreen);  // top right
    p.Fill(0, 8, 16, 8, kBlue);    // bottom left
    return p;                      // bottom right stays white
}

class CameraPictures : public ::testing::Test {
  protected:
    // The window has to come first, because InitGL needs its context. If the assertion fails,
    // SetUp returns before InitGL and the test body is not run.
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(64, 64);
        ASSERT_TRUE(window->ok()) << "no GL window (Xvfb missing?)";
        engine.InitGL();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        testsupport::WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }
    // The texture's texel at (x, y) of the picture counted from its top-left corner.
    Rgb At(unsigned slot, int x, int yFromTop) {
        Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(slot));
        // Counts from the picture's height, not the texture's, which can be larger. In a picture
        // 16 high, a y of 4 from the top is row 11.
        const int row = int(engine.GetSourceHeight(slot)) - 1 - yFromTop;
        return texture.at(x, row);  // texture row 0 is the picture's bottom row
    }
    // Members are destroyed in reverse order, so the engine goes before the window whose GL
    // context it was initialised in. Keep the window declared first.
    std::unique_ptr<GLTestWindow> window;
    TempDir dir;
    StereoEngine engine;
};

struct OrientationCase {
    int orientation;
    unsigned width, height;             // upright
    Rgb topLeft, topRight, bottomLeft;  // upright
};

TEST_F(CameraPictures, AJpegShowsUprightAsItsExifOrientationSays) {
    const std::string jpeg = testsupport::JpegBytes(Quadrants(), dir.path().string());
    ASSERT_FALSE(jpeg.empty());
    const OrientationCase cases[] = {
        {1, 32, 16, kRed, kGreen, kBlue},   {2, 32, 16, kGreen, kRed, kWhite},
        {3, 32, 16, kWhite, kBlue, kGreen}, {4, 32, 16, kBlue, kWhite, kRed},
        {5, 16, 32, kRed, kBlue, kGreen},   {6, 16, 32, kBlue, kRed, kWhite},
        {7, 16, 32, kWhite, kGreen, kBlue}, {8, 16, 32, kGreen, kWhite, kRed},
    };
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string file =
            Write("turned.jpg", testsupport::WithExifOrientation(jpeg, c.orientation));
        ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
        ASSERT_EQ(engine.GetSourceWidth(0), c.width);
        ASSERT_EQ(engine.GetSourceHeight(0), c.height);
        const int w = int(c.width), h = int(c.height);
        EXPECT_PRED2(Near, At(0, w / 4, h / 4), c.topLeft);
        EXPECT_PRED2(Near, At(0, 3 * w / 4, h / 4), c.topRight);
        EXPECT_PRED2(Near, At(0, w / 4, 3 * h / 4), c.bottomLeft);
        EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::Separated))
            << "a plain JPEG says nothing of its layout";
    }
}

struct PairCase {
    const char* what;
    int leftWidth, leftHeight;
    int rightWidth, rightHeight;  // as seen
    int rightOrientation;         // 0: no EXIF block
    int eyeWidth, eyeHeight;      // of each half: the larger picture's
};

// Each eye whole: the left one red with a white strip along its left edge, the right one green
// on top and blue below with a white strip along its right edge, so that a half cut short or
// reaching into the other shows at the halves' outer and inner edges.
TEST_F(CameraPictures, AnMpoShowsBothPicturesSideBySideEachUprightAndWhole) {
    const PairCase cases[] = {
        {"as stored", 32, 24, 32, 24, 0, 32, 24},
        {"the right one stored upside down", 32, 24, 32, 24, 3, 32, 24},
        {"the right one narrower", 32, 24, 16, 24, 1, 32, 24},
        {"the right one a small copy", 64, 80, 16, 20, 0, 64, 80},
        {"the left one a small copy", 16, 20, 64, 80, 0, 64, 80},
        {"the right one larger and turned", 32, 24, 48, 64, 3, 48, 64},
        {"a camera's small first picture and full second", 56, 70, 349, 434, 0, 349, 434},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int leftStrip = std::max(4, c.leftWidth / 4);
        Picture left(c.leftWidth, c.leftHeight, kRed);
        left.Fill(0, 0, leftStrip, c.leftHeight, kWhite);
        const std::string leftJpeg = testsupport::JpegBytes(left, dir.path().string());
        // Stored turned round when the EXIF says so.
        const bool turned = c.rightOrientation == 3;
        const int rightStrip = std::max(4, c.rightWidth / 4);
        const int rightHalf = c.rightHeight / 2;
        Picture right(c.rightWidth, c.rightHeight, kGreen);
        right.Fill(0, turned ? 0 : rightHalf, c.rightWidth, c.rightHeight - rightHalf, kBlue);
        right.Fill(turned ? 0 : c.rightWidth - rightStrip, 0, rightStrip, c.rightHeight, kWhite);
        std::string rightJpeg = testsupport::JpegBytes(right, dir.path().string());
        if (c.rightOrientation != 0)
            rightJpeg = testsupport::WithExifOrientation(rightJpeg, c.rightOrientation);
        const std::string file = Write("camera.MPO", testsupport::MakeMpo(leftJpeg, rightJpeg));

        engine.SetFormat(ToInt(EnumFormat::Separated));
        ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
        EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::HorizontallyCombined));
        const int w = c.eyeWidth, h = c.eyeHeight;
        ASSERT_EQ(engine.GetSourceWidth(0), unsigned(2 * w));
        ASSERT_EQ(engine.GetSourceHeight(0), unsigned(h));
        // The left half: its white strip at the outer edge, red up to the middle, top and bottom.
        for (int y : {1, h / 2, h - 2}) {
            EXPECT_PRED2(Near, At(0, 0, y), kWhite) << "left half, outer edge, row " << y;
            EXPECT_PRED2(Near, At(0, w - 1, y), kRed) << "left half, inner edge, row " << y;
        }
        // The right half: green over blue from its inner edge, its white strip at the outer.
        EXPECT_PRED2(Near, At(0, w, 1), kGreen);
        EXPECT_PRED2(Near, At(0, w, h - 2), kBlue);
        EXPECT_PRED2(Near, At(0, 2 * w - 1, 1), kWhite);
        EXPECT_PRED2(Near, At(0, 2 * w - 1, h - 2), kWhite);
    }
}

TEST_F(CameraPictures, AnMpoWithoutAUsableSecondPictureShowsTheFirstFlat) {
    const std::string left = testsupport::JpegBytes(Picture(32, 24, kRed), dir.path().string());
    const std::string right = testsupport::JpegBytes(Picture(32, 24, kBlue), dir.path().string());
    std::string brokenSecond = testsupport::MakeMpo(left, right);
    // The second picture keeps its start marker and loses everything after it.
    brokenSecond.resize(brokenSecond.size() - right.size() + 4);
    brokenSecond += std::string(200, '\0');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"no index", left + right},
        {"second past the end", testsupport::MakeMpo(left, right, {.secondOffsetShift = 9999})},
        {"second broken", brokenSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetFormat(ToInt(EnumFormat::HorizontallyCombined));
        const std::string file = Write("flat.mpo", c.bytes);
        ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
        EXPECT_EQ(engine.GetSourceWidth(0), 32u);
        EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::Separated))
            << "one picture is shown flat, not halved";
        EXPECT_PRED2(Near, At(0, 16, 12), kRed);
    }
    // Nothing decodes at all: a failure, told as a bad picture.
    const std::string junk = Write("junk.mpo", "\xFF\xD8 nothing more");
    EXPECT_FALSE(engine.OpenSource(0, junk.c_str(), true));
    EXPECT_EQ(engine.GetOpenFailure(0), SourceFailure::DamagedPicture);
}

}  // namespace
