// A first window never larger than the screen: the size that keeps a source's proportions
// within a limit. Free of any toolkit, so both front ends share it and tests reach it plainly.
#pragma once

namespace platform {

struct Extent {
    int width, height;
};

// `size` itself when it fits within `limit` (or either is empty); otherwise scaled down by the
// side that overflows most, the other side rounded down and never below 1.
Extent FitWithin(Extent size, Extent limit);

}  // namespace platform
