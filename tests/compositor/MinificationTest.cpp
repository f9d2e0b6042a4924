// A picture drawn smaller than its pixels is filtered: a checkerboard of single pixels comes out
// an even grey, in every way the eyes are drawn (pass by pass, both in one pass, the anaglyph
// mixed at its texels). Drawn at its own size or larger, the frame is the very one it was
// before smaller levels existed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/TickNeed.h"
#include "testkit/EngineInspection.h"
#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

Picture Checkerboard(int width, int height) {
    Picture p(width, height, {0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = (y & 1); x < width; x += 2) p.at(x, y) = {255, 255, 255};
    return p;
}

std::vector<std::uint8_t> ReadFrame(int width, int height) {
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return rgb;
}

// The largest of the three channels' standard deviations inside the frame, `margin` pixels
// from its edges, where the picture's border mixes with what lies around it.
double LargestDeviation(const std::vector<std::uint8_t>& rgb, int width, int height, int margin) {
    double largest = 0.0;
    for (int channel = 0; channel < 3; ++channel) {
        double sum = 0.0, squares = 0.0;
        std::size_t count = 0;
        for (int y = margin; y < height - margin; ++y)
            for (int x = margin; x < width - margin; ++x) {
                const double v = rgb[(std::size_t(y) * width + x) * 3 + channel];
                sum += v;
                squares += v * v;
                ++count;
            }
        const double mean = sum / double(count);
        largest =
            std::max(largest, std::sqrt(std::max(0.0, squares / double(count) - mean * mean)));
    }
    return largest;
}

struct DrawnCase {
    const char* what;
    int pictureWidth, pictureHeight;  // the file's; a combined one holds both eyes
    int window;                       // square
    std::int32_t format;
    float zoom;
    EnumStereoType method;
};

// Shrunk 2.5 times, as a camera's picture is fitted to a screen.
constexpr DrawnCase kShrunk[] = {
    {"left eye alone", 3000, 3000, 1200, ToInt(EnumFormat::Separated), 1.0f,
     EnumStereoType::LeftOnly},
    {"rows interleaved", 3000, 3000, 1200, ToInt(EnumFormat::Separated), 1.0f,
     EnumStereoType::HorizontallyInterLeaved},
    {"checkerboard of the eyes", 3000, 3000, 1200, ToInt(EnumFormat::Separated), 1.0f,
     EnumStereoType::Checkerboard},
    {"anaglyph of two pictures", 3000, 3000, 1200, ToInt(EnumFormat::Separated), 1.0f,
     EnumStereoType::Anagryph},
    {"anaglyph of a side-by-side picture", 2400, 1200, 480, ToInt(EnumFormat::HorizontallyCombined),
     1.0f, EnumStereoType::Anagryph},
    {"columns of a side-by-side picture", 2400, 1200, 480, ToInt(EnumFormat::HorizontallyCombined),
     1.0f, EnumStereoType::VerticallyInterLeaved},
    {"zoomed out", 1200, 1200, 1200, ToInt(EnumFormat::Separated), 0.4f, EnumStereoType::LeftOnly},
};

// At the picture's own size, and magnified.
constexpr DrawnCase kNotShrunk[] = {
    {"own size", 600, 600, 600, ToInt(EnumFormat::Separated), 1.0f, EnumStereoType::LeftOnly},
    {"own size, rows interleaved", 600, 600, 600, ToInt(EnumFormat::Separated), 1.0f,
     EnumStereoType::HorizontallyInterLeaved},
    {"own size, anaglyph of a side-by-side picture", 1200, 600, 600,
     ToInt(EnumFormat::HorizontallyCombined), 1.0f, EnumStereoType::Anagryph},
    {"magnified", 300, 300, 600, ToInt(EnumFormat::Separated), 1.0f, EnumStereoType::LeftOnly},
    {"zoomed in", 600, 600, 600, ToInt(EnumFormat::Separated), 2.5f, EnumStereoType::Checkerboard},
};

// What a case's frames look like: the first, which a still picture shows before its smaller
// levels are made, and the one the engine comes to rest on; with whether the engine asked for
// the next tick at once after the first.
struct DrawnFrames {
    std::vector<std::uint8_t> first, rested;
    bool askedAgain = false;
};

DrawnFrames DrawFrames(const testsupport::TempDir& dir, const DrawnCase& c, bool levels);

std::vector<std::uint8_t> DrawCase(const testsupport::TempDir& dir, const DrawnCase& c,
                                   bool levels) {
    return DrawFrames(dir, c, levels).rested;
}

DrawnFrames DrawFrames(const testsupport::TempDir& dir, const DrawnCase& c, bool levels) {
    auto* window = WindowOfSize(c.window, c.window);
    if (window == nullptr) return {};
    auto engine = MakeEngine(*window);
    Inspect(*engine).SetTextureLevels(levels && Inspect(*engine).GetTextureLevels());
    engine->SetPlayOnLoad(false);
    const std::string name =
        "board" + std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight) + ".png";
    const std::string path = dir.File(name);
    if (testsupport::ReadBytes(path).empty())
        Save(dir, name, Checkerboard(c.pictureWidth, c.pictureHeight));
    EXPECT_TRUE(engine->OpenSource(0, path.c_str(), false)) << c.what;
    EXPECT_TRUE(engine->OpenSource(1, path.c_str(), false)) << c.what;
    engine->SetFormat(c.format);
    engine->SetStereoType(ToInt(c.method));
    engine->SetZoom(c.zoom);
    DrawnFrames frames;
    engine->DrawFrame();
    frames.first = ReadFrame(c.window, c.window);
    frames.askedAgain = engine->NextTickIn() == ticks::kNow;
    for (int tick = 0; tick < 4 && engine->NextTickIn() == ticks::kNow; ++tick) engine->DrawFrame();
    frames.rested = ReadFrame(c.window, c.window);
    engine->ReleaseGL();
    return frames;
}

// Null where a GL window makes smaller levels; else why the cases that need them cannot run.
const char* WhyNoLevels() {
    if (WindowOfSize(64, 64) == nullptr) return "no GL window";
    auto engine = MakeEngine(*WindowOfSize(64, 64));
    const bool levels = Inspect(*engine).GetTextureLevels();
    engine->ReleaseGL();
    return levels ? nullptr : "this context makes no smaller levels";
}

TEST(CompositorMinification, PictureDrawnSmallerThanItsPixelsIsFiltered) {
    if (const char* why = WhyNoLevels()) GTEST_SKIP() << why;
    testsupport::TempDir dir;
    for (const DrawnCase& c : kShrunk) {
        // The part of the window the picture covers, away from its edges.
        const int margin = c.zoom < 1.0f ? int(c.window * (1.0f - c.zoom) / 2.0f) + 4 : 4;
        const auto filtered = DrawCase(dir, c, true);
        const auto sampled = DrawCase(dir, c, false);
        ASSERT_FALSE(filtered.empty());
        EXPECT_LE(LargestDeviation(filtered, c.window, c.window, margin), 6.0) << c.what;
        // The same frame read from the picture's own texels alone breaks up: the measure sees
        // what it is meant to.
        EXPECT_GT(LargestDeviation(sampled, c.window, c.window, margin), 12.0) << c.what;
    }
}

// Making the levels of a large photo takes a software renderer longer than decoding it: the
// first frame is drawn from the texels alone, and the engine asks at once for the frame that
// reads the levels.
TEST(CompositorMinification, AStillShowsItsFirstFrameBeforeItsLevelsAndTheNextWithThem) {
    if (const char* why = WhyNoLevels()) GTEST_SKIP() << why;
    testsupport::TempDir dir;
    const DrawnCase& c = kShrunk[0];
    const DrawnFrames frames = DrawFrames(dir, c, true);
    ASSERT_FALSE(frames.first.empty());
    EXPECT_TRUE(frames.askedAgain);
    EXPECT_TRUE(frames.first == DrawCase(dir, c, false)) << "the first frame is the texels' own";
    EXPECT_LE(LargestDeviation(frames.rested, c.window, c.window, 4), 6.0);
}

TEST(CompositorMinification, PictureAtItsOwnSizeOrLargerIsDrawnAsBefore) {
    if (WindowOfSize(64, 64) == nullptr) GTEST_SKIP() << "no GL window";
    testsupport::TempDir dir;
    for (const DrawnCase& c : kNotShrunk) {
        const auto withLevels = DrawCase(dir, c, true);
        const auto without = DrawCase(dir, c, false);
        ASSERT_FALSE(withLevels.empty());
        EXPECT_TRUE(withLevels == without) << c.what;
    }
}

}  // namespace
}  // namespace compositortest
