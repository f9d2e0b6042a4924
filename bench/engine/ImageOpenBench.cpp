// Opening a 1920 x 1080 and a 24-megapixel JPEG into an eye slot against the image library
// decoding the same file alone, in one run. Prints medians and their ratios. The player's open
// goes through the picture helper, a process of its own: this shows what that costs against
// the library decoding in the same process.
#include <IL/il.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/engine/PictureBench.h"
#include "engine/StereoEngine.h"
#include "testkit/GLTestWindow.h"

namespace {

using picturebench::Median;

// Alternating the two in one loop exposes both to the same load on a shared machine.
void Compare(StereoEngine& engine, const std::string& file, const char* what, int runs,
             double goal) {
    std::vector<double> decodeTimes, openTimes, ratios;
    for (int i = 0; i < runs; ++i) {
        double decode = picturebench::Ms([&] {
            ILuint image = ilGenImage();
            ilBindImage(image);
            ilLoad(IL_JPG, file.c_str());
            ilDeleteImages(1, &image);
        });
        double open = picturebench::Ms([&] { engine.OpenSource(0, file.c_str(), true); });
        decodeTimes.push_back(decode);
        openTimes.push_back(open);
        ratios.push_back(open / decode);
    }
    std::printf("%s, median of %d alternating runs\n", what, runs);
    std::printf("  image library decode alone : %7.2f ms\n", Median(decodeTimes));
    std::printf("  OpenSource into a slot     : %7.2f ms\n", Median(openTimes));
    std::printf("  ratio open / decode        : %7.2f (goal <= %.2f)\n", Median(ratios), goal);
}

}  // namespace

int main() {
    testsupport::GLTestWindow window(320, 240);
    if (!window.ok()) {
        std::fprintf(stderr, "no GL window\n");
        return 1;
    }
    testsupport::TempDir dir;
    const std::string hd = dir.File("photo.jpg"), large = dir.File("large.jpg");
    if (!testsupport::SavePicture(picturebench::Photo(1920, 1080), hd) ||
        !testsupport::SavePicture(picturebench::Photo(6000, 4000), large))
        return 1;
    StereoEngine engine;
    engine.InitGL();
    Compare(engine, hd, "1920x1080 JPEG", 41, 1.25);
    // Also scaled down to fit the largest texture on the way.
    Compare(engine, large, "6000x4000 JPEG (24 MP)", 9, 1.10);
    return 0;
}
