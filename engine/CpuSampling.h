// How the processor compositor reads one eye's texture: for each window column and row, the
// two texels a linear filter reads and the weight between them, worked out once a frame; one
// window row's samples from them; a YUV picture's rows as RGBA on the way. Texels are 32-bit
// words, RGBA in memory order; the filter works on two channels at once in each word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/CpuCompose.h"

namespace cpucompose {

// The most taps a side averages where the picture is drawn smaller than its texels.
constexpr unsigned kMostTaps = 8;

// One filter tap along a side: texels `first` and `second` (the repeating texture's wrap
// already applied), `weight` of 256 for the second.
struct Tap {
    std::uint32_t first, second;
    std::uint32_t weight;
};

// One side of an eye's quad in the window: the pixels from `begin` to `end` show the eye, each
// through `taps` taps (more than one where the side is minified, averaged), stored pixel by
// pixel from `begin`.
struct Axis {
    int begin = 0, end = 0;
    unsigned taps = 1;
    bool unitStep = false;  // one texel a pixel, on texel centres: the taps are the texels
    bool minified = false;  // more texels than pixels, whether or not more taps read them
    std::vector<Tap> table;

    const Tap* At(int pixel) const { return table.data() + std::size_t(pixel - begin) * taps; }
};

// The side of a quad from `quad0` to `quad1` (device units before zoom and pan) in a region of
// the window from pixel `regionBegin` of `regionPixels` pixels, reading the texture's
// coordinates `coord0` to `coord1` of `texels` texels, through at most `mostTaps` taps.
void BuildAxis(Axis& axis, float quad0, float quad1, float zoom, float pan, int regionBegin,
               int regionPixels, float coord0, float coord1, unsigned texels,
               unsigned mostTaps = kMostTaps);

// A picture's rows as RGBA texel words, texture row 0 the bottom row: an RGBA picture's own
// rows, a YUV one's converted as they are asked for (a few kept, as neighbouring window rows
// read the same ones). One per thread.
class RowSource {
  public:
    // Only texels `begin` to `end` of each row are read (a YUV row converts only those).
    void Reset(const CpuPicture& picture, unsigned begin, unsigned end);
    const std::uint32_t* Row(unsigned textureRow);

  private:
    struct Kept {
        unsigned row = ~0u;
        std::uint64_t used = 0;
        std::vector<std::uint32_t> texels;
    };
    const CpuPicture* picture_ = nullptr;
    unsigned begin_ = 0, end_ = 0;
    Kept kept_[2 * kMostTaps];
    std::uint64_t clock_ = 0;
};

// The texels an axis's taps read, from `begin` to `end`; the wrap's far texels (the first and
// the last, read at the texture's edges) are always among them.
void TexelRange(const Axis& axis, unsigned& begin, unsigned& end);

// Converts samples `begin` to `end` of one YUV row (luma at full width, chroma at half) into
// RGBA words at the same places of `out` (and the sample before `begin` where it is odd),
// limited range by `matrix`, as GStreamer's converter makes them (YuvLanes.h). `u` and `v`
// step by `chromaStep` bytes: 1 for I420's planes, 2 for NV12's interleaved pairs.
void YuvRowToRgba(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                  unsigned chromaStep, unsigned begin, unsigned end, YuvMatrix matrix,
                  std::uint32_t* out);

// The eye's samples for pixels `begin` to `end` of one window row, from the rows the row
// axis's taps at that row name: filtered, in texel word order (RGBA), into `out` from `begin`.
// With `step` 2 only every other pixel from `begin`, where a pattern shows the eye on no more.
void SampleRow(RowSource& rows, const Axis& columns, const Tap* rowTaps, unsigned rowTapCount,
               int begin, int end, std::uint32_t* out, int step = 1);

// The same through one tap a side, from the texel rows themselves: `low`, and `high` where
// `rowWeight` (of 256 for it) is not 0.
void SampleRows(const std::uint32_t* low, const std::uint32_t* high, std::uint32_t rowWeight,
                const Axis& columns, int begin, int end, std::uint32_t* out, int step = 1);

}  // namespace cpucompose
