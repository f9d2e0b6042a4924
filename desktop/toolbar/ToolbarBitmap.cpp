/*
 * Embeds the generated pixel bytes and lends out a view of them.
 */
#include "desktop/toolbar/ToolbarBitmap.h"

namespace frame {

namespace {

const std::uint8_t kPixels[] = {
#include "ToolbarBitmap.inc"
};

// Stops the build unless the list holds 160 * 15 * 3 = 7200 bytes.
static_assert(sizeof kPixels == std::size_t(kToolbarBitmapWidth) * kToolImageHeight * 3);

}  // namespace

std::span<const std::uint8_t> ToolbarBitmapPixels() {
    return kPixels;
}

}  // namespace frame
