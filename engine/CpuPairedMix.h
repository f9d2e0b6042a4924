// The least-squares anaglyph on the processor where the two eyes read alike: the same filter
// weights at texels a whole number of texels apart, as the halves of one picture and two
// pictures of one size give. The matrices are linear, and so is the filter: each pair of
// source texels is mixed once, at the source's resolution, and the mix filtered as one eye is,
// instead of filtering both eyes at every window pixel and mixing there. The mix is kept
// unclamped, in 32nds of a level, and clamped after the filter, where the GL's program clamps;
// a clamp before it would differ wherever neighbouring texels cross a limit.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/AnaglyphMatrices.h"
#include "engine/CpuSampling.h"

namespace cpucompose {

// A pair's matrices in 65536ths.
struct FixedPair {
    std::int32_t left[3][3], right[3][3];
};
FixedPair FixedOf(const DuboisPair& pair);

// A pair's matrices in some unit: what a level of each eye gives, in `unitsPerLevel`.
struct ScaledPair {
    float left[3][3], right[3][3];
};
ScaledPair ScaledOf(const DuboisPair& pair, float unitsPerLevel);

// `count` texel words of both eyes mixed (in levels) into `out`, clamped, alpha the eyes'
// sum saturated; four at a time on the vector unit.
void MixWords(const ScaledPair& levels, const std::uint32_t* left, const std::uint32_t* right,
              std::uint32_t* out, unsigned count);

// Where the right eye's taps are the left eye's moved by (dx, dy) texels with the same
// weights, window pixel by pixel. Through matrices, rows pair only on texel centres: between two
// rows the GL rounds each eye filtered along the rows and again up, and the matrices, which sum to
// nearly 1.5 in a row, carry those two roundings beyond a level from the mix filtered exactly.
struct EyePairing {
    bool paired = false;
    int dx = 0, dy = 0;
    std::vector<std::uint8_t> rows;    // from the row axis's begin: whether the row's taps pair
    std::vector<int> unpairedColumns;  // window columns whose taps do not (a wrap at an edge)
    std::vector<std::uint8_t> columnsPaired;  // from the column axis's begin
    unsigned texelBegin = 0, texelEnd = 0;    // the left eye's texels that paired columns read
    unsigned mixedWidth = 0;                  // the left eye's picture's
};

// Pairs two eyes seen over the same pixels, each through one tap a side; `pairing.paired`
// stays false where they cannot be. With `matrices` the rows pair on texel centres only
// (EyePairing) and the matrices' mix must fit its lanes; without, the eyes' channels are taken
// whole, each from one eye, and the mix filtered is the filtered eyes' to the bit at any row.
void PairEyes(const Axis& leftColumns, const Axis& leftRows, const Axis& rightColumns,
              const Axis& rightRows, unsigned leftWidth, unsigned rightWidth,
              const FixedPair* matrices, EyePairing& pairing);

// One thread's mixed rows: four 16-bit lanes a texel (red, green, blue in 32nds of a level,
// unclamped; alpha the sum of the eyes'), the last two kept, for window rows that read the
// same texture row.
class MixedRows {
  public:
    void Reset(const EyePairing& pairing, const DuboisPair& pair);
    // Pixels `begin` to `end` of a window row that reads the left eye's texture row
    // `leftRow` (and the right eye's the pairing's shift away), into `out` (texel word order)
    // from `begin`; the pixels of unpaired columns get no meaningful mix.
    void Sample(RowSource& left, RowSource& right, const Axis& columns, unsigned leftRow, int begin,
                int end, std::uint32_t* out);

  private:
    const std::int16_t* Row(RowSource& left, RowSource& right, unsigned leftRow);

    struct Kept {
        unsigned row = ~0u;
        std::uint64_t used = 0;
        std::vector<std::int16_t> lanes;
    };
    const EyePairing* pairing_ = nullptr;
    ScaledPair pair_{}, levels_{};
    Kept kept_[2];
    std::uint64_t clock_ = 0;
};

}  // namespace cpucompose
