// Writes the bundled stereo sample: a small scene with objects at clearly different depths,
// as a left/right PNG pair and as side-by-side .jps, .pns and .bms stereo-pair files.
//
// Usage: MakeSamples <output folder>
#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 960, kHeight = 540;

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Disparity in pixels: positive lies behind the screen, negative in front of it. Each eye sees
// the scene shifted by half of it in opposite directions.
struct Ball {
    float x, y, radius, disparity;
    Colour colour;
};

const Ball kBalls[] = {
    {250, 250, 70, 10, {0.85f, 0.25f, 0.2f}},    // far, behind the screen
    {480, 300, 85, 0, {0.95f, 0.8f, 0.2f}},      // on the screen plane
    {700, 360, 100, -22, {0.2f, 0.45f, 0.95f}},  // near, in front of the screen
};

constexpr float kHorizon = 230;

Colour Background(float x, float y) {
    if (y < kHorizon) {
        Colour sky = Mix({0.35f, 0.55f, 0.9f}, {0.8f, 0.88f, 0.97f}, y / kHorizon);
        // Distant hills, far behind the screen.
        float hill = kHorizon - 40 - 30 * std::sin(x * 0.012f) - 15 * std::sin(x * 0.031f + 1.0f);
        return y > hill ? Mix({0.35f, 0.5f, 0.4f}, {0.3f, 0.45f, 0.35f}, (y - hill) / 60) : sky;
    }
    // A checkered floor receding to the horizon: depth = 1 / distance below the horizon.
    float below = y - kHorizon + 1.0f;
    float depth = 2000.0f / below;
    float u = (x - kWidth / 2.0f) * depth / 500.0f, v = depth / 0.5f;
    bool dark = (int(std::floor(u)) + int(std::floor(v))) & 1;
    Colour tile = dark ? Colour{0.25f, 0.3f, 0.28f} : Colour{0.85f, 0.86f, 0.8f};
    return Mix(tile, {0.7f, 0.8f, 0.9f}, std::clamp(depth / 80.0f, 0.0f, 0.9f));
}

// The floor's disparity follows its depth: far at the horizon, in front at the bottom edge.
float FloorDisparity(float y) {
    if (y < kHorizon) return 12.0f;
    return 12.0f - 30.0f * (y - kHorizon) / (kHeight - kHorizon);
}

std::vector<unsigned char> RenderEye(int eye) {
    const float sign = eye == 0 ? 1.0f : -1.0f;  // left eye sees far things shifted right
    std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float sx = x - sign * FloorDisparity(y) / 2;
            Colour c = Background(sx, y);
            for (const Ball& ball : kBalls) {
                float bx = ball.x + sign * ball.disparity / 2;
                float dx = (x - bx) / ball.radius, dy = (y - ball.y) / ball.radius;
                float d2 = dx * dx + dy * dy;
                if (d2 > 1.0f) {
                    // A soft shadow on the floor below each ball.
                    float sy = (y - (ball.y + ball.radius * 1.1f)) / (ball.radius * 0.25f);
                    float sdx = (x - bx) / ball.radius;
                    float s = sdx * sdx + sy * sy;
                    if (s < 1.0f) c = Mix(c, {0, 0, 0}, 0.35f * (1.0f - s));
                    continue;
                }
                float dz = std::sqrt(1.0f - d2);
                float light = std::max(0.0f, -0.4f * dx - 0.5f * dy + 0.77f * dz);
                Colour lit = Mix(ball.colour, {0.05f, 0.05f, 0.1f}, 0.6f * (1.0f - light));
                float highlight = std::pow(std::max(0.0f, light), 40.0f);
                c = Mix(lit, {1, 1, 1}, highlight);
            }
            unsigned char* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
            p[0] = static_cast<unsigned char>(std::clamp(c.r, 0.0f, 1.0f) * 255);
            p[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0f, 1.0f) * 255);
            p[2] = static_cast<unsigned char>(std::clamp(c.b, 0.0f, 1.0f) * 255);
        }
    }
    return rgb;
}

// Rows are top first here; the image is told so, whatever it is saved as.
bool Save(const std::vector<unsigned char>& rgb, int width, int height, ILenum type,
          const std::string& path) {
    ILuint image = ilGenImage();
    ilBindImage(image);
    bool ok = ilTexImage(width, height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE,
                         const_cast<unsigned char*>(rgb.data())) == IL_TRUE;
    if (ok) {
        ilSetInteger(IL_IMAGE_ORIGIN, IL_ORIGIN_UPPER_LEFT);
        ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
        ilSetInteger(IL_JPG_QUALITY, 92);
        ok = ilSave(type, path.c_str()) == IL_TRUE;
    }
    ilDeleteImages(1, &image);
    if (!ok) std::fprintf(stderr, "MakeSamples: can't write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeSamples <output folder>\n");
        return 2;
    }
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    const std::string dir = argv[1];
    auto left = RenderEye(0), right = RenderEye(1);
    std::vector<unsigned char> sbs(std::size_t(kWidth) * 2 * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        std::copy_n(&left[std::size_t(y) * kWidth * 3], kWidth * 3,
                    &sbs[std::size_t(y) * kWidth * 6]);
        std::copy_n(&right[std::size_t(y) * kWidth * 3], kWidth * 3,
                    &sbs[std::size_t(y) * kWidth * 6 + kWidth * 3]);
    }
    bool ok = Save(left, kWidth, kHeight, IL_PNG, dir + "/scene-left.png") &&
              Save(right, kWidth, kHeight, IL_PNG, dir + "/scene-right.png") &&
              Save(sbs, kWidth * 2, kHeight, IL_JPG, dir + "/scene.jps") &&
              Save(sbs, kWidth * 2, kHeight, IL_PNG, dir + "/scene.pns") &&
              Save(sbs, kWidth * 2, kHeight, IL_BMP, dir + "/scene.bms");
    return ok ? 0 : 1;
}
