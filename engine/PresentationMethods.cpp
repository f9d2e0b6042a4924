/*
 * Holds, as compile-time tables, how each stereo method draws its two eyes and the 32 x 32 bit
 * patterns that mark pixels for the interleaved ones. A method number selects a plan, the plan
 * names a pattern and the part of it each eye draws through, and the pattern selects its stipple
 * bytes. All of it is constant, so the lookups keep no state and can be called in any order.
 */
#include "engine/PresentationMethods.h"

#include <array>
#include <iterator>

#include "engine/Types.h"

namespace {

constexpr EyePass kPlain = {StencilPass::Off, ChannelMask::All};

// An eye drawn in one pass without a stencil; the second pass is there only to fill the array.
constexpr EyePlan Eye(EyeRegion region, EyeBuffer buffer = EyeBuffer::Current) {
    return {true, region, buffer, 1, {kPlain, kPlain}};
}
// The stencil part is given twice: for the eye's picture pass and, at the end, for its overlay, so
// that both stay on the same pixels.
constexpr EyePlan Through(StencilPass stencil) {
    return {true,   EyeRegion::Full, EyeBuffer::Current, 1, {{stencil, ChannelMask::All}, kPlain},
            stencil};
}
constexpr EyePlan Skipped() {
    return {false, EyeRegion::Full, EyeBuffer::Current, 0, {}};
}

// Sharp3D interleaves colour channels, not pixels: in marked columns red and blue come from
// the left eye and green from the right, in the others the other way round. Each eye's
// overlay keeps to its own columns.
constexpr EyePlan kSharpLeft = {true,
                                EyeRegion::Full,
                                EyeBuffer::Current,
                                2,
                                {{StencilPass::Marked, ChannelMask::RedBlueAlpha},
                                 {StencilPass::Unmarked, ChannelMask::GreenOnly}},
                                StencilPass::Marked};
// The same channel masks as the left eye with the columns exchanged. Marked columns thus get red
// and blue from the left and green from the right, unmarked ones the reverse, and no channel of a
// pixel is written by both eyes.
constexpr EyePlan kSharpRight = {true,
                                 EyeRegion::Full,
                                 EyeBuffer::Current,
                                 2,
                                 {{StencilPass::Unmarked, ChannelMask::RedBlueAlpha},
                                  {StencilPass::Marked, ChannelMask::GreenOnly}},
                                 StencilPass::Unmarked};

// A method's plan is the row of its number; the rows name their methods so that the order is
// checked.
struct PlanRow {
    EnumStereoType method;
    MethodPlan plan;
};

using M = EnumStereoType;
// Looked up by position, so a new method's row must go where its number says. In the interleaved
// rows the left eye, listed first, takes the marked pixels; exchanging Marked and Unmarked would
// exchange the eyes.
constexpr PlanRow kPlans[] = {
    {M::LeftOnly, {StencilPattern::None, false, false, {Eye(EyeRegion::Full), Skipped()}}},
    {M::RightOnly, {StencilPattern::None, false, false, {Skipped(), Eye(EyeRegion::Full)}}},
    {M::Anagryph,
     {StencilPattern::None, true, false, {Eye(EyeRegion::Full), Eye(EyeRegion::Full)}}},
    {M::HorizontallySplitted,
     {StencilPattern::None,
      false,
      false,
      {Eye(EyeRegion::LeftHalf), Eye(EyeRegion::RightHalf)},
      WindowSplit::SideBySide}},
    {M::VerticallySplitted,
     {StencilPattern::None,
      false,
      false,
      {Eye(EyeRegion::UpperHalf), Eye(EyeRegion::LowerHalf)},
      WindowSplit::AboveBelow}},
    {M::HorizontallyInterLeaved,
     {StencilPattern::Rows,
      false,
      false,
      {Through(StencilPass::Marked), Through(StencilPass::Unmarked)}}},
    {M::VerticallyInterLeaved,
     {StencilPattern::Columns,
      false,
      false,
      {Through(StencilPass::Marked), Through(StencilPass::Unmarked)}}},
    {M::Sharp3D, {StencilPattern::Columns, false, false, {kSharpLeft, kSharpRight}}},
    {M::QuadBuffer,
     {StencilPattern::None,
      false,
      true,
      {Eye(EyeRegion::Full, EyeBuffer::BackLeft), Eye(EyeRegion::Full, EyeBuffer::BackRight)}}},
    {M::Checkerboard,
     {StencilPattern::Checkerboard,
      false,
      false,
      {Through(StencilPass::Marked), Through(StencilPass::Unmarked)}}},
};

constexpr bool PlansFollowTheirMethods() {
    for (int i = 0; i < kStereoTypeCount; ++i)
        if (ToInt(kPlans[i].method) != i) return false;
    return true;
}
// The size is compared first, so a table that is too short fails here before the check would index
// past its end.
static_assert(std::size(kPlans) == kStereoTypeCount && PlansFollowTheirMethods(),
              "one plan per method, in the methods' order");

using Stipple = std::array<std::uint8_t, 128>;

// Four bytes make one row of 32 pixels, with the highest bit of a byte leftmost. Even rows are
// marked whole.
constexpr Stipple MakeRowStipple() {
    Stipple rows{};
    for (int row = 0; row < 32; ++row)
        for (int byte = 0; byte < 4; ++byte) rows[row * 4 + byte] = row % 2 == 0 ? 0xFF : 0x00;
    return rows;
}

// 0xAA is 10101010 in binary, so the even columns are marked in every row.
constexpr Stipple MakeColumnStipple() {
    Stipple columns{};
    for (std::uint8_t& byte : columns) byte = 0xAA;
    return columns;
}

// Even rows start with a marked pixel, odd ones with an unmarked one.
constexpr Stipple MakeCheckerboardStipple() {
    Stipple squares{};
    for (int row = 0; row < 32; ++row)
        for (int byte = 0; byte < 4; ++byte) squares[row * 4 + byte] = row % 2 == 0 ? 0xAA : 0x55;
    return squares;
}

constexpr Stipple kRowStipple = MakeRowStipple();
constexpr Stipple kColumnStipple = MakeColumnStipple();
constexpr Stipple kCheckerboardStipple = MakeCheckerboardStipple();

}  // namespace

// The number may come from a setting, so one outside the table gives null and callers must check.
// The plan lives as long as the program.
const MethodPlan* FindMethodPlan(std::int32_t stereoType) {
    if (stereoType < 0 || stereoType >= kStereoTypeCount) return nullptr;
    return &kPlans[stereoType].plan;
}

// An unknown method counts as not stencilled.
bool MethodIsStencilled(std::int32_t stereoType) {
    const MethodPlan* plan = FindMethodPlan(stereoType);
    return plan != nullptr && plan->Stencilled();
}

const std::uint8_t* StipplePattern(StencilPattern pattern) {
    switch (pattern) {
        case StencilPattern::Rows:
            return kRowStipple.data();
        case StencilPattern::Columns:
            return kColumnStipple.data();
        case StencilPattern::Checkerboard:
            return kCheckerboardStipple.data();
        case StencilPattern::None:
            break;
    }
    // Null stands for no pattern; PhasedStipple turns it into an all-zero one.
    return nullptr;
}

// Shifts a pattern by reading each pixel's mark from phase.x columns and phase.y rows further on.
// With a phase of (1, 0), the column pattern's 0xAA bytes become 0x55, so the odd columns are
// marked.
std::array<std::uint8_t, 128> PhasedStipple(StencilPattern pattern, PatternPhase phase) {
    std::array<std::uint8_t, 128> moved{};
    const std::uint8_t* stipple = StipplePattern(pattern);
    if (stipple == nullptr) return moved;
    auto marked = [stipple](unsigned x, unsigned y) {
        // The pattern repeats every 32 pixels, so positions past the edge wrap round. Since 32
        // divides 2^32, an unsigned sum that wrapped still finds the right pixel.
        x %= 32;
        y %= 32;
        return (stipple[y * 4 + x / 8] >> (7 - x % 8)) & 1u;
    };
    // Only marked pixels are set, which relies on the array starting as zeros.
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            if (marked(x + phase.x, y + phase.y) != 0)
                moved[y * 4 + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    return moved;
}
