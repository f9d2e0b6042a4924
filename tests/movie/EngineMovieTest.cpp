// The engine with real movies in a real GL context: opening, closing, force sync, and frames
// read back from the slot textures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "engine/MoviePlayback.h"
#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "tests/movie/MovieFixtures.h"

using namespace moviefixtures;

namespace {

// The texture's bottom-left width x height texels as RGBA bytes, alpha included.
std::vector<unsigned char> ReadTextureRgba(unsigned texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> all(std::size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
    std::vector<unsigned char> part;
    for (int y = 0; y < std::min(height, int(h)); ++y)
        part.insert(part.end(), all.begin() + std::ptrdiff_t(y) * w * 4,
                    all.begin() + std::ptrdiff_t(y) * w * 4 + std::min(width, int(w)) * 4);
    return part;
}

// Draws frames until the predicate holds, at most about `ms` milliseconds.
bool DrawUntil(StereoEngine& engine, testsupport::GLTestWindow& window,
               const std::function<bool()>& done, int ms = moviefixtures::kPatienceMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        engine.DrawFrame();
        window.SwapBuffers();
        if (done()) return true;
    }
    return false;
}

// After a pause, the frame the streaming thread had on its way still comes: ticks that do not
// wait for frames (a paused movie's never do) are spread over time enough for it to arrive, as
// a front end's would be, on a loaded or instrumented machine too.
void DrawWhileAFrameMayStillCome(StereoEngine& engine) {
    for (int i = 0; i < 25; ++i) {
        engine.DrawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class EngineMovieTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        engine.InitGL();
        left = Path(kAvi);
        right = Path(kMp4);
        ASSERT_FALSE(left.empty());
    }
    testsupport::GLTestWindow window{320, 240};
    StereoEngine engine;
    std::string left, right;
};

}  // namespace

TEST_F(EngineMovieTest, OpeningAMovieWithPlayOnLoadRunsBothSlotsFromTheStart) {
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    EXPECT_EQ(engine.GetSourceWidth(0), unsigned(kWidth));
    EXPECT_EQ(engine.GetSourceHeight(0), unsigned(kHeight));
    EXPECT_EQ(Inspect(engine).GetTextureWidth(0),
              Inspect(engine).GetAnySizeTextures() ? 192u : 256u);
    EXPECT_NEAR(engine.GetSourceDuration(0), 4.0, 0.1);
    EXPECT_TRUE(engine.IsPlaying(0));
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) >= 10; }));

    // Opening the second movie seeks both to 0 and runs both.
    ASSERT_TRUE(engine.OpenSource(1, right.c_str(), true));
    EXPECT_TRUE(engine.IsPlaying(0));
    EXPECT_TRUE(engine.IsPlaying(1));
    EXPECT_LT(engine.GetPosition(), 0.5);
    ASSERT_TRUE(DrawUntil(engine, window, [&] {
        int l = TextureFrame(engine, 0), r = TextureFrame(engine, 1);
        return l >= 5 && r >= 5;
    }));
}

// With frames composed only on change, a playing movie composes for its new frames (not for
// every tick the play control cannot be seen in), and a paused one composes nothing at all.
TEST_F(EngineMovieTest, OnlyNewFramesAreComposedAndAPausedMovieCostsNothing) {
    engine.SetComposeOnlyChanges(true);
    engine.Resize(window.width(), window.height());
    engine.SetLoop(false);
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) >= 2; }));
    const int first = TextureFrame(engine, 0);
    int ticks = 0, composed = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < until) {
        ++ticks;
        if (engine.DrawFrame()) ++composed;
    }
    const int frames = TextureFrame(engine, 0) - first;
    ASSERT_GE(frames, 10) << "the movie went on";
    EXPECT_GE(composed, 3) << "new frames are shown";
    EXPECT_LE(composed, frames + 3) << "no composing between frames: " << ticks << " ticks";

    engine.Pause();
    DrawWhileAFrameMayStillCome(engine);
    int afterPause = 0;
    for (int i = 0; i < 20; ++i)
        if (engine.DrawFrame()) ++afterPause;
    EXPECT_EQ(afterPause, 0);
    // The pointer on the control brings it up, and that is composed.
    engine.MouseMove(40, window.height() - 10, false);
    EXPECT_TRUE(engine.DrawFrame());
}

// The panel's frame rate counts the frames composed, not the ticks: a 25 fps movie ticked
// every 5 ms shows about 25 (the bounds leave room for a loaded machine).
TEST_F(EngineMovieTest, ThePanelsFrameRateCountsComposedFramesNotTicks) {
    engine.SetComposeOnlyChanges(true);
    engine.Resize(window.width(), window.height());
    engine.SetStatistics(true);
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    int ticks = 0, composed = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (std::chrono::steady_clock::now() < until) {
        ++ticks;
        if (engine.DrawFrame()) {
            ++composed;
            window.SwapBuffers();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const float fps = Inspect(engine).GetFramesPerSecond();
    EXPECT_GE(fps, 15.0f) << composed << " of " << ticks << " ticks composed";
    EXPECT_LE(fps, 35.0f) << composed << " of " << ticks << " ticks composed";
}

// The back buffer's pixels of the frame the engine composes now, in one pass or pass by pass.
std::vector<unsigned char> ComposedPixels(StereoEngine& engine, bool onePass) {
    Inspect(engine).SetOnePassAllowed(onePass);
    engine.Invalidate();
    engine.DrawFrame();
    glFinish();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> rgb(std::size_t(viewport[2]) * viewport[3] * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The anaglyph of a combined movie is mixed from each frame as it arrives, never read back
// from the texture, and shows what the passes show.
TEST_F(EngineMovieTest, AnaglyphOfACombinedMovieIsMixedFromEachFrameAsItArrives) {
    ASSERT_TRUE(Inspect(engine).IsMixAllowed()) << "these tests run on a software renderer";
    engine.Resize(window.width(), window.height());
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    ASSERT_TRUE(engine.OpenSource(1, "none", false));
    engine.SetFormat(ToInt(EnumFormat::HorizontallyCombinedAndCompressed));
    engine.SetStereoType(ToInt(EnumStereoType::Anagryph));
    engine.SetEyeColor(0, 1, 0, 0);
    engine.SetEyeColor(1, 0, 1, 1);
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) >= 3; }));
    const unsigned readBacks = Inspect(engine).GetMixedReadBacks();
    const int first = TextureFrame(engine, 0);
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) >= first + 5; }));
    EXPECT_TRUE(Inspect(engine).WereEyesMixed());
    EXPECT_EQ(Inspect(engine).GetMixedReadBacks(), readBacks);

    engine.Pause();
    DrawWhileAFrameMayStillCome(engine);
    const std::vector<unsigned char> passes = ComposedPixels(engine, false);
    const std::vector<unsigned char> mixed = ComposedPixels(engine, true);
    EXPECT_TRUE(Inspect(engine).WereEyesMixed());
    EXPECT_EQ(Inspect(engine).GetMixedReadBacks(), readBacks);
    ASSERT_EQ(mixed.size(), passes.size());
    int differing = 0;
    for (std::size_t i = 0; i < mixed.size(); ++i) differing += std::abs(mixed[i] - passes[i]) > 1;
    EXPECT_EQ(differing, 0);
}

// Two movies, one for each eye, keep to reading both textures: their frames come apart, and
// mixing would read the other one back at every frame.
TEST_F(EngineMovieTest, AnaglyphOfTwoMoviesReadsBothTextures) {
    engine.Resize(window.width(), window.height());
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    ASSERT_TRUE(engine.OpenSource(1, left.c_str(), true));
    engine.SetFormat(ToInt(EnumFormat::Separated));
    engine.SetStereoType(ToInt(EnumStereoType::Anagryph));
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 1) >= 3; }));
    EXPECT_TRUE(Inspect(engine).WereEyesDrawnInOnePass());
    EXPECT_FALSE(Inspect(engine).WereEyesMixed());
    EXPECT_EQ(Inspect(engine).GetMixedReadBacks(), 0u);
}

TEST_F(EngineMovieTest, OpeningNoneOverAPlayingMovieStopsAndDestroysIt) {
    ASSERT_TRUE(engine.OpenSource(1, left.c_str(), true));
    ASSERT_TRUE(Inspect(engine).HasMovie(1));
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 1) >= 3; }));
    EXPECT_TRUE(engine.OpenSource(1, "none", true));
    EXPECT_FALSE(Inspect(engine).HasMovie(1));
    EXPECT_FALSE(engine.IsPlaying(1));
    EXPECT_EQ(Inspect(engine).GetTexture(1), 0u);
    EXPECT_EQ(engine.GetSourceWidth(1), unsigned(kWidth));  // the old size stays recorded
    EXPECT_STREQ(engine.GetFileName(1), "none");
    // A failed open leaves the slot empty as well.
    EXPECT_FALSE(engine.OpenSource(1, Path(kTextAvi).c_str(), true));
    EXPECT_STREQ(engine.GetFileName(1), "none");
    EXPECT_FALSE(Inspect(engine).HasMovie(1));
}

TEST_F(EngineMovieTest, PlayWithForceSyncBringsBothMoviesToSlotZerosPosition) {
    engine.SetPlayOnLoad(false);
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    ASSERT_TRUE(engine.OpenSource(1, right.c_str(), true));
    Inspect(engine).GetMovie(0)->SetPosition(2.02);
    Inspect(engine).GetMovie(1)->SetPosition(0.62);
    engine.Play();
    double l = -1, r = -1;
    Inspect(engine).GetMovie(0)->GetPosition(&l);
    Inspect(engine).GetMovie(1)->GetPosition(&r);
    // Both start from slot 0's position; how far each has run since depends on the machine's
    // load, so only the start is checked here and the frames below show they are in step.
    EXPECT_GE(l, 2.02 - 0.02);
    EXPECT_GE(r, 2.02 - 0.02);
    EXPECT_LT(l, 2.02 + 1.0);
    EXPECT_LT(r, 2.02 + 1.0);
    // And the pictures agree: both eyes show the same frame once it has been drawn.
    engine.Pause();
    ASSERT_TRUE(DrawUntil(engine, window, [&] {
        int a = TextureFrame(engine, 0);
        return a >= 50 && a == TextureFrame(engine, 1);
    }));
}

TEST_F(EngineMovieTest, PausedSeeksAndStopShowTheirFrame) {
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    engine.Pause();
    engine.SetPosition((71 + 0.5) / kFramesPerSecond);
    EXPECT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) == 71; }));
    engine.Stop();
    EXPECT_FALSE(engine.IsPlaying(0));
    EXPECT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) == 0; }));
}

// A position outside the movie reads back as the nearest end of it, paused or playing, and
// the movie seeks on from there as before.
TEST_F(EngineMovieTest, APositionOutsideTheMovieIsHeldToItsLength) {
    engine.SetLoop(false);
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), false));
    const double duration = engine.GetSourceDuration(0);
    ASSERT_NEAR(duration, 4.0, 0.1);
    struct Case {
        const char* what;
        double asked, expected;
    };
    const Case cases[] = {
        {"1000 s", 1000.0, duration},
        {"just past the end", duration + 0.5, duration},
        {"1e300 s", 1e300, duration},
        {"infinity", HUGE_VAL, duration},
        {"before the start", -5.0, 0.0},
        {"minus infinity", -HUGE_VAL, 0.0},
        {"inside", 2.0, 2.0},
    };
    for (bool playing : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (playing ? ", playing" : ", paused"));
            engine.SetPosition(1.0);
            if (playing) engine.Play();
            engine.SetPosition(c.asked);
            EXPECT_NEAR(engine.GetPosition(), c.expected, 0.05);
            double own = -1.0;
            ASSERT_EQ(Inspect(engine).GetMovie(0)->GetPosition(&own), S_OK);
            EXPECT_GE(own, 0.0);
            EXPECT_LE(own, duration);
            engine.Pause();
        }
    engine.SetPosition((30 + 0.5) / kFramesPerSecond);
    EXPECT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) == 30; }));
}

TEST_F(EngineMovieTest, TheEndWithoutLoopKeepsTheLastFrame) {
    engine.SetLoop(false);
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    engine.SetPosition(3.7);
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return !engine.IsPlaying(0); }));
    EXPECT_EQ(TextureFrame(engine, 0), kFrameCount - 1);
}

// The texture and the frame copies were sized when the movie opened; the frames after a size
// change mid-stream come at that size, into the same texture, to the last one.
TEST_F(EngineMovieTest, AFrameSizeChangeMidStreamPlaysOnAtTheOpenedSize) {
    engine.SetLoop(false);
    ASSERT_TRUE(engine.OpenSource(0, Path(kSizeChange).c_str(), true));
    engine.SetPosition((46 + 0.5) / kFramesPerSecond);
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return !engine.IsPlaying(0); }));
    EXPECT_EQ(TextureFrame(engine, 0), kFrameCount - 1);
    EXPECT_EQ(engine.GetSourceWidth(0), unsigned(kWidth));
    EXPECT_EQ(engine.GetSourceHeight(0), unsigned(kHeight));
    EXPECT_EQ(Inspect(engine).GetMovie(0)->GetVideoWidth(), kWidth);
}

// Movies larger than the largest texture (4096 here), made of a red left half and a blue
// right half, a few frames of MJPEG each.
struct OversizedMovie {
    const char* name;
    int width, height;
    // What the frames are scaled to, proportions kept, and the height of the texture that
    // holds them where the GL takes only powers of two and where it takes any size.
    int frameWidth, frameHeight;
    unsigned powerOfTwoTextureHeight, anySizeTextureHeight;
};
const OversizedMovie kOversizedMovies[] = {
    {"Wide4200x64", 4200, 64, 4096, 62, 64, 64},
    {"Wide4112x1080", 4112, 1080, 4096, 1075, 2048, 1088},
    {"Huge8192x4320", 8192, 4320, 4096, 2160, 4096, 2176},
};

class OversizedMovieTest : public EngineMovieTest,
                           public testing::WithParamInterface<OversizedMovie> {};

TEST_P(OversizedMovieTest, ShowsScaledDownToFitTheLargestTexture) {
    const OversizedMovie& movie = GetParam();
    testsupport::TempDir dir;
    const std::string file = dir.File("big.avi");
    char make[512];
    std::snprintf(
        make, sizeof make,
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'color=c=red:s=%dx%d:r=25:d=0.12' "
        "-f lavfi -i 'color=c=blue:s=%dx%d:r=25:d=0.12' -filter_complex hstack "
        "-c:v mjpeg -q:v 2 '%s'",
        movie.width / 2, movie.height, movie.width / 2, movie.height, file.c_str());
    ASSERT_EQ(std::system(make), 0);
    engine.SetBaseColor(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
    // The picture keeps its own size; only its frames are smaller.
    EXPECT_EQ(engine.GetSourceWidth(0), unsigned(movie.width));
    EXPECT_EQ(engine.GetSourceHeight(0), unsigned(movie.height));
    EXPECT_EQ(Inspect(engine).GetMovie(0)->GetFrameWidth(), movie.frameWidth);
    EXPECT_EQ(Inspect(engine).GetMovie(0)->GetFrameHeight(), movie.frameHeight);
    EXPECT_EQ(Inspect(engine).GetTextureWidth(0), 4096u);
    const unsigned textureHeight = Inspect(engine).GetAnySizeTextures()
                                       ? movie.anySizeTextureHeight
                                       : movie.powerOfTwoTextureHeight;
    EXPECT_EQ(Inspect(engine).GetTextureHeight(0), textureHeight);
    auto near = [](testsupport::Rgb c, testsupport::Rgb want) {
        return std::abs(c.r - want.r) < 40 && std::abs(c.g - want.g) < 40 &&
               std::abs(c.b - want.b) < 40;
    };
    const int top = movie.frameHeight - 1, middle = movie.frameHeight / 2;
    // Before any frame: the fill colour everywhere, not what the texture's memory held.
    testsupport::Picture texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0));
    for (auto [x, y] : {std::pair{10, middle}, std::pair{movie.frameWidth - 1, 0},
                        std::pair{movie.frameWidth / 2, top}})
        EXPECT_EQ(texture.at(x, y), (testsupport::Rgb{0, 255, 0})) << x << ", " << y;
    ASSERT_TRUE(DrawUntil(engine, window, [&] {
        texture = testsupport::ReadTexture(Inspect(engine).GetTexture(0));
        return near(texture.at(10, middle), {255, 0, 0});
    })) << "no frame reached the texture";
    EXPECT_TRUE(near(texture.at(movie.frameWidth - 10, middle), {0, 0, 255}));
    EXPECT_TRUE(near(texture.at(10, 0), {255, 0, 0}));
    EXPECT_TRUE(near(texture.at(10, top), {255, 0, 0}));
    EXPECT_TRUE(near(texture.at(movie.frameWidth - 1, top), {0, 0, 255}));
    if (unsigned(movie.frameHeight) < textureHeight) {
        EXPECT_EQ(texture.at(10, movie.frameHeight), (testsupport::Rgb{0, 255, 0}))
            << "above the frame: the fill";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OversizedMovieTest, testing::ValuesIn(kOversizedMovies),
                         [](const auto& info) { return std::string(info.param.name); });

// Movies whose frames carry an alpha channel of their own (a quarter opaque red): what the
// player shows is the picture, so the texture holds it opaque. Each codec reaches the frame
// sink another way: RGBA straight from the decoder, or through the converter.
struct AlphaMovie {
    const char* name;
    const char* encoder;  // ffmpeg's codec and pixel format options
    const char* file;
};
const AlphaMovie kAlphaMovies[] = {
    {"PngRgba", "-c:v png -pix_fmt rgba", "alpha.mov"},
    {"QuickTimeRleArgb", "-c:v qtrle -pix_fmt argb", "alpha.mov"},
    {"Vp9Yuva", "-c:v libvpx-vp9 -pix_fmt yuva420p", "alpha.webm"},
};

class AlphaMovieTest : public EngineMovieTest, public testing::WithParamInterface<AlphaMovie> {};

TEST_P(AlphaMovieTest, ReachesTheTextureOpaque) {
    const AlphaMovie& movie = GetParam();
    testsupport::TempDir dir;
    const std::string file = dir.File(movie.file);
    const std::string make = std::string(
                                 "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                 "'color=c=red@0.25:s=64x48:r=25:d=0.4,format=rgba' ") +
                             movie.encoder + " '" + file + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
    std::vector<unsigned char> rgba;
    // The texture is made before the first frame arrives, cleared to the base colour.
    ASSERT_TRUE(DrawUntil(engine, window, [&] {
        rgba = ReadTextureRgba(Inspect(engine).GetTexture(0), 64, 48);
        return rgba[0] > 200 && rgba[1] < 60;
    })) << "no frame reached the texture";
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_GT(rgba[i], 200) << "texel " << i / 4;
        ASSERT_LT(rgba[i + 1], 60) << "texel " << i / 4;
        ASSERT_EQ(rgba[i + 3], 255) << "texel " << i / 4;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AlphaMovieTest, testing::ValuesIn(kAlphaMovies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineMovieTest, OneStalledMovieDoesNotStallTheOther) {
    ASSERT_TRUE(engine.OpenSource(0, left.c_str(), true));
    ASSERT_TRUE(engine.OpenSource(1, right.c_str(), true));
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 1) >= 2; }));
    // The right movie stops delivering; the left one keeps reaching its texture.
    Inspect(engine).GetMovie(1)->Pause();
    // A pause may still let one frame through as the sink prerolls, later on a loaded machine:
    // the right side is frozen once it has held one frame for a while.
    int frozen = -1;
    for (int tries = 0; tries < 20 && frozen != TextureFrame(engine, 1); ++tries) {
        frozen = TextureFrame(engine, 1);
        DrawUntil(
            engine, window, [] { return false; }, 300);
    }
    ASSERT_EQ(TextureFrame(engine, 1), frozen) << "the paused movie kept delivering frames";
    int start = TextureFrame(engine, 0);
    ASSERT_TRUE(DrawUntil(engine, window, [&] { return TextureFrame(engine, 0) >= start + 15; }));
    EXPECT_EQ(TextureFrame(engine, 1), frozen);
}
