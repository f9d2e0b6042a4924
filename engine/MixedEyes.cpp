/*
 * Mixes two eyes' texels into one packed picture on the processor, and works out where that
 * picture belongs in a texture it may wrap round. MixEyes walks the layout row by row, taking each
 * texel through either channel masks or matrix tables, and hands the rows out in bands over shared
 * threads. MixedPieces cuts the same layout into rectangles that don't wrap, whose origins index
 * the packed result, so both must be given the same layout.
 */
#include "engine/MixedEyes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "protocol/PictureThreads.h"

namespace {

// The remainder of a negative value is negative in C++, hence the second step: -1 with size 8
// gives -1, then 7. The size must not be zero; callers return before that.
unsigned Wrapped(int value, unsigned size) {
    const int s = static_cast<int>(size);
    return static_cast<unsigned>(((value % s) + s) % s);
}

bool Binary(const Color& c) {
    for (float v : {c.r, c.g, c.b})
        if (v != 0.0f && v != 1.0f) return false;
    return true;
}

// Red is the lowest byte, so (0, 1, 1) gives 0xFFFF00. Any nonzero value takes the whole channel,
// which is why MixableTints admits only 0 and 1. Alpha stays out of the mask, as Mixed adds it
// separately.
std::uint32_t ChannelMask(const Color& c) {
    return (c.r != 0.0f ? 0xFFu : 0u) | (c.g != 0.0f ? 0xFF00u : 0u) |
           (c.b != 0.0f ? 0xFF0000u : 0u);
}

struct Masks {
    std::uint32_t drawn, other;
};

std::uint32_t Mixed(std::uint32_t a, std::uint32_t b, Masks m) {
    // Summed in full integers before the cap: 128 + 192 is 320 and becomes 255 instead of
    // overflowing the byte.
    const std::uint32_t alpha = std::min(255u, (a >> 24) + (b >> 24)) << 24;
    return (a & m.drawn) | (b & m.other) | alpha;
}

// Texels both inside the picture: the bulk of every row, in a loop the compiler can widen.
void MixRun(const std::uint32_t* __restrict drawn, const std::uint32_t* __restrict other,
            std::uint32_t* __restrict out, unsigned count, Masks m) {
    for (unsigned i = 0; i < count; ++i) out[i] = Mixed(drawn[i], other[i], m);
}

// The matrices' products with every byte, in 1/65536ths: a texel is then 18 look-ups and
// adds, not 18 multiplications of floats.
struct MatrixTables {
    std::int32_t terms[2][3][3][256];  // [eye][output channel][input channel][byte]

    explicit MatrixTables(const DuboisPair& pair) {
        for (int eye = 0; eye < 2; ++eye)
            for (int out = 0; out < 3; ++out)
                for (int in = 0; in < 3; ++in) {
                    // Coefficient 0.5 and byte 200 store 25600, which Mix shifts down to 100.
                    const float k = (eye == 0 ? pair.left : pair.right)[out][in];
                    for (int v = 0; v < 256; ++v)
                        terms[eye][out][in][v] =
                            static_cast<std::int32_t>(std::lround(k * float(v) * 256.0f));
                }
    }

    std::uint32_t Mix(std::uint32_t a, std::uint32_t b) const {
        std::uint32_t texel = std::min(255u, (a >> 24) + (b >> 24)) << 24;
        for (int out = 0; out < 3; ++out) {
            // Half of 256, so that the shift rounds to nearest. Negative coefficients can take the
            // sum below zero, and the clamp comes after the summing so that they still offset the
            // positive terms.
            std::int32_t sum = 128;
            for (int in = 0; in < 3; ++in)
                sum += terms[0][out][in][(a >> (8 * in)) & 0xFFu] +
                       terms[1][out][in][(b >> (8 * in)) & 0xFFu];
            texel |= static_cast<std::uint32_t>(std::clamp(sum >> 8, 0, 255)) << (8 * out);
        }
        return texel;
    }
};

}  // namespace

bool MixableTints(const Color (&tints)[2]) {
    // Mixed joins the eyes with OR, which equals adding only while no channel is shared: 100 OR
    // 100 stays 100.
    return Binary(tints[0]) && Binary(tints[1]) &&
           (ChannelMask(tints[0]) & ChannelMask(tints[1])) == 0;
}

void MixEyes(const MixedSource& drawn, const MixedSource& other, const MixedEyesLayout& layout,
             const Color (&tints)[2], const DuboisPair* pair, std::vector<std::uint32_t>& out) {
    const unsigned width = layout.width, height = layout.height;
    // Capped at the texture's width so that a run never passes the wrap. The row stride below
    // remains the source's own usedWidth.
    const unsigned drawnUsed = std::min(drawn.usedWidth, width),
                   otherUsed = std::min(other.usedWidth, width);
    out.resize(std::size_t(layout.columns) * layout.rows);
    // Wrapped and the column steps below divide by these sizes.
    if (width == 0 || height == 0) return;
    const Masks masks = {ChannelMask(tints[0]), ChannelMask(tints[1])};
    std::optional<MatrixTables> matrices;
    if (pair != nullptr) matrices.emplace(*pair);
    auto mixed = [&masks, &matrices](std::uint32_t a, std::uint32_t b) {
        return matrices ? matrices->Mix(a, b) : Mixed(a, b, masks);
    };
    // Each row writes only its own part of `out` and otherwise reads shared state, so bands can
    // run at once. The captures are references, so every band must end before MixEyes returns.
    auto mixRows = [&](unsigned firstRow, unsigned endRow) {
        for (unsigned j = firstRow; j < endRow; ++j) {
            const unsigned y = Wrapped(layout.row0 + int(j), height),
                           yOther = Wrapped(int(y) + layout.dy, height);
            // Null marks a row past the used texels, which reads as fill throughout.
            const std::uint32_t* drawnRow =
                y < drawn.usedHeight ? drawn.texels + std::size_t(y) * drawn.usedWidth : nullptr;
            const std::uint32_t* otherRow =
                yOther < other.usedHeight ? other.texels + std::size_t(yOther) * other.usedWidth
                                          : nullptr;
            std::uint32_t* row = out.data() + std::size_t(j) * layout.columns;
            unsigned x = Wrapped(layout.column0, width),
                     xOther = Wrapped(int(x) + layout.dx, width);
            for (unsigned i = 0; i < layout.columns;) {
                unsigned run = 1;
                if (drawnRow != nullptr && otherRow != nullptr && x < drawnUsed &&
                    xOther < otherUsed) {
                    // The run ends at the first edge met: with 5 columns left, 2 drawn texels and
                    // 9 of the other eye, it is 2.
                    run = std::min({layout.columns - i, drawnUsed - x, otherUsed - xOther});
                    if (matrices) {
                        for (unsigned k = 0; k < run; ++k)
                            row[i + k] = matrices->Mix(drawnRow[x + k], otherRow[xOther + k]);
                    } else {
                        MixRun(drawnRow + x, otherRow + xOther, row + i, run, masks);
                    }
                } else {
                    // Outside a shared run the loop goes one texel at a time, and each eye falls
                    // back to its fill independently.
                    const std::uint32_t a =
                        drawnRow != nullptr && x < drawnUsed ? drawnRow[x] : drawn.fill;
                    const std::uint32_t b =
                        otherRow != nullptr && xOther < otherUsed ? otherRow[xOther] : other.fill;
                    row[i] = mixed(a, b);
                }
                i += run;
                x = (x + run) % width;
                xOther = (xOther + run) % width;
            }
        }
    };

    // Mixed on the GUI thread at every movie frame: a 4K picture's half takes 3 ms alone, and a
    // few kept threads share it in bands taken as they come.
    constexpr std::size_t kTexelsPerThread = std::size_t(1) << 20;
    constexpr unsigned kMostThreads = 4;
    PictureThreads::Shared().InBands(out.size(), layout.rows, kTexelsPerThread, kMostThreads,
                                     mixRows);
}

MixedPieces::MixedPieces(const MixedEyesLayout& layout) {
    // Along one side: the span cut where it leaves the texture, into (texel, length, from).
    struct Span {
        unsigned at = 0, length = 0, from = 0;
    };
    // First -1, count 6 and size 8 give texel 7 for length 1 from 0, then texel 0 for length 5
    // from 1. Two spans cover any count up to the size.
    auto spans = [](int first, unsigned count, unsigned size, Span(&out)[2]) {
        unsigned n = 0, from = 0;
        while (from < count && n < 2) {
            const unsigned at = Wrapped(first + int(from), size);
            const unsigned length = std::min(count - from, size - at);
            out[n++] = {at, length, from};
            from += length;
        }
        return n;
    };
    if (layout.width == 0 || layout.height == 0) return;
    Span rows[2], columns[2];
    const unsigned rowSpans = spans(layout.row0, layout.rows, layout.height, rows);
    const unsigned columnSpans = spans(layout.column0, layout.columns, layout.width, columns);
    // A layout that wraps both ways gives four pieces; one with no rows or no columns gives none.
    for (unsigned r = 0; r < rowSpans; ++r)
        for (unsigned c = 0; c < columnSpans; ++c)
            pieces_[count_++] = {columns[c].at,  rows[r].at,      columns[c].length,
                                 rows[r].length, columns[c].from, rows[r].from};
}
