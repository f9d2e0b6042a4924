// A picture decoded ahead on a thread of its own, before the GL is up, is handed over only for
// that very file as it is now, once, and never for another file, another largest texture or
// a file replaced since. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/ImageDecoder.h"
#include "engine/PicturePrefetch.h"
#include "tests/support/TestSupport.h"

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
