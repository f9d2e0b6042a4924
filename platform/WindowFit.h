// Windows never larger than the screen: the size that keeps a source's proportions within a
// limit, and the place of a whole window within the work area the window manager leaves. Free
// of any toolkit, so both front ends share it and tests reach it plainly.
#pragma once

#include <optional>
#include <span>

namespace platform {

struct Extent {
    int width, height;
};

// A rectangle of the screen: the work area, what panels and docks leave of it.
struct Area {
    int x, y, width, height;
};

// `size` itself when it fits within `limit` (or either is empty); otherwise scaled down by the
// side that overflows most, the other side rounded down and never below 1.
Extent FitWithin(Extent size, Extent limit);

struct Placement {
    Extent inside;  // what the window's inside (the view) is to be
    int x, y;       // where the whole window's top-left corner is to be
};

// A window whose inside is to show `inside` and whose frame (borders, title, menu and bars)
// adds `chrome` to it, now at x, y, brought within `area`: the inside as FitWithin gives it
// within what the chrome leaves of the area, and the window moved only as far as it takes to
// lie wholly in the area (to the area's top-left corner where even the chrome does not fit).
// An empty area leaves the inside and the place as they are.
Placement FitWindow(Extent inside, Extent chrome, int x, int y, Area area);

// The work area a window manager announces in the root window's _NET_WORKAREA (x, y, width,
// height for each desktop), for `desktop`, or the first desktop's when `desktop` has none;
// nothing when the values hold no area with a width and a height.
std::optional<Area> WorkAreaFromHint(std::span<const long> values, long desktop);

}  // namespace platform
