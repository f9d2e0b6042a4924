// The layout a file states about itself: its name's tags, and the multiview caps GStreamer
// reads from Matroska stereo-mode elements and H.264 frame-packing messages. Real movies made
// by ffmpeg, opened by the engine in a real GL window; the picture read back shows the layout.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/LayoutTags.h"
#include "engine/StereoEngine.h"
#include "movie/MultiviewCaps.h"
#include "testkit/GLTestWindow.h"
#include "tests/movie/MovieFixtures.h"

namespace {

using testsupport::Rgb;

struct NameCase {
    const char* name;
    bool found;
    std::int32_t format;
    int swap;  // 1: swapped; the engine gives the left eye the lower half
};

TEST(LayoutTags, NameTagsAreWholeWordsOfTheFileNameInAnyCase) {
    const NameCase cases[] = {
        {"holiday_sbs.mp4", true, ToInt(EnumFormat::HorizontallyCombined), 0},
        {"/films/clip.hsbs.mkv", true, ToInt(EnumFormat::HorizontallyCombinedAndCompressed), 0},
        {"Trip.Half-SBS.mkv", true, ToInt(EnumFormat::HorizontallyCombinedAndCompressed), 0},
        {"concert LR.jpg", true, ToInt(EnumFormat::HorizontallyCombined), 0},
        {"concert-rl.png", true, ToInt(EnumFormat::HorizontallyCombined), 1},
        {"a.TAB.mp4", true, ToInt(EnumFormat::VerticallyCombined), 1},
        {"b_ou.mkv", true, ToInt(EnumFormat::VerticallyCombined), 1},
        {"c_htab.mp4", true, ToInt(EnumFormat::VerticallyCombinedAndCompressed), 1},
        {"d.half-ou.mkv", true, ToInt(EnumFormat::VerticallyCombinedAndCompressed), 1},
        {"sbs", true, ToInt(EnumFormat::HorizontallyCombined), 0},
        {"subsbsample.mp4", false, 0, -1},
        {"tablet.mp4", false, 0, -1},
        {"world.mp4", false, 0, -1},
        {"/sbs/clip.mp4", false, 0, -1},  // a folder's name says nothing of the file
        {"", false, 0, -1},
        {"\xff\xfe_sbs\x01.mp4", true, ToInt(EnumFormat::HorizontallyCombined), 0},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutChoice choice;
        ASSERT_EQ(LayoutFromName(c.name, choice), c.found);
        if (!c.found) continue;
        EXPECT_EQ(choice.format, c.format);
        EXPECT_EQ(choice.swap, c.swap == 1);
    }
}

struct CapsCase {
    const char* caps;
    bool found;
    std::int32_t format;
    int swap;
};

// Real caps as GStreamer parses them, including modes the engine has no layout for.
TEST(LayoutTags, MultiviewCapsMapThroughTheSameTable) {
    gst_init(nullptr, nullptr);
    const CapsCase cases[] = {
        {"video/x-raw, multiview-mode=(string)side-by-side", true,
         ToInt(EnumFormat::HorizontallyCombined), 0},
        {"video/x-h264, multiview-mode=(string)side-by-side, "
         "multiview-flags=(GstVideoMultiviewFlagsSet)0x4000:0xffffffff",
         true, ToInt(EnumFormat::HorizontallyCombinedAndCompressed), 0},
        {"video/x-raw, multiview-mode=(string)top-bottom", true,
         ToInt(EnumFormat::VerticallyCombined), 1},
        {"video/x-raw, multiview-mode=(string)top-bottom, "
         "multiview-flags=(GstVideoMultiviewFlagsSet)0x4001:0xffffffff",
         true, ToInt(EnumFormat::VerticallyCombinedAndCompressed), 0},  // right view on top
        {"video/x-raw, multiview-mode=(string)mono", false, 0, -1},
        {"video/x-raw, multiview-mode=(string)frame-by-frame", false, 0, -1},
        {"video/x-raw, multiview-mode=(string)checkerboard", false, 0, -1},
        {"video/x-raw, multiview-mode=(string)spiral-of-eyes", false, 0, -1},
        {"video/x-raw, multiview-mode=(int)3", false, 0, -1},
        {"video/x-raw, multiview-flags=(int)16384", false, 0, -1},
        {"audio/x-raw, multiview-mode=(string)side-by-side", false, 0, -1},
        {"video/x-raw", false, 0, -1},
    };
    for (const CapsCase& c : cases) {
        SCOPED_TRACE(c.caps);
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr);
        MovieLayout layout;
        GatherMultiview(caps, layout);
        gst_caps_unref(caps);
        LayoutChoice choice;
        ASSERT_EQ(LayoutFromMultiview(layout.mode.empty() ? nullptr : layout.mode.c_str(),
                                      layout.halfAspect, layout.rightViewFirst, choice),
                  c.found);
        if (!c.found) continue;
        EXPECT_EQ(choice.format, c.format);
        EXPECT_EQ(choice.swap, c.swap == 1);
    }
    // A later stage that says mono or drops the flags does not undo an earlier one's word.
    MovieLayout layout;
    for (const char* stage : {"video/x-vp8, multiview-mode=(string)side-by-side, "
                              "multiview-flags=(GstVideoMultiviewFlagsSet)0x4000:0xffffffff",
                              "video/x-raw, multiview-mode=(string)mono"}) {
        GstCaps* caps = gst_caps_from_string(stage);
        GatherMultiview(caps, layout);
        gst_caps_unref(caps);
    }
    EXPECT_EQ(layout.mode, "side-by-side");
    EXPECT_TRUE(layout.halfAspect);
}

struct MovieCase {
    const char* what;
    const char* name;
    const char* frame;   // ffmpeg filter: the whole frame
    const char* encode;  // ffmpeg codec options
    std::int32_t format;
    bool swap;
};

// Red is the left eye's picture and blue the right eye's, each 64 x 48.
constexpr const char* kRedBlue =
    "color=red:size=64x48:rate=25[a];color=blue:size=64x48:rate=25[b];[a][b]hstack";
constexpr const char* kBlueRed =
    "color=blue:size=64x48:rate=25[a];color=red:size=64x48:rate=25[b];[a][b]hstack";
constexpr const char* kRedOverBlue =
    "color=red:size=64x48:rate=25[a];color=blue:size=64x48:rate=25[b];[a][b]vstack";

class MovieLayoutTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        engine.InitGL();
        engine.Resize(window.width(), window.height());
    }
    // Draws until the first frame is up (the window's left quarter is no longer black), then
    // returns the colour three quarters across, half way up.
    Rgb ShownAtThreeQuarters() {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(moviefixtures::kPatienceMs);
        Rgb seen{0, 0, 0};
        while (std::chrono::steady_clock::now() < deadline) {
            engine.DrawFrame();
            const Rgb quarter = window.BackPixel(window.width() / 4, window.height() / 2);
            seen = window.BackPixel(3 * window.width() / 4, window.height() / 2);
            window.SwapBuffers();
            if (quarter.r > 128 || quarter.b > 128) break;
        }
        return seen;
    }
    testsupport::GLTestWindow window{256, 192};
    testsupport::TempDir dir;
    StereoEngine engine;
};

}  // namespace

TEST_F(MovieLayoutTest, AMovieTakesTheLayoutItsStreamOrItsNameStates) {
    const MovieCase cases[] = {
        {"H.264 frame packing, side by side", "packed.mp4", kRedBlue,
         "-c:v libx264 -x264-params frame-packing=3", ToInt(EnumFormat::HorizontallyCombined),
         false},
        // The engine gives the left eye the lower half, the file has it on top.
        {"H.264 frame packing, top and bottom", "packed-tb.mp4", kRedOverBlue,
         "-c:v libx264 -x264-params frame-packing=4", ToInt(EnumFormat::VerticallyCombined), true},
        // GStreamer's Matroska reader takes each eye of this shape for a half-width one.
        {"Matroska stereo mode", "stereo.mkv", kRedBlue,
         "-c:v libvpx -metadata:s:v stereo_mode=left_right",
         ToInt(EnumFormat::HorizontallyCombinedAndCompressed), false},
        {"Matroska stereo mode, right eye first", "stereo-rl.mkv", kBlueRed,
         "-c:v libvpx -metadata:s:v stereo_mode=right_left",
         ToInt(EnumFormat::HorizontallyCombined), true},
        {"a tag in the name", "holiday_sbs.mp4", kRedBlue, "-c:v libx264",
         ToInt(EnumFormat::HorizontallyCombined), false},
        {"a half tag in the name", "clip.hsbs.mkv", kRedBlue, "-c:v libvpx",
         ToInt(EnumFormat::HorizontallyCombinedAndCompressed), false},
        {"a top-and-bottom tag in the name", "trip.TAB.mp4", kRedOverBlue, "-c:v libx264",
         ToInt(EnumFormat::VerticallyCombined), true},
        {"the stream over the name", "wrong_tab.mp4", kRedBlue,
         "-c:v libx264 -x264-params frame-packing=3", ToInt(EnumFormat::HorizontallyCombined),
         false},
    };
    for (const MovieCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File(c.name);
        const std::string make = std::string("ffmpeg -loglevel error -y -filter_complex '") +
                                 c.frame + "' -t 0.4 -pix_fmt yuv420p " + c.encode + " '" + file +
                                 "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        engine.SetFormat(ToInt(EnumFormat::Separated));
        engine.SetSwap(false);
        ASSERT_TRUE(engine.OpenSource(0, file.c_str(), true));
        EXPECT_EQ(engine.GetFormat(), c.format);
        EXPECT_EQ(engine.GetSwap(), c.swap);
        // The left eye alone fills the window: red all across when the layout is right.
        const Rgb shown = ShownAtThreeQuarters();
        EXPECT_GT(shown.r, 150) << testsupport::ToString(shown);
        EXPECT_LT(shown.b, 100) << testsupport::ToString(shown);
    }
}

TEST_F(MovieLayoutTest, AMovieThatSaysNothingKeepsTheLayoutInUse) {
    const std::string file = dir.File("plain.mp4");
    const std::string make = std::string("ffmpeg -loglevel error -y -filter_complex '") + kRedBlue +
                             "' -t 0.4 -pix_fmt yuv420p -c:v libx264 '" + file +
                             "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    for (std::int32_t format :
         {ToInt(EnumFormat::Separated), ToInt(EnumFormat::VerticallyCombined)}) {
        engine.SetFormat(format);
        engine.SetSwap(true);
        ASSERT_TRUE(engine.OpenSource(0, file.c_str(), false));
        EXPECT_EQ(engine.GetFormat(), format);
        EXPECT_TRUE(engine.GetSwap());
    }
}
