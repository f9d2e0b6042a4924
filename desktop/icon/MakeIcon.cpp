// Draws the program's icon, duovue.png: 48 x 48 RGBA, a pair of spectacles with one red and
// one cyan lens over a rounded dark tile, the anaglyph glasses the program's pictures ask for.
// Shapes are sampled 4 x 4 times per pixel, so edges are smooth.
//
// Usage: make_icon output.png
#include <IL/il.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 48;

struct Colour {
    float r, g, b, a;
};

float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    float dx = std::fabs(x - cx) - hw + radius, dy = std::fabs(y - cy) - hh + radius;
    float ox = std::fmax(dx, 0.0f), oy = std::fmax(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(dx, dy), 0.0f) - radius;
}

float Circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// The colour at one sample point, row 0 the top row.
Colour Sample(float x, float y) {
    Colour c{0, 0, 0, 0};
    auto over = [&c](Colour s) {
        c = {s.r * s.a + c.r * (1 - s.a), s.g * s.a + c.g * (1 - s.a), s.b * s.a + c.b * (1 - s.a),
             s.a + c.a * (1 - s.a)};
    };
    if (RoundedBox(x, y, 24, 24, 23, 23, 8) <= 0) over({0.13f, 0.15f, 0.2f, 1});
    const float lensY = 25, lensR = 8.5f, frame = 2.0f;
    const float lefts[2] = {14, 34};
    const Colour lenses[2] = {{0.9f, 0.12f, 0.1f, 0.95f}, {0.1f, 0.8f, 0.9f, 0.95f}};
    for (int i = 0; i < 2; ++i) {
        float d = Circle(x, y, lefts[i], lensY, lensR);
        if (d <= -frame)
            over(lenses[i]);
        else if (d <= 0)
            over({0.92f, 0.92f, 0.92f, 1});
    }
    // The bridge between the lenses.
    if (std::fabs(y - (lensY - 3)) <= 1.2f && x > 22 && x < 26) over({0.92f, 0.92f, 0.92f, 1});
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon output.png\n");
        return 2;
    }
    std::vector<unsigned char> pixels(std::size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    Colour c = Sample(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                }
            // Stored bottom row first, as the image library writes it.
            unsigned char* p = &pixels[(std::size_t(kSize - 1 - y) * kSize + x) * 4];
            float a = sum[3] / 16;
            for (int k = 0; k < 3; ++k)
                p[k] = (unsigned char)std::lround(a > 0 ? sum[k] / 16 / a * 255 : 0);
            p[3] = (unsigned char)std::lround(a * 255);
        }
    ilInit();
    ILuint image = ilGenImage();
    ilBindImage(image);
    ilTexImage(kSize, kSize, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
    ilEnable(IL_FILE_OVERWRITE);
    bool ok = ilSaveImage(argv[1]) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (!ok) std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
