// Pictures in textures of their own size compose to the same pixels as in power-of-two
// textures: the filtering at the picture's edges, the halves of a combined picture, zoom and
// pan, every method. Both storages are compared in one context, whole frame against whole
// frame; a context that takes only powers of two has no second storage to compare.
#include <gtest/gtest.h>

#include "testkit/EngineInspection.h"
#include "testkit/MethodNames.h"
#include "tests/compositor/CompositorFixtures.h"

namespace compositortest {
namespace {

// Every texel differs from its neighbours, so that a texel read from one place further shows.
Picture Noise(int width, int height, unsigned seed) {
    Picture p(width, height, {0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            p.Fill(x, y, 1, 1,
                   {std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8)});
        }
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

struct StorageCase {
    const char* what;
    int width, height;  // of each picture
    std::int32_t format;
    float zoom, panX, panY;
    // Texture coordinates of a picture in its own size are ratios that float cannot hold
    // exactly; magnified past about 20 pixels a texel, a filter weight then rounds one step
    // the other way now and again.
    int tolerance;
};

// Sides below, at and just over a power of two; magnified so far that the edge texels cover
// many pixels, and shrunk.
constexpr StorageCase kCases[] = {
    {"small, magnified", 37, 23, ToInt(EnumFormat::Separated), 1.0f, 0.0f, 0.0f, 0},
    {"width exactly a power of two", 64, 50, ToInt(EnumFormat::Separated), 1.0f, 0.0f, 0.0f, 0},
    {"zoomed and panned", 37, 23, ToInt(EnumFormat::Separated), 2.0f, 0.3f, 0.2f, 0},
    {"zoomed into a corner, 35 pixels a texel", 37, 23, ToInt(EnumFormat::Separated), 4.0f, 0.7f,
     0.6f, 2},
    {"side by side", 150, 61, ToInt(EnumFormat::HorizontallyCombined), 1.0f, 0.0f, 0.0f, 0},
    {"over and under, zoomed out", 129, 90, ToInt(EnumFormat::VerticallyCombined), 0.4f, 0.0f, 0.0f,
     0},
    {"larger than the window, zoomed", 1000, 700, ToInt(EnumFormat::Separated), 3.0f, 0.2f, 0.1f,
     0},
};

TEST(CompositorTextureStorage, OwnSizeTexturesComposeAsPowerOfTwoTexturesPixelForPixel) {
    const int width = 320, height = 240;
    auto* window = WindowOfSize(width, height);
    if (window == nullptr) GTEST_SKIP() << "no GL window";
    testsupport::TempDir dir;
    auto engine = MakeEngine(*window);
    if (!Inspect(*engine).GetAnySizeTextures())
        GTEST_SKIP() << "this context takes only power-of-two textures";
    engine->SetPlayOnLoad(false);
    for (const StorageCase& c : kCases) {
        const std::string left = Save(dir, "l.png", Noise(c.width, c.height, 1));
        const std::string right = Save(dir, "r.png", Noise(c.width, c.height, 2));
        std::vector<std::uint8_t> frames[2][kStereoTypeCount];
        for (bool anySize : {false, true}) {
            Inspect(*engine).SetAnySizeTextures(anySize);
            ASSERT_TRUE(engine->OpenSource(0, left.c_str(), false));
            ASSERT_TRUE(engine->OpenSource(1, right.c_str(), false));
            engine->SetFormat(c.format);
            engine->SetZoom(c.zoom);
            engine->SetPanX(c.panX);
            engine->SetPanY(c.panY);
            for (std::int32_t type = ToInt(EnumStereoType::LeftOnly);
                 type < ToInt(EnumStereoType::QuadBuffer); ++type) {
                engine->SetStereoType(type);
                engine->DrawFrame();
                frames[anySize][type] = ReadFrame(width, height);
            }
        }
        for (std::int32_t type = ToInt(EnumStereoType::LeftOnly);
             type < ToInt(EnumStereoType::QuadBuffer); ++type) {
            const auto& a = frames[0][type];
            const auto& b = frames[1][type];
            std::size_t differing = 0;
            int largest = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                const int d = std::abs(int(a[i]) - int(b[i]));
                if (d > c.tolerance) ++differing;
                largest = std::max(largest, d);
            }
            EXPECT_EQ(differing, 0u)
                << c.what << ", " << MethodName(type) << ": largest difference " << largest;
        }
    }
    engine->ReleaseGL();
}

}  // namespace
}  // namespace compositortest
