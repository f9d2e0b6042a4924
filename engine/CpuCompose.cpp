#include "engine/CpuCompose.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/AnaglyphMatrices.h"
#include "engine/CpuPairedMix.h"
#include "engine/CpuSampling.h"
#include "engine/EyeTextureRects.h"
#include "engine/PresentationMethods.h"
#include "engine/Types.h"
#include "protocol/PictureThreads.h"

namespace {

using cpucompose::Axis;
using cpucompose::RowSource;
using cpucompose::SampleRow;
using cpucompose::Tap;

// Below this many pixels a frame is composed on the calling thread alone: waking the kept
// threads costs more than they save.
constexpr std::size_t kPixelsPerThread = std::size_t(1) << 18;
constexpr unsigned kMostThreads = 8;

// Channel masks of a texel word (RGBA in memory order).
constexpr std::uint32_t kChannelMasks[] = {
    /* All */ 0xFFFFFFFFu,
    /* RedBlueAlpha */ 0xFFFF00FFu,
    /* GreenOnly */ 0x0000FF00u,
};

inline std::uint32_t Channel(std::uint32_t word, unsigned c) {
    return (word >> (8 * c)) & 0xFFu;
}

// a * b / 255, rounded, as an 8-bit framebuffer multiplies.
inline std::uint32_t Mul8(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 128u;
    return (t + (t >> 8)) >> 8;
}

std::uint32_t Byte(float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// RGBA in memory order to the window's BGRA and back: red and blue change places.
inline std::uint32_t SwapRedBlue(std::uint32_t p) {
    return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

// A pixel of the pattern's marked set, window x from the left and y from the bottom.
using MarkTest = bool (*)(int x, int y, PatternPhase phase);
bool NoneMarked(int, int, PatternPhase) {
    return true;
}
bool RowMarked(int, int y, PatternPhase phase) {
    return ((unsigned(y) + phase.y) & 1u) == 0;
}
bool ColumnMarked(int x, int, PatternPhase phase) {
    return ((unsigned(x) + phase.x) & 1u) == 0;
}
bool SquareMarked(int x, int y, PatternPhase phase) {
    return ((unsigned(x) + phase.x + unsigned(y) + phase.y) & 1u) == 0;
}
// By StencilPattern.
constexpr MarkTest kMarkTests[] = {NoneMarked, RowMarked, ColumnMarked, SquareMarked};

struct Region {
    int x, y, width, height;  // y from the bottom
};

// Where an eye's viewport is, as MethodPlanGL sets it.
Region RegionOf(EyeRegion region, int width, int height) {
    switch (region) {
        case EyeRegion::Full:
            break;
        case EyeRegion::LeftHalf:
            return {0, 0, width / 2, height};
        case EyeRegion::RightHalf:
            return {width / 2, 0, width / 2, height};
        case EyeRegion::UpperHalf:
            return {0, height / 2, width, height / 2};
        case EyeRegion::LowerHalf:
            return {0, 0, width, height / 2};
    }
    return {0, 0, width, height};
}

struct Eye {
    bool drawn = false;
    const EyePlan* plan = nullptr;
    const CpuPicture* picture = nullptr;
    Axis columns, rows;
    std::uint32_t tint[3] = {255, 255, 255};
    // The texels the row's taps read (both eyes' where they share the picture), and whether
    // the eye reads the left eye's picture.
    unsigned texelBegin = 0, texelEnd = 0;
    bool sharesSource = false;
};

// The matrices in 16 fractional bits, so that a row of pixels is mixed in integers the
// compiler makes packed: within a level of the mix in floats, which rounds the same but at
// ties.
using FixedMatrices = cpucompose::FixedPair;

inline std::uint32_t DuboisPixel(const FixedMatrices& m, std::uint32_t l, std::uint32_t r) {
    {
        const std::int32_t lc[3] = {std::int32_t(l & 0xFFu), std::int32_t((l >> 8) & 0xFFu),
                                    std::int32_t((l >> 16) & 0xFFu)};
        const std::int32_t rc[3] = {std::int32_t(r & 0xFFu), std::int32_t((r >> 8) & 0xFFu),
                                    std::int32_t((r >> 16) & 0xFFu)};
        const std::uint32_t alpha = (l >> 24) + (r >> 24);
        std::uint32_t mixed = (alpha < 255u ? alpha : 255u) << 24;
        for (int row = 0; row < 3; ++row) {
            std::int32_t v = 32768;
            for (int c = 0; c < 3; ++c) v += m.left[row][c] * lc[c] + m.right[row][c] * rc[c];
            v >>= 16;
            v = v < 0 ? 0 : (v > 255 ? 255 : v);
            mixed |= std::uint32_t(v) << (8 * row);
        }
        return mixed;
    }
}

// One eye alone, the other black there (both: cpucompose::MixWords).
void DuboisRow(const FixedMatrices& m, const std::uint32_t* left, const std::uint32_t* right,
               std::uint32_t* out, int begin, int end) {
    if (left != nullptr) {
        for (int x = begin; x < end; ++x) out[x] = DuboisPixel(m, left[x], 0u);
    } else if (right != nullptr) {
        for (int x = begin; x < end; ++x) out[x] = DuboisPixel(m, 0u, right[x]);
    }
}

struct Frame {
    const CpuComposeInput* input = nullptr;
    const MethodPlan* plan = nullptr;
    const DuboisPair* pair = nullptr;
    FixedMatrices fixed{};            // the pair's, when there is one
    cpucompose::ScaledPair levels{};  // the same in floats, for rows of both eyes
    Eye eyes[2];
    // The eyes, where they read alike, for the least-squares mix or for colour masks that take
    // each channel whole from one eye (`masks`, RGBA words, alpha apart).
    cpucompose::EyePairing pairing;
    std::uint32_t masks[2] = {0, 0};
    std::uint32_t base = 0;  // texel word
    std::uint32_t alpha = 255;
    PatternPhase phase;
    MarkTest marked = NoneMarked;
};

// What one thread keeps from frame to frame, so that a frame allocates nothing once sized.
struct Scratch {
    std::vector<std::uint32_t> line, samples[2];
    RowSource sources[2];
    cpucompose::MixedRows mixed;
    std::vector<std::uint32_t> maskRows[2];  // the masked eyes put together, a texture row each
};

Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// Byte by byte, four channels to a word: loops the compiler makes packed.
void Tint(const std::uint32_t* from, std::uint32_t* to, int begin, int end,
          const std::uint32_t (&tint)[3]) {
    // Whole channels or none, as the usual glasses' colours take them: a mask.
    if (std::all_of(std::begin(tint), std::end(tint),
                    [](std::uint32_t t) { return t == 0 || t == 255; })) {
        const std::uint32_t mask =
            0xFF000000u | (tint[0] & 0xFFu) | ((tint[1] & 0xFFu) << 8) | ((tint[2] & 0xFFu) << 16);
        for (int x = begin; x < end; ++x) to[x] = from[x] & mask;
        return;
    }
    const std::uint16_t factor[4] = {std::uint16_t(tint[0]), std::uint16_t(tint[1]),
                                     std::uint16_t(tint[2]), 255};
    const auto* in = reinterpret_cast<const std::uint8_t*>(from + begin);
    auto* out = reinterpret_cast<std::uint8_t*>(to + begin);
    const int bytes = (end - begin) * 4;
    for (int i = 0; i < bytes; ++i) {
        const std::uint16_t t = std::uint16_t(in[i] * factor[i & 3] + 128);
        out[i] = std::uint8_t((t + (t >> 8)) >> 8);
    }
}

void AddRow(const std::uint32_t* from, std::uint32_t* to, int begin, int end) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(from + begin);
    auto* out = reinterpret_cast<std::uint8_t*>(to + begin);
    const int bytes = (end - begin) * 4;
    for (int i = 0; i < bytes; ++i) out[i] = std::uint8_t(std::min(255, in[i] + out[i]));
}

inline std::uint32_t AddSaturated(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (unsigned c = 0; c < 4; ++c)
        out |= std::min(255u, Channel(a, c) + Channel(b, c)) << (8 * c);
    return out;
}

// The anaglyph: the first eye drawn over its part of the row, the other added; with matrices
// both eyes where both are, each eye's own part of the matrices where only one is.
// `laterBegin`..`laterEnd`: where the eye drawn after this first one will put the mix of both,
// which this one need not mix alone.
void AddEye(const Frame& f, unsigned eye, bool first, int begin, int end, int otherBegin,
            int otherEnd, int laterBegin, int laterEnd, Scratch& s) {
    std::uint32_t* line = s.line.data();
    const std::uint32_t* own = s.samples[eye].data();
    if (f.pair != nullptr) {
        const FixedMatrices& m = f.fixed;
        const std::uint32_t* other = s.samples[eye ^ 1u].data();
        const std::uint32_t* leftRow = eye == 0 ? own : other;
        const std::uint32_t* rightRow = eye == 1 ? own : nullptr;
        if (first) {
            const std::uint32_t* alone = eye == 0 ? own : nullptr;
            DuboisRow(m, alone, rightRow, line, begin, std::max(begin, std::min(end, laterBegin)));
            DuboisRow(m, alone, rightRow, line, std::min(end, std::max(begin, laterEnd)), end);
            return;
        }
        // Where both eyes are, the mix of both replaces the first eye's; elsewhere this eye's
        // own part is added to what is there.
        const int bothBegin = std::max(begin, otherBegin), bothEnd = std::min(end, otherEnd);
        for (int x = begin; x < end; ++x) {
            if (x == bothBegin && bothBegin < bothEnd) {
                cpucompose::MixWords(f.levels, leftRow + bothBegin, rightRow + bothBegin,
                                     line + bothBegin, unsigned(bothEnd - bothBegin));
                x = bothEnd - 1;
                continue;
            }
            const std::uint32_t mixed =
                DuboisPixel(m, eye == 0 ? own[x] : 0u, rightRow != nullptr ? rightRow[x] : 0u);
            line[x] = AddSaturated(line[x], mixed);
        }
        return;
    }
    std::uint32_t* tinted = s.samples[eye].data();
    Tint(own, tinted, begin, end, f.eyes[eye].tint);
    if (first) {
        std::copy(tinted + begin, tinted + end, line + begin);
    } else {
        AddRow(tinted, line, begin, end);
    }
}

// One pass of an eye: its samples through the pattern's pixels and the pass's channels.
void PassEye(const Frame& f, const EyePass& pass, int y, int begin, int end,
             const std::uint32_t* samples, std::uint32_t* line) {
    int step = 1;
    if (pass.stencil != StencilPass::Off && f.plan->pattern != StencilPattern::None) {
        const bool wantMarked = pass.stencil == StencilPass::Marked;
        if (f.plan->pattern == StencilPattern::Rows) {
            if (f.marked(0, y, f.phase) != wantMarked) return;
        } else {
            step = 2;
            if (f.marked(begin, y, f.phase) != wantMarked) ++begin;
        }
    }
    const std::uint32_t mask = kChannelMasks[static_cast<unsigned>(pass.channels)];
    if (f.alpha >= 255 && mask == 0xFFFFFFFFu) {
        for (int x = begin; x < end; x += step) line[x] = samples[x];
        return;
    }
    for (int x = begin; x < end; x += step) {
        std::uint32_t p = samples[x];
        if (f.alpha < 255) {
            const std::uint32_t a = Mul8(p >> 24, f.alpha), d = line[x];
            std::uint32_t blended = 0;
            for (unsigned c = 0; c < 4; ++c)
                blended |= std::min(255u, Mul8(Channel(p, c), a) + Mul8(Channel(d, c), 255u - a))
                           << (8 * c);
            p = blended;
        }
        line[x] = (line[x] & ~mask) | (p & mask);
    }
}

// The pixels of a row an eye's passes reach, from `begin`: every pixel (step 1), every other
// (step 2) or none (step 0). An eye seen through one side of the pattern alone is sampled
// only there, so that a pattern of two eyes costs a row of one.
struct Reach {
    int begin, step;
};
Reach ReachOf(const Frame& f, const EyePlan& eye, int y, int begin) {
    if (f.plan->pattern == StencilPattern::None || eye.passCount == 0) return {begin, 1};
    const StencilPass stencil = eye.passes[0].stencil;
    for (unsigned p = 1; p < eye.passCount; ++p)
        if (eye.passes[p].stencil != stencil) return {begin, 1};
    if (stencil == StencilPass::Off) return {begin, 1};
    const bool wantMarked = stencil == StencilPass::Marked;
    if (f.plan->pattern == StencilPattern::Rows)
        return {begin, f.marked(0, y, f.phase) == wantMarked ? 1 : 0};
    return {f.marked(begin, y, f.phase) == wantMarked ? begin : begin + 1, 2};
}

// Whether a row's mix is read from the paired eyes' mixed rows.
bool PairedRow(const Frame& f, int y) {
    const Axis& rows = f.eyes[0].rows;
    return f.pairing.paired && y >= rows.begin && y < rows.end &&
           f.pairing.rows[std::size_t(y - rows.begin)];
}

// The least-squares anaglyph's row from the mix of both eyes at the source; the few pixels
// whose taps do not pair (the repeating texture's wrap at an edge) mixed where they are.
void PairedDuboisRow(const Frame& f, int y, Scratch& s) {
    const Eye& left = f.eyes[0];
    RowSource& leftSource = s.sources[0];
    RowSource& rightSource = s.sources[f.eyes[1].sharesSource ? 0 : 1];
    std::uint32_t* line = s.line.data();
    s.mixed.Sample(leftSource, rightSource, left.columns, left.rows.At(y)->first,
                   left.columns.begin, left.columns.end, line);
    for (int x : f.pairing.unpairedColumns) {
        for (unsigned e = 0; e < 2; ++e) {
            const Eye& eye = f.eyes[e];
            SampleRow(e == 0 ? leftSource : rightSource, eye.columns, eye.rows.At(y), 1, x, x + 1,
                      s.samples[e].data());
        }
        cpucompose::MixWords(f.levels, &s.samples[0][std::size_t(x)], &s.samples[1][std::size_t(x)],
                             line + x, 1);
    }
}

// Each channel from the eye whose mask takes it, alpha the sum saturated, as adding the masked
// eyes gives.
void PutMaskedTogether(const Frame& f, const std::uint32_t* left, const std::uint32_t* right,
                       std::uint32_t* out, unsigned begin, unsigned end) {
    const std::uint32_t l = f.masks[0], r = f.masks[1];
    for (unsigned i = begin; i < end; ++i) {
        const std::uint32_t alpha = (left[i] >> 24) + (right[i] >> 24);
        out[i] = (left[i] & l) | (right[i] & r) | (std::min(alpha, 255u) << 24);
    }
}

// The colour masks' row from the eyes put together at the source and filtered once: a
// channel filtered is the same whichever eye's other channels lie beside it.
void PairedMaskRow(const Frame& f, int y, Scratch& s) {
    const Eye& left = f.eyes[0];
    const cpucompose::EyePairing& p = f.pairing;
    RowSource& leftSource = s.sources[0];
    RowSource& rightSource = s.sources[f.eyes[1].sharesSource ? 0 : 1];
    const Tap& tap = *left.rows.At(y);
    const std::uint32_t* together[2] = {nullptr, nullptr};
    for (unsigned k = 0; k < (tap.weight == 0 ? 1u : 2u); ++k) {
        const unsigned row = k == 0 ? tap.first : tap.second;
        s.maskRows[k].resize(p.mixedWidth);
        PutMaskedTogether(f, leftSource.Row(row), rightSource.Row(unsigned(int(row) + p.dy)) + p.dx,
                          s.maskRows[k].data(), p.texelBegin, p.texelEnd);
        together[k] = s.maskRows[k].data();
    }
    std::uint32_t* line = s.line.data();
    cpucompose::SampleRows(together[0], together[1], tap.weight, left.columns, left.columns.begin,
                           left.columns.end, line);
    for (int x : p.unpairedColumns) {
        for (unsigned e = 0; e < 2; ++e) {
            const Eye& eye = f.eyes[e];
            SampleRow(e == 0 ? leftSource : rightSource, eye.columns, eye.rows.At(y), 1, x, x + 1,
                      s.samples[e].data());
        }
        const std::size_t i = std::size_t(x);
        line[x] = AddSaturated(s.samples[0][i] & (f.masks[0] | 0xFF000000u),
                               s.samples[1][i] & (f.masks[1] | 0xFF000000u));
    }
}

void ComposeRows(const Frame& f, const CpuFrame& out, unsigned top, unsigned bottom) {
    const CpuComposeInput& in = *f.input;
    const int width = int(out.width), height = int(out.height);
    Scratch& s = ThreadScratch();
    s.line.resize(out.width);
    for (unsigned eye = 0; eye < 2; ++eye) {
        s.samples[eye].resize(out.width);
        if (f.eyes[eye].picture != nullptr)
            s.sources[eye].Reset(*f.eyes[eye].picture, f.eyes[eye].texelBegin,
                                 f.eyes[eye].texelEnd);
    }
    if (f.pairing.paired && f.pair != nullptr) s.mixed.Reset(f.pairing, *f.pair);
    std::uint32_t* line = s.line.data();
    for (unsigned r = top; r < bottom; ++r) {
        std::uint32_t* row = out.pixels + out.stride * r;
        const int y = height - 1 - int(r);
        if (in.fading) {
            for (int x = 0; x < width; ++x) line[x] = SwapRedBlue(row[x]);
        } else {
            std::fill_n(line, width, f.base);
        }
        const bool paired = PairedRow(f, y);
        if (paired && f.pair != nullptr) {
            PairedDuboisRow(f, y, s);
        } else if (paired) {
            PairedMaskRow(f, y, s);
        }
        bool anyDrawn = false;
        int firstBegin = 0, firstEnd = 0;
        for (unsigned e = 0; e < 2 && !paired; ++e) {
            const Eye& eye = f.eyes[e];
            if (!eye.drawn) continue;
            const bool first = !anyDrawn;
            anyDrawn = true;
            if (y < eye.rows.begin || y >= eye.rows.end) continue;
            const int begin = eye.columns.begin, end = eye.columns.end;
            if (begin >= end) continue;
            // The halves of one picture convert each of its rows once for both eyes.
            RowSource& source = s.sources[eye.sharesSource ? 0 : e];
            if (!f.plan->additive) {
                const Reach reach = ReachOf(f, *eye.plan, y, begin);
                if (reach.step == 0) continue;
                SampleRow(source, eye.columns, eye.rows.At(y), eye.rows.taps, reach.begin, end,
                          s.samples[e].data(), reach.step);
                for (unsigned p = 0; p < eye.plan->passCount; ++p)
                    PassEye(f, eye.plan->passes[p], y, begin, end, s.samples[e].data(), line);
                continue;
            }
            SampleRow(source, eye.columns, eye.rows.At(y), eye.rows.taps, begin, end,
                      s.samples[e].data());
            // The second eye, when it comes on this row, mixes both where both are.
            const Eye& later = f.eyes[1];
            const bool comes = first && e == 0 && f.pair != nullptr && later.drawn &&
                               y >= later.rows.begin && y < later.rows.end &&
                               later.columns.begin < later.columns.end;
            AddEye(f, e, first, begin, end, firstBegin, firstEnd, comes ? later.columns.begin : end,
                   comes ? later.columns.end : end, s);
            if (first) firstBegin = begin, firstEnd = end;
        }
        for (int x = 0; x < width; ++x) row[x] = SwapRedBlue(line[x]);
    }
}

// Tints that take each channel whole or not at all, and no channel from both eyes.
bool WholeChannels(const std::uint32_t (&left)[3], const std::uint32_t (&right)[3]) {
    for (unsigned c = 0; c < 3; ++c) {
        if ((left[c] != 0 && left[c] != 255) || (right[c] != 0 && right[c] != 255)) return false;
        if (left[c] != 0 && right[c] != 0) return false;
    }
    return true;
}

// Which texels each picture's rows are read at, and eyes of one picture reading one source.
void ShareSources(Frame& f) {
    Eye &left = f.eyes[0], &right = f.eyes[1];
    for (Eye* eye : {&left, &right})
        if (eye->drawn) cpucompose::TexelRange(eye->columns, eye->texelBegin, eye->texelEnd);
    if (left.drawn && right.drawn && left.picture == right.picture) {
        right.sharesSource = true;
        left.texelBegin = std::min(left.texelBegin, right.texelBegin);
        left.texelEnd = std::max(left.texelEnd, right.texelEnd);
    }
    if (!left.drawn && right.drawn) {
        right.sharesSource = true;  // into the first source, which the left eye leaves free
        left.picture = right.picture;
        left.texelBegin = right.texelBegin;
        left.texelEnd = right.texelEnd;
    }
}

}  // namespace

bool CpuComposes(std::int32_t stereoType) {
    const MethodPlan* plan = FindMethodPlan(stereoType);
    return plan != nullptr && !plan->quadBuffer;
}

CpuComposed ComposeOnCpu(const CpuComposeInput& input, const CpuFrame& out,
                         PictureThreads* threads) {
    CpuComposed composed;
    if (out.pixels == nullptr || out.width == 0 || out.height == 0) return composed;
    const ViewSettings& view = input.view;
    Frame f;
    f.input = &input;
    f.base =
        Byte(view.BaseColor.r) | (Byte(view.BaseColor.g) << 8) | (Byte(view.BaseColor.b) << 16);
    f.alpha = input.fading ? Byte(input.alpha) : 255u;
    f.phase = PhaseOnScreen(view);
    f.plan = FindMethodPlan(view.StereoType);
    if (f.plan != nullptr && f.plan->quadBuffer) f.plan = nullptr;
    if (f.plan != nullptr) {
        f.marked = kMarkTests[static_cast<unsigned>(f.plan->pattern)];
        if (f.plan->additive) f.pair = ChosenDuboisPair(view.AnaglyphMethod, view.EyeColors);
        if (f.pair != nullptr) {
            f.fixed = cpucompose::FixedOf(*f.pair);
            f.levels = cpucompose::ScaledOf(*f.pair, 1.0f);
        }
        GeometryInput geometryInput{view, input.keepAspectRatio, {}};
        for (unsigned slot = 0; slot < 2; ++slot) geometryInput.slots[slot] = input.extents[slot];
        const FrameGeometry g = ComputeFrameGeometry(geometryInput);
        for (unsigned e = 0; e < 2; ++e) {
            Eye& eye = f.eyes[e];
            eye.plan = &f.plan->eyes[e];
            const unsigned slot =
                view.Format == EnumFormat::Separated ? e ^ (view.Swap ? 1u : 0u) : 0u;
            const TextureRect* rect = FindEyeTextureRect(view.Format, e, view.Swap);
            const CpuPicture& picture = input.pictures[slot];
            eye.drawn = eye.plan->drawn && rect != nullptr && picture.Exists();
            if (!eye.drawn) continue;
            eye.picture = &picture;
            const unsigned mostTaps = picture.linearOnly ? 1u : cpucompose::kMostTaps;
            for (unsigned c = 0; c < 3; ++c) {
                const Color& tint = view.EyeColors[e];
                eye.tint[c] = Byte(c == 0 ? tint.r : c == 1 ? tint.g : tint.b);
            }
            const Region region =
                RegionOf(eye.plan->region, view.ViewportWidth, view.ViewportHeight);
            const QuadBounds& q = g.quad[e];
            cpucompose::BuildAxis(eye.columns, q.x0, q.x1, input.zoom, input.panX, region.x,
                                  region.width, rect->s0 * g.s[slot], rect->s1 * g.s[slot],
                                  picture.width, mostTaps);
            cpucompose::BuildAxis(eye.rows, q.y0, q.y1, input.zoom, -input.panY, region.y,
                                  region.height, rect->t0 * g.t[slot], rect->t1 * g.t[slot],
                                  picture.height, mostTaps);
            composed.minified = composed.minified || eye.columns.minified || eye.rows.minified;
        }
    }
    if (f.plan != nullptr) ShareSources(f);
    if (f.plan != nullptr && f.plan->additive && f.eyes[0].drawn && f.eyes[1].drawn) {
        const Eye &left = f.eyes[0], &right = f.eyes[1];
        if (f.pair != nullptr) {
            cpucompose::PairEyes(left.columns, left.rows, right.columns, right.rows,
                                 left.picture->width, right.picture->width, &f.fixed, f.pairing);
        } else if (WholeChannels(left.tint, right.tint)) {
            for (unsigned e = 0; e < 2; ++e)
                for (unsigned c = 0; c < 3; ++c)
                    if (f.eyes[e].tint[c] != 0) f.masks[e] |= 0xFFu << (8 * c);
            cpucompose::PairEyes(left.columns, left.rows, right.columns, right.rows,
                                 left.picture->width, right.picture->width, nullptr, f.pairing);
        }
    }
    if (f.plan == nullptr) {
        for (unsigned r = 0; r < out.height; ++r)
            std::fill_n(out.pixels + out.stride * r, out.width, SwapRedBlue(f.base));
        return composed;
    }
    auto work = [&f, &out](unsigned top, unsigned bottom) { ComposeRows(f, out, top, bottom); };
    if (threads == nullptr) {
        work(0, out.height);
    } else {
        threads->InBands(std::size_t(out.width) * out.height, out.height, kPixelsPerThread,
                         kMostThreads, work);
    }
    return composed;
}
