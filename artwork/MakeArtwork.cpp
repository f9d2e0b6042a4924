// Draws the play control's artwork, gui.png: an 8 x 4 grid of 32 x 32 cells, 256 x 128 RGBA.
//
//   row 0: play, pause, stop (normal), knob (normal), slider left end, track, right end
//   row 1: play, pause, stop (hover),  knob (hover),  time background (three cells wide)
//   row 2: play, pause, stop (pressed)
//
// Light symbols with a thin dark outline on a dark, half-transparent backing read on dark and
// on light pictures alike; the time background is light because the time is printed in black.
// Shapes are signed distance functions sampled 4 x 4 times per pixel, so edges are smooth.
//
// Usage: make_artwork output.png
#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kCell = 32, kColumns = 8, kRows = 4;
constexpr int kWidth = kCell * kColumns, kHeight = kCell * kRows;

struct Colour {
    float r, g, b, a;  // 0-1, straight alpha
};

// Premultiplied canvas, row 0 the top row.
struct Canvas {
    std::vector<float> rgba = std::vector<float>(std::size_t(kWidth) * kHeight * 4, 0.0f);

    void Over(int x, int y, Colour c, float coverage) {
        float a = c.a * coverage;
        float* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
        p[0] = c.r * a + p[0] * (1 - a);
        p[1] = c.g * a + p[1] * (1 - a);
        p[2] = c.b * a + p[2] * (1 - a);
        p[3] = a + p[3] * (1 - a);
    }
};

// Signed distance in cell pixels: negative inside.
using Shape = std::function<float(float x, float y)>;

Shape RoundedBox(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
        float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
        float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
        return outside + std::min(std::max(dx, dy), 0.0f) - radius;
    };
}

Shape Circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

// A convex polygon, corners clockwise on screen (y downwards).
Shape Convex(std::vector<std::pair<float, float>> corners) {
    return [=](float x, float y) {
        float distance = -1e9f;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            auto [ax, ay] = corners[i];
            auto [bx, by] = corners[(i + 1) % corners.size()];
            float ex = bx - ax, ey = by - ay, length = std::hypot(ex, ey);
            // Outward normal of a clockwise edge with y downwards.
            distance = std::max(distance, ((x - ax) * -ey + (y - ay) * ex) / -length);
        }
        return distance;
    };
}

Shape Union(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Moved(Shape s, float dx, float dy) {
    return [=](float x, float y) { return s(x - dx, y - dy); };
}

// Paints the part of the shape between distance inner and outer into a block of cells.
void Paint(Canvas& canvas, int column, int row, int columns, const Shape& shape, Colour colour,
           float inner = -1e9f, float outer = 0.0f) {
    constexpr int kSamples = 4;
    for (int py = 0; py < kCell; ++py)
        for (int px = 0; px < kCell * columns; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    float d = shape(px + (sx + 0.5f) / kSamples, py + (sy + 0.5f) / kSamples);
                    if (d <= outer && d > inner) ++hits;
                }
            if (hits > 0)
                canvas.Over(column * kCell + px, row * kCell + py, colour,
                            float(hits) / (kSamples * kSamples));
        }
}

struct Look {
    Colour backing, rim, symbol;
    float shift;  // pressed symbols sink by a pixel
};

const Look kLooks[3] = {
    {{0.07f, 0.08f, 0.10f, 0.62f}, {1.0f, 1.0f, 1.0f, 0.28f}, {0.93f, 0.94f, 0.95f, 1.0f}, 0},
    {{0.16f, 0.18f, 0.23f, 0.75f}, {0.55f, 0.82f, 1.0f, 0.55f}, {0.56f, 0.83f, 1.0f, 1.0f}, 0},
    {{0.02f, 0.03f, 0.05f, 0.85f}, {0.55f, 0.82f, 1.0f, 0.55f}, {0.40f, 0.70f, 0.95f, 1.0f}, 1},
};
const Colour kOutline = {0.0f, 0.0f, 0.0f, 0.85f};

// A backing with its rim, then the symbol with a dark outline.
void Symbol(Canvas& canvas, int column, int row, const Shape& backing, const Shape& symbol) {
    const Look& look = kLooks[row];
    Paint(canvas, column, row, 1, backing, look.backing);
    Paint(canvas, column, row, 1, backing, look.rim, -1.0f, 0.0f);
    Shape placed = Moved(symbol, look.shift, look.shift);
    Paint(canvas, column, row, 1, placed, kOutline, 0.0f, 1.25f);
    Paint(canvas, column, row, 1, placed, look.symbol);
}

void DrawButtons(Canvas& canvas) {
    const Shape play = Convex({{11.0f, 8.0f}, {24.5f, 16.0f}, {11.0f, 24.0f}});
    const Shape pause = Union(RoundedBox(10.0f, 8.5f, 14.5f, 23.5f, 1.0f),
                              RoundedBox(17.5f, 8.5f, 22.0f, 23.5f, 1.0f));
    const Shape stop = RoundedBox(9.5f, 9.5f, 22.5f, 22.5f, 1.5f);
    const Shape backing = RoundedBox(2.0f, 2.0f, 30.0f, 30.0f, 6.0f);
    for (int row = 0; row < 3; ++row) {
        Symbol(canvas, 0, row, backing, play);
        Symbol(canvas, 1, row, backing, pause);
        Symbol(canvas, 2, row, backing, stop);
    }
}

// The slider: a dark bar whose two ends are rounded, with a light groove. The groove ends
// under the knob's centre at the start (x 6 of the left end) and at the end (x 26 of the right
// end). The track cell is the same in every column, because it is stretched.
void DrawSlider(Canvas& canvas) {
    const Look& look = kLooks[0];
    const Colour groove = {0.85f, 0.86f, 0.88f, 0.95f};
    struct Piece {
        int column;
        float left, right;              // of the bar, may reach past the cell
        float grooveLeft, grooveRight;  // likewise
    };
    const Piece pieces[] = {{4, 2.0f, 48.0f, 4.0f, 48.0f},
                            {5, -16.0f, 48.0f, -16.0f, 48.0f},
                            {6, -16.0f, 30.0f, -16.0f, 28.0f}};
    for (const Piece& piece : pieces) {
        Shape bar = RoundedBox(piece.left, 2.0f, piece.right, 30.0f, 6.0f);
        Shape line = RoundedBox(piece.grooveLeft, 14.0f, piece.grooveRight, 18.0f, 2.0f);
        Paint(canvas, piece.column, 0, 1, bar, look.backing);
        Paint(canvas, piece.column, 0, 1, bar, look.rim, -1.0f, 0.0f);
        Paint(canvas, piece.column, 0, 1, line, kOutline, 0.0f, 1.0f);
        Paint(canvas, piece.column, 0, 1, line, groove);
    }
}

void DrawKnob(Canvas& canvas) {
    const Colour fills[2] = {{0.96f, 0.96f, 0.97f, 1.0f}, kLooks[1].symbol};
    for (int row = 0; row < 2; ++row) {
        Shape knob = Circle(16.0f, 16.0f, row == 0 ? 7.0f : 8.0f);
        Paint(canvas, 3, row, 1, knob, {0.0f, 0.0f, 0.0f, 0.35f}, 0.0f, 3.0f);  // soft shadow
        Paint(canvas, 3, row, 1, knob, kOutline, 0.0f, 1.5f);
        Paint(canvas, 3, row, 1, knob, fills[row]);
    }
}

// Light, nearly opaque, with a dark rim: black digits stay legible on any picture.
void DrawTimeBackground(Canvas& canvas) {
    Shape panel = RoundedBox(2.0f, 3.0f, 94.0f, 29.0f, 6.0f);
    Paint(canvas, 4, 1, 3, panel, {0.93f, 0.94f, 0.95f, 0.92f});
    Paint(canvas, 4, 1, 3, panel, {0.05f, 0.05f, 0.07f, 0.75f}, -1.0f, 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.png\n", argv[0]);
        return 2;
    }
    Canvas canvas;
    DrawButtons(canvas);
    DrawSlider(canvas);
    DrawKnob(canvas);
    DrawTimeBackground(canvas);

    std::vector<unsigned char> pixels(canvas.rgba.size());
    for (std::size_t i = 0; i < canvas.rgba.size(); i += 4) {
        float a = canvas.rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            float straight = a > 0.0f ? canvas.rgba[i + c] / a : 0.0f;
            pixels[i + c] =
                static_cast<unsigned char>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
        }
        pixels[i + 3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }

    ilInit();
    ILuint image = ilGenImage();
    ilBindImage(image);
    bool saved = ilTexImage(kWidth, kHeight, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data()) &&
                 (ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT), true);
    ilEnable(IL_FILE_OVERWRITE);
    saved = saved && ilSave(IL_PNG, argv[1]) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (!saved) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
