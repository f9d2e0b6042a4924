// Opening a stereo camera's MPO (two 1920 x 1080 photos) against decoding its two pictures
// alone, in one run, alternating so that both meet the same load. Prints medians and ratios:
// the decode of the pair (no GL) against two bare decodes, and the pair opened into a slot
// against its two pictures opened one after the other.
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/engine/PictureBench.h"
#include "engine/ImageDecoder.h"
#include "engine/MultiPicture.h"
#include "engine/StereoEngine.h"
#include "testkit/CameraFiles.h"
#include "testkit/GLTestWindow.h"

namespace {

using picturebench::Median;
using picturebench::Ms;
using picturebench::Photo;

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

int main() {
    testsupport::GLTestWindow window(320, 240);
    if (!window.ok()) {
        std::fprintf(stderr, "no GL window\n");
        return 1;
    }
    testsupport::TempDir dir;
    const std::string left = testsupport::JpegBytes(Photo(1920, 1080, 0.0), dir.path().string());
    const std::string right = testsupport::JpegBytes(Photo(1920, 1080, 0.4), dir.path().string());
    if (left.empty() || right.empty()) return 1;
    const std::string mpo = testsupport::MakeMpo(left, right);
    const std::string mpoFile = dir.File("pair.mpo"), leftFile = dir.File("left.jpg"),
                      rightFile = dir.File("right.jpg");
    testsupport::WriteBytes(mpoFile, mpo);
    testsupport::WriteBytes(leftFile, left);
    testsupport::WriteBytes(rightFile, right);

    StartImageHelper();
    StereoEngine engine;
    engine.InitGL();
    const int runs = 31;
    std::vector<double> bare, pair, decodeRatios, twoOpens, mpoOpens, openRatios, goalRatios;
    DecodedImage a, b, out;
    for (int i = 0; i < runs; ++i) {
        const double bareMs = Ms([&] {
            DecodeImage(IL_JPG, true, Bytes(left), left.size(), 4096, a);
            DecodeImage(IL_JPG, true, Bytes(right), right.size(), 4096, b);
        });
        const double pairMs = Ms([&] { DecodeMultiPicture(Bytes(mpo), mpo.size(), 4096, out); });
        // Each slot keeps to one texture size, so that both reuse their texture as a viewer
        // stepping through like files does.
        const double twoMs = Ms([&] {
            engine.OpenSource(1, leftFile.c_str(), true);
            engine.OpenSource(1, rightFile.c_str(), true);
        });
        const double mpoMs = Ms([&] { engine.OpenSource(0, mpoFile.c_str(), true); });
        bare.push_back(bareMs);
        pair.push_back(pairMs);
        decodeRatios.push_back(pairMs / bareMs);
        twoOpens.push_back(twoMs);
        mpoOpens.push_back(mpoMs);
        openRatios.push_back(mpoMs / twoMs);
        goalRatios.push_back(mpoMs / bareMs);
    }
    std::printf("MPO of two 1920x1080 JPEGs, median of %d alternating runs\n", runs);
    std::printf("  two bare decodes            : %7.2f ms\n", Median(bare));
    std::printf("  composed pair, no GL        : %7.2f ms\n", Median(pair));
    std::printf("  ratio composed / bare       : %7.2f (pictures that must be turned)\n",
                Median(decodeRatios));
    std::printf("  its two JPEGs opened        : %7.2f ms\n", Median(twoOpens));
    std::printf("  MPO into one slot           : %7.2f ms\n", Median(mpoOpens));
    std::printf("  ratio MPO open / two opens  : %7.2f\n", Median(openRatios));
    std::printf("  ratio MPO open / bare       : %7.2f (goal <= 1.10)\n", Median(goalRatios));
    return 0;
}
