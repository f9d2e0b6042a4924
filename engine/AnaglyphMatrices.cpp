#include "engine/AnaglyphMatrices.h"

#include <algorithm>
#include <cmath>

namespace {

// A lens passes the channels of its bits: 1 red, 2 green, 4 blue.
struct PairRow {
    unsigned leftLens, rightLens;
    DuboisPair pair;
};

// Red-cyan from Dubois's least-squares paper (2009); green-magenta and amber-blue from his
// later fits for LCD screens, as the Camera3D library carries them.
constexpr PairRow kPairs[] = {
    {1,
     6,
     {"red-cyan",
      {{0.437f, 0.449f, 0.164f}, {-0.062f, -0.062f, -0.024f}, {-0.048f, -0.050f, -0.017f}},
      {{-0.011f, -0.032f, -0.007f}, {0.377f, 0.761f, 0.009f}, {-0.026f, -0.093f, 1.234f}}}},
    {2,
     5,
     {"green-magenta",
      {{-0.062f, -0.158f, -0.039f}, {0.284f, 0.668f, 0.143f}, {-0.015f, -0.027f, 0.021f}},
      {{0.529f, 0.705f, 0.024f}, {-0.016f, -0.015f, -0.065f}, {0.009f, 0.075f, 0.937f}}}},
    {3,
     4,
     {"amber-blue",
      {{1.062f, -0.205f, 0.299f}, {-0.026f, 0.908f, 0.068f}, {-0.038f, -0.173f, 0.022f}},
      {{-0.016f, -0.123f, -0.017f}, {0.006f, 0.062f, -0.017f}, {0.094f, 0.185f, 0.911f}}}},
};

// The channels a colour lets through: those at half or more.
unsigned Lens(const Color& c) {
    return (c.r >= 0.5f ? 1u : 0u) | (c.g >= 0.5f ? 2u : 0u) | (c.b >= 0.5f ? 4u : 0u);
}

}  // namespace

const DuboisPair* FindDuboisPair(const Color (&tints)[2]) {
    const unsigned left = Lens(tints[0]), right = Lens(tints[1]);
    for (const PairRow& row : kPairs)
        if (left == row.leftLens && right != 0 && (right & ~row.rightLens) == 0) return &row.pair;
    return nullptr;
}

const DuboisPair* ChosenDuboisPair(std::int32_t method, const Color (&tints)[2]) {
    if (method != static_cast<std::int32_t>(AnaglyphMethod::Dubois)) return nullptr;
    return FindDuboisPair(tints);
}
