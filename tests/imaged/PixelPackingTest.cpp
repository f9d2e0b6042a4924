// Packing decoded rows into the texels the player uploads, against a plain per-texel
// reference: every layout, turned or not, full size and scaled by factors under and over two,
// widths that end inside and outside a vector step, and pictures large enough to be shared
// among the kept packing threads. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "imaged/PixelPacking.h"

namespace {

constexpr PixelLayout kLayouts[] = {{0, 1, 2, 3}, {2, 1, 0, 3}, {0, 1, 2, 4}, {2, 1, 0, 4}};

std::vector<unsigned char> Noise(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> out(bytes);
    for (unsigned char& c : out) c = static_cast<unsigned char>(random());
    return out;
}

// Texel (x, y), counted from the bottom row: the rounded mean of the source pixels it covers.
std::vector<unsigned char> Reference(const std::vector<unsigned char>& source, PixelLayout layout,
                                     unsigned width, unsigned height, bool flip,
                                     unsigned targetWidth, unsigned targetHeight) {
    std::vector<unsigned char> out(std::size_t(targetWidth) * targetHeight * 4);
    auto edge = [](unsigned i, unsigned from, unsigned to) {
        return unsigned(std::uint64_t(i) * from / to);
    };
    for (unsigned ty = 0; ty < targetHeight; ++ty) {
        // Texture row ty from the bottom is picture row (targetHeight - 1 - ty) from the top.
        const unsigned top = targetHeight - 1 - ty;
        const unsigned y0 = edge(top, height, targetHeight),
                       y1 = edge(top + 1, height, targetHeight);
        for (unsigned tx = 0; tx < targetWidth; ++tx) {
            const unsigned x0 = edge(tx, width, targetWidth), x1 = edge(tx + 1, width, targetWidth);
            std::uint64_t sum[3] = {0, 0, 0};
            for (unsigned y = y0; y < y1; ++y) {
                // Stored top row first when flip is set, bottom row first otherwise.
                const unsigned stored = flip ? y : height - 1 - y;
                for (unsigned x = x0; x < x1; ++x) {
                    const unsigned char* p =
                        &source[(std::size_t(stored) * width + x) * unsigned(layout.bytes)];
                    sum[0] += p[layout.r];
                    sum[1] += p[layout.g];
                    sum[2] += p[layout.b];
                }
            }
            const std::uint64_t count = std::uint64_t(x1 - x0) * (y1 - y0);
            unsigned char* texel = &out[(std::size_t(ty) * targetWidth + tx) * 4];
            for (int c = 0; c < 3; ++c) texel[c] = std::uint8_t((sum[c] + count / 2) / count);
            texel[3] = 255;
        }
    }
    return out;
}

struct Case {
    unsigned width, height, targetWidth, targetHeight;
};

// Full size: odd widths around the vector steps. Scaled: under two source pixels a texel, over
// two, uneven both ways. Each in every layout, turned and not.
const Case kSmallCases[] = {
    {1, 1, 1, 1},        {2, 3, 2, 3},       {5, 2, 5, 2},         {6, 2, 6, 2},
    {7, 3, 7, 3},        {9, 4, 9, 4},       {300, 200, 211, 141}, {301, 203, 100, 40},
    {640, 480, 17, 480}, {640, 480, 640, 3}, {9, 9, 1, 1},
};
// Over a megapixel, shared among threads: each in one layout, so that the test stays quick.
const Case kLargeCases[] = {
    {1283, 1001, 1283, 1001},
    {1600, 900, 1024, 576},
    {2000, 1100, 600, 330},
    {1201, 1100, 1201, 1100},
};

void ExpectPackedAsReference(const Case& c, const PixelLayout& layout, bool flip, unsigned seed) {
    SCOPED_TRACE(::testing::Message()
                 << c.width << "x" << c.height << " -> " << c.targetWidth << "x" << c.targetHeight
                 << " bytes " << layout.bytes << " r " << layout.r << " flip " << flip);
    const std::vector<unsigned char> source =
        Noise(std::size_t(c.width) * c.height * unsigned(layout.bytes), seed);
    std::vector<unsigned char> packed(std::size_t(c.targetWidth) * c.targetHeight * 4, 0);
    if (c.targetWidth == c.width && c.targetHeight == c.height)
        PackRows(source.data(), layout, c.width, c.height, flip, packed.data());
    else
        PackScaledRows(source.data(), layout, c.width, c.height, flip, c.targetWidth,
                       c.targetHeight, packed.data());
    EXPECT_TRUE(packed ==
                Reference(source, layout, c.width, c.height, flip, c.targetWidth, c.targetHeight));
}

TEST(PixelPacking, EveryLayoutAndSizeMatchesThePlainMeanOfItsPixels) {
    unsigned seed = 1;
    for (const Case& c : kSmallCases)
        for (const PixelLayout& layout : kLayouts)
            for (bool flip : {false, true}) ExpectPackedAsReference(c, layout, flip, seed++);
    for (const Case& c : kLargeCases) {
        ExpectPackedAsReference(c, kLayouts[seed % 4], seed % 2 == 0, seed);
        ++seed;
    }
}

// The kept threads serve callers on several threads in turn.
TEST(PixelPacking, CallersOnSeveralThreadsEachGetTheirOwnPicture) {
    constexpr unsigned kWidth = 1200, kHeight = 1000;
    const PixelLayout layout = kLayouts[0];
    std::vector<std::vector<unsigned char>> sources, wanted;
    for (unsigned i = 0; i < 3; ++i) {
        sources.push_back(Noise(std::size_t(kWidth) * kHeight * 3, 100 + i));
        wanted.push_back(Reference(sources[i], layout, kWidth, kHeight, true, kWidth, kHeight));
    }
    std::vector<int> wrong(sources.size(), 0);
    std::vector<std::thread> callers;
    for (unsigned i = 0; i < sources.size(); ++i)
        callers.emplace_back([&, i] {
            std::vector<unsigned char> packed(std::size_t(kWidth) * kHeight * 4);
            for (int round = 0; round < 3; ++round) {
                PackRows(sources[i].data(), layout, kWidth, kHeight, true, packed.data());
                if (packed != wanted[i]) ++wrong[i];
            }
        });
    for (std::thread& caller : callers) caller.join();
    for (unsigned i = 0; i < sources.size(); ++i) EXPECT_EQ(wrong[i], 0) << "caller " << i;
}

}  // namespace
