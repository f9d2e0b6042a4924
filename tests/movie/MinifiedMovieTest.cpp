// A movie drawn smaller than its frames is filtered as a picture is: a checkerboard of single
// pixels, kept exact by a lossless codec, comes out an even grey; read from its own texels
// alone it breaks up.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "tests/movie/MovieFixtures.h"

namespace {

constexpr int kSide = 960;    // of the movie's frames
constexpr int kWindow = 384;  // 2.5 times smaller

// A few frames of a 1-pixel checkerboard, FFV1 in Matroska with the RGB planes kept.
std::string MakeCheckerboardMovie(const testsupport::TempDir& dir) {
    const std::string raw = dir.File("board.rgb"), movie = dir.File("board.mkv");
    std::vector<unsigned char> rgb(std::size_t(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(std::size_t(y) * kSide + x) * 3 + c] = ((x + y) & 1) ? 255 : 0;
    {
        std::ofstream out(raw, std::ios::binary);
        for (int frame = 0; frame < 5; ++frame)
            out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    }
    char command[1024];
    std::snprintf(command, sizeof command,
                  "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt rgb24 -s %dx%d -r 25 "
                  "-i '%s' -c:v ffv1 -pix_fmt gbrp '%s'",
                  kSide, kSide, raw.c_str(), movie.c_str());
    return std::system(command) == 0 ? movie : std::string();
}

// The grey levels' standard deviation over the window, away from its edges.
double Deviation(const std::vector<unsigned char>& grey) {
    constexpr int kMargin = 4;
    double sum = 0.0, squares = 0.0;
    std::size_t count = 0;
    for (int y = kMargin; y < kWindow - kMargin; ++y)
        for (int x = kMargin; x < kWindow - kMargin; ++x) {
            const double v = grey[std::size_t(y) * kWindow + x];
            sum += v;
            squares += v * v;
            ++count;
        }
    const double mean = sum / double(count);
    return std::sqrt(std::max(0.0, squares / double(count) - mean * mean));
}

// The window as the engine composes it once a frame of the movie is in the texture.
std::vector<unsigned char> DrawMinified(testsupport::GLTestWindow& window, const std::string& movie,
                                        bool levels) {
    StereoEngine engine;
    engine.SetBaseColor(0.2f, 0.2f, 0.2f);
    engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    engine.InitGL();
    engine.Resize(kWindow, kWindow);
    Inspect(engine).SetTextureLevels(levels && Inspect(engine).GetTextureLevels());
    std::vector<unsigned char> grey;
    if (!engine.OpenSource(0, movie.c_str(), false)) return grey;
    engine.SetStereoType(ToInt(EnumStereoType::LeftOnly));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(moviefixtures::kPatienceMs);
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < deadline) {
        engine.DrawFrame();
        window.SwapBuffers();
        const testsupport::Picture texture =
            testsupport::ReadTexture(Inspect(engine).GetTexture(0));
        const testsupport::Rgb corner = texture.at(0, 0);
        arrived = corner.r == corner.b && (corner.r < 20 || corner.r > 235);
    }
    if (!arrived) return grey;
    engine.DrawFrame();
    grey.resize(std::size_t(kWindow) * kWindow);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWindow, kWindow, GL_GREEN, GL_UNSIGNED_BYTE, grey.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    engine.ReleaseGL();
    return grey;
}

TEST(MinifiedMovie, FrameDrawnSmallerThanItsPixelsIsFiltered) {
    testsupport::GLTestWindow window(kWindow, kWindow);
    ASSERT_TRUE(window.ok());
    {
        StereoEngine probe;
        probe.InitGL();
        const bool levels = Inspect(probe).GetTextureLevels();
        probe.ReleaseGL();
        if (!levels) GTEST_SKIP() << "this context makes no smaller levels";
    }
    testsupport::TempDir dir;
    const std::string movie = MakeCheckerboardMovie(dir);
    ASSERT_FALSE(movie.empty()) << "ffmpeg failed";
    const auto filtered = DrawMinified(window, movie, true);
    const auto sampled = DrawMinified(window, movie, false);
    ASSERT_FALSE(filtered.empty()) << "no frame reached the texture";
    ASSERT_FALSE(sampled.empty()) << "no frame reached the texture";
    EXPECT_LE(Deviation(filtered), 6.0);
    EXPECT_GT(Deviation(sampled), 12.0) << "the measure sees what it is meant to";
}

}  // namespace
