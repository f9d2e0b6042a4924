/*
 * Scales a size down to a limit, choosing the side by cross-multiplied integers, without rounding.
 */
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

}  // namespace platform
