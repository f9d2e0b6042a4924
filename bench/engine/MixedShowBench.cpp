// A slide show of mixed files through a fresh pair of picture helpers, once for each way the
// libvips helper may start: a plain photo first (the light helper's), the next photo at once
// (as the prefetch asks for it), then a PNG (the libvips helper's) after a pause or at once.
// Prints the median of each step, so that the start that costs the show least can be chosen.
#include <IL/il.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine/PictureBench.h"
#include "engine/ImageHelperClient.h"

namespace {

using picturebench::Median;
using Start = ImageHelperClient::LibvipsStart;

struct Step {
    const char* what;
    const std::string* bytes;
    unsigned ilType;
    int pauseMs;  // before it
};

double Decode(ImageHelperClient& client, const Step& step) {
    DecodeAnswer answer;
    MappedPixels pixels;
    return picturebench::Ms([&] {
        client.Decode(step.ilType, true, 4096,
                      reinterpret_cast<const unsigned char*>(step.bytes->data()),
                      step.bytes->size(), answer, pixels);
    });
}

}  // namespace

int main() {
    testsupport::TempDir dir;
    const std::string jpeg = dir.File("photo.jpg"), next = dir.File("next.jpg"),
                      png = dir.File("photo.png");
    if (!testsupport::SavePicture(picturebench::Photo(1920, 1080), jpeg) ||
        !testsupport::SavePicture(picturebench::Photo(1920, 1080, 1.0), next) ||
        !testsupport::SavePicture(picturebench::Photo(1920, 1080, 2.0), png))
        return 1;
    const std::string bytes[] = {testsupport::ReadBytes(jpeg), testsupport::ReadBytes(next),
                                 testsupport::ReadBytes(png)};
    const Step steps[] = {
        {"first photo (JPEG)", &bytes[0], IL_JPG, 0},
        {"next photo at once", &bytes[1], IL_JPG, 0},
        {"a PNG 300 ms later", &bytes[2], IL_PNG, 300},
        {"a PNG at once, first", &bytes[2], IL_PNG, -1},
    };
    const struct {
        const char* name;
        Start start;
    } starts[] = {{"when needed", Start::WhenNeeded},
                  {"after the first picture", Start::AfterFirstPicture}};
    constexpr int kRounds = 15;
    const std::string helper = FindImageHelper();
    for (const auto& start : starts) {
        std::vector<double> times[std::size(steps)];
        for (int round = 0; round < kRounds; ++round) {
            // The show of three: photo, photo, PNG after a pause.
            {
                ImageHelperClient client(helper, ImageHelperClient::kDefaultTimeLimitMs,
                                         start.start);
                client.Start();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                for (int i = 0; i < 3; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(steps[i].pauseMs));
                    times[i].push_back(Decode(client, steps[i]));
                }
            }
            // A show whose first picture is a PNG.
            ImageHelperClient client(helper, ImageHelperClient::kDefaultTimeLimitMs, start.start);
            client.Start();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            times[3].push_back(Decode(client, steps[3]));
        }
        std::printf("libvips helper started %s, median of %d rounds\n", start.name, kRounds);
        for (std::size_t i = 0; i < std::size(steps); ++i)
            std::printf("  %-24s %7.2f ms\n", steps[i].what, Median(times[i]));
    }
    return 0;
}
