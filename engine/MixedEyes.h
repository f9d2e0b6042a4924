// An anaglyph mixed at the texture's own resolution: the two eyes, the halves of one texture or
// two textures of one size, each tinted in its colour and added texel for texel, into a
// texture of that size that the frame then reads once a pixel. A software renderer filters every
// window pixel it draws, and a picture magnified to the window costs it as much per texture read as
// the rest of the frame together; mixing the source's texels on the processor costs a fraction of
// that. Filtering is linear, so the mixed texels filtered are the filtered eyes mixed, within
// rounding. Free of GL.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/AnaglyphMatrices.h"
#include "engine/Types.h"

struct MixedEyesLayout {
    unsigned width = 0, height = 0;  // the texture, or each of the two
    // From each texel of the eye drawn to the other eye's texel that the same quad reads,
    // wrapping round the texture as the repeating texture does.
    int dx = 0, dy = 0;
    // The texels the drawn eye's quad can read, filtering included: `columns` from
    // `column0` and `rows` from `row0`, either start one before the texture's first (the
    // repeating texture reads its last there). The rest of the mixed texture is never read.
    int column0 = 0, row0 = 0;
    unsigned columns = 0, rows = 0;

    bool operator==(const MixedEyesLayout&) const = default;
};

// Colours that take each channel whole or not at all, no channel from both eyes: the mixed
// texels are then the eyes' own bytes, and filtering them gives the very pixels the GL gives
// for the two eyes filtered and tinted. A colour that scales a channel would round before the
// filtering instead of after it.
bool MixableTints(const Color (&tints)[2]);

// A texture's texels as the mixing reads them.
struct MixedSource {
    const std::uint32_t* texels = nullptr;   // usedWidth x usedHeight RGBA, rows from the bottom
    unsigned usedWidth = 0, usedHeight = 0;  // from (0, 0)
    std::uint32_t fill = 0;                  // every other texel of the texture
};

// Each texel's channels from the eye drawn where tints[0] takes them and from the other eye
// where tints[1] does, alpha added and saturated, as the GL adds the two eyes. The tints must
// be mixable. The drawn eye reads `drawn`, the other `other` (the same for the halves of one
// picture). `out` gets the layout's columns x rows, packed, from (column0, row0). With a pair
// of least-squares matrices the drawn eye is the left one's and the other the right one's,
// and the tints are not read.
void MixEyes(const MixedSource& drawn, const MixedSource& other, const MixedEyesLayout& layout,
             const Color (&tints)[2], const DuboisPair* pair, std::vector<std::uint32_t>& out);

// Where the mixed texels go into the texture: the layout's part cut where it wraps, at most
// four pieces, each with where it starts in MixEyes' `out`.
struct MixedPiece {
    unsigned x, y, width, height;  // in the texture
    unsigned fromColumn, fromRow;  // in `out`
};
class MixedPieces {
  public:
    explicit MixedPieces(const MixedEyesLayout& layout);
    const MixedPiece* begin() const { return pieces_; }
    const MixedPiece* end() const { return pieces_ + count_; }

  private:
    MixedPiece pieces_[4] = {};
    unsigned count_ = 0;
};
