// Drops files on a window the way a file manager does, through the X drag-and-drop protocol
// (XDND), from a window of our own on the same display.
#pragma once

#include <string>
#include <vector>

namespace desktoptest {

// Drops the files at (x, y) inside `window` (an X window id in decimal). True once the target
// has said it finished with the drop.
bool DropFiles(const std::string& display, const std::string& window, int x, int y,
               const std::vector<std::string>& paths);

}  // namespace desktoptest
