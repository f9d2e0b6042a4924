// Runs the Duovue program for real on a private X server of its own (with a window manager
// when asked), so that tests running at the same time never share a keyboard focus, and
// drives it from outside with xdotool; screenshots come from the X server.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "testkit/TestSupport.h"

namespace desktoptest {

// What a shell command writes to its standard output.
std::string Capture(const std::string& command);

class PrivateDisplay {
  public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit PrivateDisplay(bool windowManager, const std::string& screen = "1280x1024x24");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    pid_t xvfb_ = -1, manager_ = -1;
};

// A per-user world of its own: HOME and the XDG folders under a temporary folder.
struct UserFolders {
    testsupport::TempDir dir;
    std::string Environment() const;
    std::string Config() const { return dir.File("config"); }
    std::string Data() const { return dir.File("data"); }
    std::string Runtime() const { return dir.File("run"); }
};

// A copy of the program with the files it keeps beside itself, in a folder of its own, so that
// its options file and satellite are the test's alone. Returns the copy's path, or empty.
std::string InstallProgram(const std::string& executable, const std::string& folder,
                           const std::string& satellite = "");

class Program {
  public:
    // Starts `executable` with the arguments on the display, in the user folders.
    Program(const PrivateDisplay& display, const UserFolders& user, const std::string& executable,
            const std::vector<std::string>& arguments, const std::string& extraEnv = "");
    ~Program();

    // The first visible top-level window whose name matches, waited for up to 20 s; empty
    // when none came.
    std::string WaitForWindow(const std::string& namePattern);
    // How many visible windows' names match now.
    int CountWindows(const std::string& namePattern);
    // The visible windows whose names match now.
    std::vector<std::string> FindWindows(const std::string& namePattern);
    // True once no visible window's name matches (waited for up to 20 s).
    bool WaitForWindowGone(const std::string& namePattern);
    // Runs xdotool with these arguments on the display; true on success.
    bool Xdotool(const std::string& arguments);
    // The window's picture as a person sees it (row 0 the top row).
    testsupport::Picture Screenshot(const std::string& window);
    // The exit status once it has ended (waited for up to 20 s), -1 when it had to be killed.
    int WaitForExit();
    bool Running();
    // Sends the program a signal, as a session's end or a service manager does.
    bool Signal(int number);
    std::string Name(const std::string& window);
    // Width and height of a window's inside.
    bool Geometry(const std::string& window, int& width, int& height);
    // Where a window's inside is on the screen.
    bool Position(const std::string& window, int& x, int& y);
    // The place of the window's largest child window inside it: a frame's canvas, which the
    // toolkit makes a window of its own for the GL.
    bool LargestChild(const std::string& window, int& x, int& y, int& width, int& height);

    // What the program wrote to its standard output and error so far.
    std::string Output() const { return testsupport::ReadBytes(output_); }

  private:
    std::string Run(const std::string& command);
    std::string output_;
    const PrivateDisplay& display_;
    const UserFolders& user_;
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace desktoptest
