// A picture decoded ahead on a thread of its own, before the GL is up, is handed over only for
// that very file as it is now, once, and never for another file, another largest texture or
// a file replaced since. Also run under ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/ImageDecoder.h"
#include "engine/ImageTypes.h"
#include "engine/PicturePrefetch.h"
#include "protocol/ImageCheck.h"
#include "testkit/TestSupport.h"

namespace {

using testsupport::Picture;
using testsupport::Rgb;

constexpr Rgb kRed{250, 0, 0}, kBlue{0, 0, 250};

enum class Taken { Yes, No, Either };

TEST(PicturePrefetch, OnlyTheSameUnchangedFileIsHandedOverAndOnlyOnce) {
    testsupport::TempDir dir;
    const std::string red = dir.File("red.png"), blue = dir.File("blue.png");
    const std::filesystem::path folder = std::filesystem::current_path();
    struct Case {
        const char* what;
        std::function<std::string()> prefetch;  // gives the name the open then asks for
        unsigned largest;
        Taken taken;
        Rgb colour;  // of a picture handed over
    };
    const Case cases[] = {
        {"the same file",
         [&] {
             PrefetchPicture(red.c_str());
             return red;
         },
         4096, Taken::Yes, kRed},
        {"the same file by a relative name",
         [&] {
             PrefetchPicture(red.c_str());
             std::filesystem::current_path(dir.path());
             return std::string("./red.png");
         },
         4096, Taken::Yes, kRed},
        {"another file",
         [&] {
             PrefetchPicture(red.c_str());
             return blue;
         },
         4096, Taken::No, kRed},
        {"fitted into another largest texture",
         [&] {
             PrefetchPicture(red.c_str());
             return red;
         },
         2048, Taken::No, kRed},
        // Replaced while the prefetch may still be reading: whichever picture it read, only
        // the one now under the name may be handed over.
        {"the file replaced meanwhile",
         [&] {
             PrefetchPicture(red.c_str());
             std::filesystem::copy_file(blue, dir.File("new.png"));
             std::filesystem::rename(dir.File("new.png"), red);
             return red;
         },
         4096, Taken::Either, kBlue},
        {"a damaged file",
         [&] {
             const std::string cut = dir.File("cut.png");
             testsupport::WriteBytes(cut, testsupport::ReadBytes(red).substr(0, 60));
             PrefetchPicture(cut.c_str());
             return cut;
         },
         4096, Taken::No, kRed},
        {"a name of no picture type",
         [&] {
             std::filesystem::copy_file(red, dir.File("red.avi"));
             PrefetchPicture(dir.File("red.avi").c_str());
             return dir.File("red.avi");
         },
         4096, Taken::No, kRed},
        {"nothing prefetched", [&] { return red; }, 4096, Taken::No, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::SavePicture(Picture(40, 30, kRed), red));
        ASSERT_TRUE(testsupport::SavePicture(Picture(40, 30, kBlue), blue));
        const std::string name = c.prefetch();
        const std::unique_ptr<DecodedImage> image = TakePrefetchedPicture(name.c_str(), c.largest);
        if (c.taken != Taken::Either) {
            EXPECT_EQ(image != nullptr, c.taken == Taken::Yes);
        }
        if (image) {
            EXPECT_EQ(image->width, 40u);
            EXPECT_EQ(image->usedHeight, 30u);
            const unsigned char* texel = image->Pixels();
            EXPECT_EQ(Rgb({texel[0], texel[1], texel[2]}), c.colour);
        }
        EXPECT_EQ(TakePrefetchedPicture(name.c_str(), c.largest), nullptr) << "handed over twice";
        std::filesystem::current_path(folder);
        std::filesystem::remove(dir.File("red.avi"));
    }
}

}  // namespace

namespace {

// A front end may size its first window by the prefetched picture, but only by one that shows
// as one flat picture: a stereo pair, by its type or by a tag in its name, shows at another
// size.
TEST(PicturePrefetch, OnlyAFlatPictureGivesItsSizeAhead) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        bool flat;
    };
    const Case cases[] = {{"flat.png", true}, {"pair.pns", false}, {"holiday_sbs.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name), written = dir.File("written.png");
        ASSERT_TRUE(testsupport::SavePicture(Picture(40, 30, kRed), written));
        std::filesystem::rename(written, path);
        PrefetchPicture(path.c_str());
        unsigned width = 0, height = 0;
        bool given = false;
        for (int wait = 0; wait < 200 && !given; ++wait) {
            given = PrefetchedFlatPictureSize(width, height);
            if (!given) usleep(5000);
        }
        EXPECT_EQ(given, c.flat);
        if (given) {
            EXPECT_EQ(width, 40u);
            EXPECT_EQ(height, 30u);
        }
        EXPECT_NE(TakePrefetchedPicture(path.c_str(), 4096), nullptr) << "it was decoded";
        EXPECT_FALSE(PrefetchedFlatPictureSize(width, height)) << "nothing once taken";
    }
}

}  // namespace

namespace {

// The size a header declares is the one its decoder gives the picture, whatever name the
// file has; where a header cannot tell it (another type, a file cut short before it) no size
// is told ahead, and the window waits for the decode as before.
TEST(PicturePrefetch, AHeaderTellsTheDecodedSizeOrNothing) {
    testsupport::TempDir dir;
    struct Case {
        const char* written;  // the type the picture is written as
        const char* name;     // the name it is opened by
        std::size_t cutTo;    // 0: whole
        bool told;
    };
    const Case cases[] = {
        {"a.png", "a.png", 0, true},  {"b.jpg", "b.jpg", 0, true},   {"c.png", "c.jpg", 0, true},
        {"d.bmp", "d.bmp", 0, false}, {"e.png", "e.png", 20, false}, {"f.jpg", "f.jpg", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = dir.File(c.written), path = dir.File(std::string("n") + c.name);
        ASSERT_TRUE(testsupport::SavePicture(Picture(52, 36, kBlue), written));
        std::string bytes = testsupport::ReadBytes(written);
        if (c.cutTo) bytes.resize(c.cutTo);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const unsigned named = FindImageType(c.name)->ilType;
        std::uint32_t width = 0, height = 0;
        EXPECT_EQ(DeclaredPictureSize(ContentImageType(named, data, bytes.size()), data,
                                      bytes.size(), width, height),
                  c.told);
        if (!c.told || c.cutTo) continue;
        std::filesystem::rename(written, path);
        PrefetchPicture(path.c_str());
        const std::unique_ptr<DecodedImage> image = TakePrefetchedPicture(path.c_str(), 4096);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(width, image->width);
        EXPECT_EQ(height, image->height);
    }
}

}  // namespace
