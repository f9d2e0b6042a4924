#include "engine/PictureTransform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Where the upright picture's pixel (x, y) comes from in the stored one of w x h, both counted
// from the top-left corner: source x = xFromX * x + xFromY * y (+ w - 1 when xFromRight), and
// likewise for y. One row per EXIF orientation.
struct Mapping {
    bool swapsSides;
    int xFromX, xFromY, yFromX, yFromY;
    bool xFromRight, yFromBottom;
};

constexpr Mapping kMappings[9] = {
    {false, 1, 0, 0, 1, false, false},  // (unused)
    {false, 1, 0, 0, 1, false, false},  // 1 as stored
    {false, -1, 0, 0, 1, true, false},  // 2 mirrored
    {false, -1, 0, 0, -1, true, true},  // 3 half a turn
    {false, 1, 0, 0, -1, false, true},  // 4 flipped
    {true, 0, 1, 1, 0, false, false},   // 5 transposed
    {true, 0, 1, -1, 0, false, true},   // 6 a quarter clockwise
    {true, 0, -1, -1, 0, true, true},   // 7 transversed
    {true, 0, -1, 1, 0, true, false},   // 8 a quarter anticlockwise
};

}  // namespace

void OrientPicture(DecodedImage& image, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    const Mapping& m = kMappings[orientation];
    const int w = int(image.usedWidth), h = int(image.usedHeight);
    const int outW = m.swapsSides ? h : w, outH = m.swapsSides ? w : h;
    const int x0 = m.xFromRight ? w - 1 : 0, y0 = m.yFromBottom ? h - 1 : 0;
    const unsigned char* in = image.Pixels();
    std::vector<unsigned char> turned(std::size_t(outW) * outH * 4);
    // Rows are stored bottom first: row r holds the picture's line (height - 1 - r).
    for (int row = 0; row < outH; ++row) {
        const int y = outH - 1 - row;
        for (int x = 0; x < outW; ++x) {
            const int sx = m.xFromX * x + m.xFromY * y + x0;
            const int sy = m.yFromX * x + m.yFromY * y + y0;
            std::memcpy(turned.data() + (std::size_t(row) * outW + x) * 4,
                        in + (std::size_t(h - 1 - sy) * w + sx) * 4, 4);
        }
    }
    const unsigned width = m.swapsSides ? image.height : image.width;
    const unsigned height = m.swapsSides ? image.width : image.height;
    image.Assign(width, height, unsigned(outW), unsigned(outH), std::move(turned));
}

void CombineSideBySide(const DecodedImage& left, const DecodedImage& right, DecodedImage& out) {
    const unsigned width = left.usedWidth + right.usedWidth;
    const unsigned height = std::max(left.usedHeight, right.usedHeight);
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    const std::uint32_t black = 0xFF000000u;  // opaque, as the decoder leaves every pixel
    for (unsigned row = 0; row < height; ++row) {
        unsigned char* target = pixels.data() + std::size_t(row) * width * 4;
        for (const DecodedImage* half : {&left, &right}) {
            const std::size_t bytes = std::size_t(half->usedWidth) * 4;
            if (row < half->usedHeight)
                std::memcpy(target, half->Pixels() + row * bytes, bytes);
            else
                for (unsigned x = 0; x < half->usedWidth; ++x)
                    std::memcpy(target + std::size_t(x) * 4, &black, 4);
            target += bytes;
        }
    }
    out.Assign(left.width + right.width, std::max(left.height, right.height), width, height,
               std::move(pixels));
}
