// Opening a 1920 x 1080 JPEG into an eye slot against the image library decoding the same file
// alone, in one run. Prints medians and their ratio.
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/engine/PictureBench.h"
#include "engine/ImageDecoder.h"
#include "engine/StereoEngine.h"
#include "tests/support/GLTestWindow.h"

using picturebench::Median;

int main() {
    testsupport::GLTestWindow window(320, 240);
    if (!window.ok()) {
        std::fprintf(stderr, "no GL window\n");
        return 1;
    }
    testsupport::TempDir dir;
    const testsupport::Picture picture = picturebench::Photo(1920, 1080);
    const std::string file = dir.File("photo.jpg");
    if (!testsupport::SavePicture(picture, file)) return 1;

    StereoEngine engine;
    engine.InitGL();
    // Alternating the two in one loop exposes both to the same load on a shared machine.
    const int runs = 41;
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
    std::printf("1920x1080 JPEG, median of %d alternating runs\n", runs);
    std::printf("  image library decode alone : %7.2f ms\n", Median(decodeTimes));
    std::printf("  OpenSource into a slot     : %7.2f ms\n", Median(openTimes));
    std::printf("  ratio open / decode        : %7.2f (goal <= 1.20)\n", Median(ratios));
    return 0;
}
