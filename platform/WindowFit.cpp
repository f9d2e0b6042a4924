#include "platform/WindowFit.h"

#include <algorithm>

namespace platform {

Extent FitWithin(Extent size, Extent limit) {
    if (limit.width <= 0 || limit.height <= 0 || size.width <= 0 || size.height <= 0) return size;
    if (size.width <= limit.width && size.height <= limit.height) return size;
    const long long w = size.width, h = size.height;
    // 1920x1080 into 1000x1000: 1920000 >= 1080000, so width becomes 1000, height 562.
    if (w * limit.height >= h * limit.width)
        return {limit.width, static_cast<int>(std::max(1LL, h * limit.width / w))};
    return {static_cast<int>(std::max(1LL, w * limit.height / h)), limit.height};
}

namespace {

// The start of a span of `length` moved as little as it takes to lie within [from, from +
// room); `from` when it is longer than the room.
int Within(int start, int length, int from, int room) {
    if (length >= room) return from;
    return std::clamp(start, from, from + room - length);
}

}  // namespace

Placement FitWindow(Extent inside, Extent chrome, int x, int y, Area area) {
    if (area.width <= 0 || area.height <= 0) return {inside, x, y};
    // A limit of no room would leave the inside as it is: one pixel is the least there is.
    const Extent limit{std::max(1, area.width - chrome.width),
                       std::max(1, area.height - chrome.height)};
    const Extent fitted = FitWithin(inside, limit);
    return {fitted, Within(x, fitted.width + chrome.width, area.x, area.width),
            Within(y, fitted.height + chrome.height, area.y, area.height)};
}

std::optional<Area> WorkAreaFromHint(std::span<const long> values, long desktop) {
    const std::size_t desktops = values.size() / 4;
    if (desktops == 0) return std::nullopt;
    const std::size_t at =
        desktop >= 0 && static_cast<std::size_t>(desktop) < desktops ? std::size_t(desktop) : 0;
    const std::span<const long> v = values.subspan(at * 4, 4);
    // The hint's CARDINALs are 32 bits wide; anything beyond an int's reach is no area.
    for (long value : v)
        if (value < 0 || value > 0x7fffffffL) return std::nullopt;
    const Area area{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    return area;
}

}  // namespace platform
