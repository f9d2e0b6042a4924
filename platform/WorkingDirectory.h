// A scoped change of the process's current directory that restores the previous one on every
// way out, including early returns and failures of the work done inside it.
#pragma once

namespace platform {

class ScopedWorkingDirectory {
  public:
    // An empty or null directory leaves the current directory as it is.
    explicit ScopedWorkingDirectory(const char* directory);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

    // False when the directory was given but could not be entered.
    bool Entered() const { return entered_; }

  private:
    int saved_ = -1;  // descriptor of the previous directory: survives renames and long paths
    bool entered_ = true;
};

}  // namespace platform
