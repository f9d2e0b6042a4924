// Files opened from the file manager while the program runs go to the running program, the way
// the desktop entry asks with --shell-open; a plain start from a terminal is a program of its
// own. The running program listens on a socket in the user's runtime folder, which only the
// user can reach.
#pragma once

#include <wx/ipc.h>

#include <functional>
#include <memory>
#include <string>

namespace desktop {

// The socket's path, or empty when the user has no runtime folder (then nothing is handed
// over and every start is a program of its own).
std::string ShellOpenSocketPath();

// True when a running program took the file.
bool HandToRunningProgram(const std::string& path);

// Listens until destroyed; each file handed over goes to `open`. Only the first program listens:
// while one runs, a later one's listener stays silent (Listening() false).
class ShellOpenListener {
  public:
    explicit ShellOpenListener(std::function<void(const std::string&)> open);
    ~ShellOpenListener();
    bool Listening() const { return server_ != nullptr; }

  private:
    std::unique_ptr<wxServer> server_;
    int lockFd_ = -1;
    unsigned long socketDevice_ = 0, socketInode_ = 0;
};

}  // namespace desktop
