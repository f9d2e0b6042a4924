/*
 * Scales, turns and joins RGBA pictures on the processor, each time filling a new buffer that is
 * handed over with Assign once the source has been read for the last time. The loops walk the used
 * size, which is what the buffer really holds; the other width and height are only passed along.
 * Scaling works one axis at a time from weights computed beforehand, while turning looks up a
 * source pixel for each target pixel.
 */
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

// Indexed directly by the orientation. For 6 with a stored picture of 4 x 3, the upright one is 3
// x 4 and its pixel (x, y) comes from (y, 2 - x): the top-left corner is the stored bottom-left
// one.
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

// The source pixels one pixel of a scaled side is made of, and their weights (summing to one).
struct Taps {
    unsigned first = 0;
    std::vector<float> weights;
};

std::vector<Taps> TapsAlong(unsigned from, unsigned to) {
    std::vector<Taps> taps(to);
    const double scale = double(from) / double(to);
    for (unsigned i = 0; i < to; ++i) {
        Taps& t = taps[i];
        if (scale <= 1.0) {
            const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
            t.first = unsigned(centre);
            const float f = float(centre - t.first);
            t.weights = {1.0f - f};
            // On the last source pixel there is no neighbour to mix in; the clamp above has made f
            // zero there, so the single weight is still one.
            if (t.first + 1 < from) t.weights.push_back(f);
            continue;
        }
        // The limit to `from` keeps a rounding error in the product from adding a tap beyond the
        // last source pixel.
        const double begin = i * scale, end = std::min(double(from), (i + 1) * scale);
        t.first = unsigned(begin);
        for (unsigned k = t.first; double(k) < end; ++k) {
            const double covered = std::min(end, k + 1.0) - std::max(begin, double(k));
            t.weights.push_back(float(covered / scale));
        }
    }
    return taps;
}

}  // namespace

void ScalePicture(const DecodedImage& in, unsigned width, unsigned height, unsigned usedWidth,
                  unsigned usedHeight, DecodedImage& out) {
    const unsigned inW = in.usedWidth, inH = in.usedHeight;
    std::vector<unsigned char> pixels(std::size_t(usedWidth) * usedHeight * 4);
    // An empty source has nothing to sample, so the result has the requested size with every byte
    // zero, which is transparent black.
    if (inW == 0 || inH == 0) {
        out.Assign(width, height, usedWidth, usedHeight, std::move(pixels));
        return;
    }
    const std::vector<Taps> columns = TapsAlong(inW, usedWidth);
    const std::vector<Taps> rows = TapsAlong(inH, usedHeight);
    const unsigned char* source = in.Pixels();
    // Kept as floats, so that rounding to bytes happens once, after both axes are mixed.
    std::vector<float> line(std::size_t(inW) * 4);
    for (unsigned y = 0; y < usedHeight; ++y) {
        // The rows this one is made of, mixed at the source's width first.
        std::fill(line.begin(), line.end(), 0.0f);
        const Taps& r = rows[y];
        for (std::size_t k = 0; k < r.weights.size(); ++k) {
            const unsigned char* row = source + std::size_t(r.first + k) * inW * 4;
            for (std::size_t i = 0; i < line.size(); ++i) line[i] += r.weights[k] * row[i];
        }
        unsigned char* target = pixels.data() + std::size_t(y) * usedWidth * 4;
        for (unsigned x = 0; x < usedWidth; ++x) {
            const Taps& c = columns[x];
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (std::size_t k = 0; k < c.weights.size(); ++k)
                for (int channel = 0; channel < 4; ++channel)
                    sum[channel] += c.weights[k] * line[(c.first + k) * 4 + channel];
            // Adding a half makes the truncating cast round to nearest, and the clamp catches sums
            // that float error or the half carries past 255.
            for (int channel = 0; channel < 4; ++channel)
                target[x * 4 + channel] =
                    static_cast<unsigned char>(std::clamp(sum[channel] + 0.5f, 0.0f, 255.0f));
        }
    }
    out.Assign(width, height, usedWidth, usedHeight, std::move(pixels));
}

void OrientPicture(DecodedImage& image, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    const Mapping& m = kMappings[orientation];
    const int w = int(image.usedWidth), h = int(image.usedHeight);
    const int outW = m.swapsSides ? h : w, outH = m.swapsSides ? w : h;
    // Offsets for the axes that run backwards, taken from the stored size rather than the turned
    // one, since they are source coordinates.
    const int x0 = m.xFromRight ? w - 1 : 0, y0 = m.yFromBottom ? h - 1 : 0;
    const unsigned char* in = image.Pixels();
    std::vector<unsigned char> turned(std::size_t(outW) * outH * 4);
    // Rows are stored bottom first: row r holds the picture's line (height - 1 - r).
    for (int row = 0; row < outH; ++row) {
        // The mapping counts lines from the top, so the stored row is converted here and sy is
        // converted back in the copy below.
        const int y = outH - 1 - row;
        for (int x = 0; x < outW; ++x) {
            const int sx = m.xFromX * x + m.xFromY * y + x0;
            const int sy = m.yFromX * x + m.yFromY * y + y0;
            std::memcpy(turned.data() + (std::size_t(row) * outW + x) * 4,
                        in + (std::size_t(h - 1 - sy) * w + sx) * 4, 4);
        }
    }
    // The picture size changes places along with the used size, or a quarter turn would keep the
    // old proportions. Both are read before Assign replaces them.
    const unsigned width = m.swapsSides ? image.height : image.width;
    const unsigned height = m.swapsSides ? image.width : image.height;
    image.Assign(width, height, unsigned(outW), unsigned(outH), std::move(turned));
}

void CombineSideBySide(const DecodedImage& left, const DecodedImage& right, DecodedImage& out) {
    const unsigned width = left.usedWidth + right.usedWidth;
    const unsigned height = std::max(left.usedHeight, right.usedHeight);
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    const std::uint32_t black = 0xFF000000u;  // opaque, as the decoder leaves every pixel
    // Row 0 is the bottom line, so copying from row 0 aligns both halves at the bottom. With
    // heights 3 and 2, the second half runs out at row 2, the top line, and gets black there.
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
