// The processor compositor against the GL one: for every method it draws, every layout, swap,
// offset, zoom, pan, screen-aligned pattern and a fade, the engine draws a frame in the GL
// window, the same texels (read back from the engine's textures) are composed on the
// processor, and the two frames agree within a level per channel at every pixel. A few pixels
// are also worked out by hand, against the compositor alone, and a movie's planes sampled as
// they are against the same planes converted whole first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CpuCompose.h"
#include "engine/PlanesToRgba.h"
#include "protocol/PictureThreads.h"
#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

constexpr int kWidth = 320, kHeight = 240;

// Neighbouring texels far apart, so that any difference in where or how the filter reads shows.
Rgb Noise(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^
                      std::uint32_t(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return {std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16)};
}

Picture NoisePicture(int width, int height, int seed) {
    Picture p(width, height, {});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.at(x, y) = Noise(x, y, seed);
    return p;
}

// A slot's texture as the engine holds it, fill included.
struct SlotTexels {
    std::vector<std::uint32_t> texels;
    PictureExtent extent;
    CpuPicture picture;
};

SlotTexels ReadSlot(StereoEngine& engine, unsigned slot) {
    SlotTexels s;
    const unsigned width = Inspect(engine).GetTextureWidth(slot),
                   height = Inspect(engine).GetTextureHeight(slot);
    s.texels.resize(std::size_t(width) * height);
    glBindTexture(GL_TEXTURE_2D, Inspect(engine).GetTexture(slot));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.texels.data());
    const unsigned sourceWidth = engine.GetSourceWidth(slot),
                   sourceHeight = engine.GetSourceHeight(slot);
    s.extent = {sourceWidth, sourceHeight, sourceWidth, sourceHeight, width, height};
    s.picture.planes[0] = reinterpret_cast<const std::uint8_t*>(s.texels.data());
    s.picture.strides[0] = std::size_t(width) * 4;
    s.picture.width = width;
    s.picture.height = height;
    return s;
}

// The GL frame as the processor compositor lays out its own: BGRA words, top row first.
std::vector<std::uint32_t> ReadWindow(int width, int height) {
    glFinish();
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint32_t> words(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(height - 1 - y) * width + x) * 4];
            words[std::size_t(y) * width + x] =
                std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
        }
    return words;
}

// Pixels whose colour differs by more than one level in any channel, and the first of them.
std::string Differences(const std::vector<std::uint32_t>& gl, const std::vector<std::uint32_t>& cpu,
                        int width) {
    int count = 0, worst = 0;
    std::string first, worstAt;
    for (std::size_t i = 0; i < gl.size(); ++i) {
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most = std::max(
                most, std::abs(int((gl[i] >> (8 * c)) & 0xFF) - int((cpu[i] >> (8 * c)) & 0xFF)));
        if (most <= 1) continue;
        char text[120];
        std::snprintf(text, sizeof text, "(%d, %d from the top): GL %06x, CPU %06x", int(i % width),
                      int(i / width), gl[i] & 0xFFFFFF, cpu[i] & 0xFFFFFF);
        if (count++ == 0) first = text;
        if (most > worst) worstAt = text;
        worst = std::max(worst, most);
    }
    if (count == 0) return {};
    return std::to_string(count) + " pixels off, the first at " + first + ", the worst at " +
           worstAt;
}

struct Layout {
    std::int32_t format;
    int width, height;  // the picture in slot 0 (and slot 1 for separated pictures)
};

// Magnified, at about its own size and minified into the 320 x 240 window.
constexpr Layout kLayouts[] = {
    {ToInt(EnumFormat::Separated), 64, 48},
    {ToInt(EnumFormat::HorizontallyCombined), 128, 48},
    {ToInt(EnumFormat::HorizontallyCombinedAndCompressed), 64, 48},
    {ToInt(EnumFormat::VerticallyCombined), 64, 96},
    {ToInt(EnumFormat::VerticallyCombinedAndCompressed), 320, 240},
    {ToInt(EnumFormat::HorizontallyCombined), 640, 240},
};

struct View {
    const char* name;
    float offset, zoom, panX, panY;
    bool aligned;  // patterns kept to the screen, the window at an odd place
    float fade;    // the transition's level, 0 for none
    bool anaglyphMatrices;
};

constexpr View kViews[] = {
    {"as loaded", 0, 1, 0, 0, false, 0, false},
    {"offset", 0.1f, 1, 0, 0, false, 0, false},
    {"zoomed and panned", 0, 1.5f, 0.2f, -0.1f, false, 0, false},
    {"zoomed out and offset", -0.05f, 0.6f, 0, 0.3f, false, 0, false},
    {"screen-aligned", 0, 1, 0, 0, true, 0, false},
    {"fading", 0, 1, 0, 0, false, 0.4f, false},
    {"least-squares anaglyph", 0.0f, 1, 0, 0, false, 0, true},
};

// The compositor's input for one case of the table, in a window of kWidth x kHeight whose
// place on the screen is known.
CpuComposeInput InputFor(const Layout& layout, std::int32_t method, const View& view) {
    CpuComposeInput input;
    input.view.ViewportWidth = kWidth;
    input.view.ViewportHeight = kHeight;
    input.view.Format = layout.format;
    input.view.StereoType = method;
    input.view.Offset = view.offset;
    input.view.AnaglyphMethod = view.anaglyphMatrices ? 1 : 0;
    input.view.ScreenAligned = view.aligned;
    input.view.ScreenOriginKnown = true;
    input.view.ScreenX = 3;
    input.view.ScreenY = 6;
    input.zoom = view.zoom;
    input.panX = view.panX;
    input.panY = view.panY;
    input.fading = view.fade > 0.0f;
    input.alpha = 1.0f - view.fade;
    return input;
}

TEST(CpuCompositor, AgreesWithTheGLPathWithinALevel) {
    auto* window = WindowOfSize(kWidth, kHeight);
    if (window == nullptr) GTEST_SKIP() << "no GL window";
    testsupport::TempDir dir;
    auto engine = MakeEngine(*window);
    engine->SetScreenOrigin(3, 6);
    int index = 0, compared = 0, minified = 0;
    for (const Layout& layout : kLayouts) {
        const std::string left = Save(dir, "left" + std::to_string(index) + ".png",
                                      NoisePicture(layout.width, layout.height, 2 * index));
        const std::string right = Save(dir, "right" + std::to_string(index) + ".png",
                                       NoisePicture(layout.width, layout.height, 2 * index + 1));
        ++index;
        ASSERT_TRUE(engine->OpenSource(0, left.c_str(), false));
        ASSERT_TRUE(engine->OpenSource(1, right.c_str(), false));
        engine->SetFormat(layout.format);
        const SlotTexels slots[2] = {ReadSlot(*engine, 0), ReadSlot(*engine, 1)};
        for (std::int32_t method = 0; method < kStereoTypeCount; ++method) {
            if (!CpuComposes(method)) continue;
            for (const View& view : kViews) {
                for (bool swap : {false, true}) {
                    SCOPED_TRACE(std::to_string(layout.width) + "x" +
                                 std::to_string(layout.height) + " " + "format " +
                                 std::to_string(layout.format) + " / " + MethodName(method) +
                                 " / " + view.name + (swap ? " / swapped" : ""));
                    engine->SetStereoType(method);
                    engine->SetSwap(swap);
                    engine->SetOffset(view.offset);
                    engine->SetZoom(view.zoom);
                    engine->SetPanX(view.panX);
                    engine->SetPanY(view.panY);
                    engine->SetScreenAligned(view.aligned);
                    engine->SetAnaglyphMethod(view.anaglyphMatrices ? 1 : 0);
                    // The matrices on texels mixed ahead of the filter clamp before it, the
                    // program and the processor after it: the program is the one to match.
                    Inspect(*engine).SetMixAllowed(!view.anaglyphMatrices);
                    engine->SetTransition(false);
                    engine->DrawFrame();
                    std::vector<std::uint32_t> cpu = ReadWindow(kWidth, kHeight);
                    if (view.fade > 0.0f) {
                        // Over the frame before it, as the fade draws.
                        engine->SetTransition(true);
                        Inspect(*engine).SetTransitionLevel(view.fade);
                        engine->Invalidate();
                        engine->DrawFrame();
                    }
                    const std::vector<std::uint32_t> gl = ReadWindow(kWidth, kHeight);

                    CpuComposeInput input = InputFor(layout, method, view);
                    input.view.Swap = swap;
                    input.view.BaseColor = {0.2f, 0.2f, 0.2f};
                    for (unsigned slot = 0; slot < 2; ++slot) {
                        input.extents[slot] = slots[slot].extent;
                        input.pictures[slot] = slots[slot].picture;
                    }
                    const CpuComposed composed = ComposeOnCpu(
                        input, {cpu.data(), kWidth, kWidth, kHeight}, &PictureThreads::Shared());
                    // Minified, the GL reads trilinearly from levels of its own making, the
                    // processor averages taps: alike on smooth pictures, not on noise.
                    if (composed.minified) {
                        ++minified;
                        continue;
                    }
                    ++compared;
                    EXPECT_EQ(Differences(gl, cpu, kWidth), "");
                }
            }
        }
    }
    engine->ReleaseGL();
    EXPECT_GT(compared, 5 * minified);
}

// A movie's planes sampled as they are, texel for texel what the whole frame converted first
// and then sampled gives: the same taps read the same converted values, so not a level apart,
// over the table above, minified views included, and a picture of odd sides whose row spans
// start at odd texels and end in half a chroma sample; in a texture of the frame's own size and
// in a larger one whose fill lies beyond the frame, as a movie's texture has.
TEST(CpuCompositor, SamplesPlanesAsTheirConvertedTexels) {
    std::vector<Layout> layouts(std::begin(kLayouts), std::end(kLayouts));
    layouts.push_back({ToInt(EnumFormat::HorizontallyCombined), 131, 47});
    int seed = 0;
    for (const Layout& layout : layouts) {
        const unsigned width = unsigned(layout.width), height = unsigned(layout.height);
        const unsigned chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
        // Noise in every plane, and strides wider than the rows, as decoders pad them.
        const std::size_t strides[3] = {width + 3, chromaWidth + 5, chromaWidth + 1};
        std::vector<std::uint8_t> planes[3] = {
            std::vector<std::uint8_t>(strides[0] * height),
            std::vector<std::uint8_t>(strides[1] * chromaHeight),
            std::vector<std::uint8_t>(strides[2] * chromaHeight)};
        for (auto& plane : planes)
            for (std::size_t i = 0; i < plane.size(); ++i)
                plane[i] = Noise(int(i), int(plane.size()), ++seed).r;
        for (const unsigned fillTexels : {0u, 7u})
            for (bool bt601 : {false, true}) {
                const unsigned textureWidth = width + fillTexels,
                               textureHeight = height + (fillTexels != 0 ? 3 : 0);
                constexpr std::uint32_t kFill = 0xFF204080u;
                MovieFrame frame;
                frame.pixels = FramePixels::I420;
                for (unsigned p = 0; p < 3; ++p) {
                    frame.planes[p] = planes[p].data();
                    frame.strides[p] = strides[p];
                }
                frame.width = width;
                frame.height = height;
                frame.bt601 = bt601;
                std::vector<std::uint32_t> texels(std::size_t(textureWidth) * textureHeight, kFill);
                PlanesToRgba(frame, texels.data(), textureWidth, nullptr);
                CpuPicture converted, planar;
                converted.planes[0] = reinterpret_cast<const std::uint8_t*>(texels.data());
                converted.strides[0] = std::size_t(textureWidth) * 4;
                planar.pixels = CpuPixels::I420;
                for (unsigned p = 0; p < 3; ++p) {
                    planar.planes[p] = planes[p].data();
                    planar.strides[p] = strides[p];
                }
                planar.topRowFirst = true;
                planar.matrix = bt601 ? YuvMatrix::Bt601 : YuvMatrix::Bt709;
                planar.coveredWidth = width;
                planar.coveredHeight = height;
                planar.fill = kFill;
                for (CpuPicture* picture : {&converted, &planar}) {
                    picture->width = textureWidth;
                    picture->height = textureHeight;
                }
                for (std::int32_t method = 0; method < kStereoTypeCount; ++method) {
                    if (!CpuComposes(method)) continue;
                    for (const View& view : kViews) {
                        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                                     " format " + std::to_string(layout.format) + " / " +
                                     MethodName(method) + " / " + view.name +
                                     (bt601 ? " / BT.601" : " / BT.709") + " / fill " +
                                     std::to_string(fillTexels));
                        CpuComposeInput input = InputFor(layout, method, view);
                        std::vector<std::uint32_t> frames[2];
                        for (unsigned way = 0; way < 2; ++way) {
                            for (unsigned slot = 0; slot < 2; ++slot) {
                                input.extents[slot] = {width,  height,       width,
                                                       height, textureWidth, textureHeight};
                                input.pictures[slot] = way == 0 ? converted : planar;
                            }
                            // A fade goes over the frame before it: the same in both.
                            frames[way].assign(std::size_t(kWidth) * kHeight, 0xFF336699u);
                            ComposeOnCpu(input, {frames[way].data(), kWidth, kWidth, kHeight},
                                         &PictureThreads::Shared());
                        }
                        EXPECT_TRUE(frames[0] == frames[1]);
                    }
                }
            }
    }
}

// Hand-worked pixels, no GL: a 2 x 1 picture magnified into 4 x 1 (the filter halfway between
// texels, the repeating texture wrapping at the edges), rows of two eyes, and a YUV picture.
TEST(CpuCompositor, HandWorkedPixels) {
    const std::uint32_t texels[2] = {0xFF000000u | 0x000000C8u, 0xFF000000u | 0x00000040u};
    CpuComposeInput input;
    input.view.ViewportWidth = 4;
    input.view.ViewportHeight = 1;
    input.view.Format = ToInt(EnumFormat::Separated);
    input.view.StereoType = ToInt(EnumStereoType::LeftOnly);
    input.keepAspectRatio = false;
    for (CpuPicture& picture : input.pictures) {
        picture.planes[0] = reinterpret_cast<const std::uint8_t*>(texels);
        picture.strides[0] = 8;
        picture.width = 2;
        picture.height = 1;
    }
    for (PictureExtent& extent : input.extents) extent = {2, 1, 2, 1, 2, 1};
    std::uint32_t out[4] = {};
    ComposeOnCpu(input, {out, 4, 4, 1});
    // Pixel centres at texels 0.25, 0.75, 1.25, 1.75: a quarter of a texel from the centres at
    // 0.5 and 1.5, the outer ones towards the other texel across the wrap. Red lands in bits
    // 16-23.
    const std::uint32_t red[4] = {(0xC8 * 3 + 0x40) / 4, (0xC8 * 3 + 0x40) / 4,
                                  (0x40 * 3 + 0xC8) / 4, (0x40 * 3 + 0xC8) / 4};
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(double((out[x] >> 16) & 0xFF), red[x], 1.0) << x;

    // Minified: 4 x 2 texels into 2 x 1 pixels, each pixel the mean of its 2 x 2 texels, as
    // the GL's first smaller level holds them.
    const std::uint32_t block[8] = {10, 20, 200, 100, 30, 40, 0, 60};  // red only, bottom row first
    for (CpuPicture& picture : input.pictures) {
        picture.planes[0] = reinterpret_cast<const std::uint8_t*>(block);
        picture.strides[0] = 16;
        picture.width = 4;
        picture.height = 2;
    }
    for (PictureExtent& extent : input.extents) extent = {4, 2, 4, 2, 4, 2};
    input.view.ViewportWidth = 2;
    std::uint32_t halves[2] = {};
    EXPECT_TRUE(ComposeOnCpu(input, {halves, 2, 2, 1}).minified);
    EXPECT_NEAR(double((halves[0] >> 16) & 0xFF), (10 + 20 + 30 + 40) / 4.0, 1.0);
    EXPECT_NEAR(double((halves[1] >> 16) & 0xFF), (200 + 100 + 0 + 60) / 4.0, 1.0);

    // Twice as tall as its place and as wide: each pixel the mean of the two texels above
    // each other.
    for (CpuPicture& picture : input.pictures) {
        picture.strides[0] = 8;
        picture.width = 2;
    }
    for (PictureExtent& extent : input.extents) extent = {2, 2, 2, 2, 2, 2};
    const std::uint32_t stacked[4] = {10, 200, 30, 0};
    for (CpuPicture& picture : input.pictures)
        picture.planes[0] = reinterpret_cast<const std::uint8_t*>(stacked);
    EXPECT_TRUE(ComposeOnCpu(input, {halves, 2, 2, 1}).minified);
    EXPECT_NEAR(double((halves[0] >> 16) & 0xFF), (10 + 30) / 2.0, 1.0);
    EXPECT_NEAR(double((halves[1] >> 16) & 0xFF), (200 + 0) / 2.0, 1.0);

    // Rows: the window's bottom row (marked) shows the left eye, the one above the right.
    const std::uint32_t leftTexel = 0xFF0000FFu, rightTexel = 0xFFFF0000u;  // red, blue
    input.view.ViewportWidth = 1;
    input.view.ViewportHeight = 2;
    input.view.StereoType = ToInt(EnumStereoType::HorizontallyInterLeaved);
    input.pictures[0].planes[0] = reinterpret_cast<const std::uint8_t*>(&leftTexel);
    input.pictures[1].planes[0] = reinterpret_cast<const std::uint8_t*>(&rightTexel);
    for (unsigned slot = 0; slot < 2; ++slot) {
        input.pictures[slot].width = input.pictures[slot].height = 1;
        input.pictures[slot].strides[0] = 4;
        input.extents[slot] = {1, 1, 1, 1, 1, 1};
    }
    std::uint32_t rows[2] = {};
    ComposeOnCpu(input, {rows, 1, 1, 2});
    EXPECT_EQ(rows[1] & 0xFFFFFFu, 0xFF0000u);  // bottom: red
    EXPECT_EQ(rows[0] & 0xFFFFFFu, 0x0000FFu);  // top: blue

    // YUV, limited range, level for level as GStreamer's converter gives them (which floors
    // each term, so its white and primaries stay a few levels below 255): luma 235 with neutral
    // chroma is white, 16 black; BT.601 and BT.709 give red from different planes.
    struct YuvCase {
        std::uint8_t y, u, v;
        YuvMatrix matrix;
        std::uint32_t rgb;  // 0xRRGGBB
    };
    const YuvCase yuv[] = {
        {235, 128, 128, YuvMatrix::Bt709, 0xFDFDFD}, {16, 128, 128, YuvMatrix::Bt601, 0x000000},
        {81, 90, 240, YuvMatrix::Bt601, 0xFD0000},   {63, 102, 240, YuvMatrix::Bt709, 0xFE0000},
        {145, 54, 34, YuvMatrix::Bt601, 0x00FA00},   {173, 42, 26, YuvMatrix::Bt709, 0x00FB00},
    };
    input.view.StereoType = ToInt(EnumStereoType::LeftOnly);
    input.view.ViewportWidth = 2;
    input.view.ViewportHeight = 2;
    for (const YuvCase& c : yuv) {
        for (CpuPixels kind : {CpuPixels::I420, CpuPixels::Nv12}) {
            const std::uint8_t luma[4] = {c.y, c.y, c.y, c.y};
            const std::uint8_t u = c.u, v = c.v, uv[2] = {c.u, c.v};
            CpuPicture& p = input.pictures[0];
            p.pixels = kind;
            p.matrix = c.matrix;
            p.width = p.height = 2;
            p.planes[0] = luma;
            p.strides[0] = 2;
            p.planes[1] = kind == CpuPixels::I420 ? &u : uv;
            p.planes[2] = &v;
            p.strides[1] = p.strides[2] = 2;
            p.topRowFirst = true;
            input.extents[0] = {2, 2, 2, 2, 2, 2};
            std::uint32_t px[4] = {};
            ComposeOnCpu(input, {px, 2, 2, 2});
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ((px[0] >> (8 * channel)) & 0xFF, (c.rgb >> (8 * channel)) & 0xFF)
                    << int(c.y) << "," << int(c.u) << "," << int(c.v) << " channel " << channel;
        }
    }
}

// The least-squares anaglyph clamps after the filter, as the GL's program does: the halves of
// a 4 x 1 picture (left red and black, right black and blue) magnified into 4 x 1 pixels, so
// that the middle two filter a quarter and three quarters of the way between texels whose
// mixes lie below 0 and above 255 (red-cyan: blue -0.048 x 255 and 1.234 x 255). The mixes
// clamped first and then filtered would give blue 64 and 191 there.
TEST(CpuCompositor, TheLeastSquaresMixIsClampedAfterTheFilter) {
    const std::uint32_t texels[4] = {0xFF0000FFu, 0xFF000000u, 0xFF000000u, 0xFFFF0000u};
    CpuComposeInput input;
    input.view.ViewportWidth = 4;
    input.view.ViewportHeight = 1;
    input.view.Format = ToInt(EnumFormat::HorizontallyCombinedAndCompressed);
    input.view.StereoType = ToInt(EnumStereoType::Anagryph);
    input.view.AnaglyphMethod = 1;
    input.keepAspectRatio = false;
    CpuPicture& picture = input.pictures[0];
    picture.planes[0] = reinterpret_cast<const std::uint8_t*>(texels);
    picture.strides[0] = sizeof texels;
    picture.width = 4;
    picture.height = 1;
    input.extents[0] = {4, 1, 4, 1, 4, 1};
    std::uint32_t out[4] = {};
    ComposeOnCpu(input, {out, 4, 4, 1});
    // Left eye filtered to red 191 (64), right eye to blue 64 (191); then the matrices:
    // red 0.437 x 191 - 0.007 x 64, green -0.062 x 191 + 0.009 x 64 (below 0), blue
    // -0.048 x 191 + 1.234 x 64; and the same with the weights the other way.
    struct Expected {
        int x;
        int red, green, blue;
    };
    constexpr Expected kPixels[] = {{1, 83, 0, 70}, {2, 27, 0, 233}};
    for (const Expected& e : kPixels) {
        const int got[3] = {int((out[e.x] >> 16) & 0xFF), int((out[e.x] >> 8) & 0xFF),
                            int(out[e.x] & 0xFF)};
        const int want[3] = {e.red, e.green, e.blue};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 1) << "pixel " << e.x << " channel " << c;
    }
}

}  // namespace
}  // namespace compositortest
