// Opening a 1920 x 1080 JPEG into an eye slot against the image library decoding the same file
// alone, in one run. Prints medians and their ratio.
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/ImageDecoder.h"
#include "engine/StereoEngine.h"
#include "tests/support/GLTestWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double MedianMs(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(times);
}

}  // namespace

int main() {
    testsupport::GLTestWindow window(320, 240);
    if (!window.ok()) {
        std::fprintf(stderr, "no GL window\n");
        return 1;
    }
    testsupport::TempDir dir;
    // Smooth gradients with some texture, like a photo, so the JPEG decoder does real work.
    testsupport::Picture picture(1920, 1080, {0, 0, 0});
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            picture.at(x, y) = {std::uint8_t(x * 255 / 1919), std::uint8_t(y * 255 / 1079),
                                std::uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03))};
    const std::string file = dir.File("photo.jpg");
    if (!testsupport::SavePicture(picture, file)) return 1;

    StereoEngine engine;
    engine.InitGL();
    // Alternating the two in one loop exposes both to the same load on a shared machine.
    const int runs = 41;
    std::vector<double> decodeTimes, openTimes, ratios;
    for (int i = 0; i < runs; ++i) {
        double decode = MedianMs(1, [&] {
            ILuint image = ilGenImage();
            ilBindImage(image);
            ilLoad(IL_JPG, file.c_str());
            ilDeleteImages(1, &image);
        });
        double open = MedianMs(1, [&] { engine.OpenSource(0, file.c_str(), true); });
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
