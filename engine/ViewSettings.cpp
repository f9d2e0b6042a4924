#include "engine/ViewSettings.h"

namespace {

unsigned Parity(int v) {
    return static_cast<unsigned>(v) & 1u;  // two's complement: -1 is odd too
}

}  // namespace

// The patterns count the window's pixels from its lower left, the screen its rows from the
// top: window row y is screen row ScreenY + height - 1 - y, of the parity of
// ScreenY + height - 1 + y.
PatternPhase PhaseOnScreen(const ViewSettings& view) {
    if (!view.ScreenAligned || !view.ScreenOriginKnown) return {};
    return {Parity(view.ScreenX), Parity(view.ScreenY + view.ViewportHeight - 1)};
}
