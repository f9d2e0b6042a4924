/*
 * Runs the program under test as a child process on an X server of its own, and steers and
 * observes it from outside with command-line tools. A PrivateDisplay has to come up first, since
 * its name goes into the program's environment and in front of the tools' commands. Windows are
 * found by name and then passed around as the id text that xdotool prints. What happens on screen
 * is asynchronous, so the waiting methods poll until a condition holds or time runs out. A process
 * id of -1 means that the child has been collected, and the destructors stop what still runs.
 */
#include "tests/desktop/ProgramDriver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

namespace desktoptest {

namespace {

using namespace std::chrono_literals;

// Waits for a condition for up to `limit`, checking every 50 ms.
template <typename F>
bool WaitFor(F condition, std::chrono::milliseconds limit = 20000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

// Returns the child's id, or -1 if the fork failed. The child does not return from here: it
// becomes the command, or exits with 126 if the folder cannot be entered and 127 if the command
// cannot be started. The folder is entered before the output file is opened, so a relative output
// path is taken from there.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& out = "/dev/null", const std::string& folder = "") {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    // putenv keeps the pointer it is given, hence the copy. The change touches the child's
    // environment and not the test's.
    for (const std::string& assignment : env) putenv(strdup(assignment.c_str()));
    FILE* sink = std::fopen(out.c_str(), "w");
    if (sink) {
        dup2(fileno(sink), 1);
        dup2(fileno(sink), 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Asks first, kills after five seconds, and collects the child either way so that no zombie stays.
// The id becomes -1 so that a second call does nothing; the check at the top matters because kill
// with -1 would signal every process the user may signal.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 5000ms)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

std::string Quote(const std::string& s) {
    std::string out = "'";
    // Inside single quotes the shell has no escape, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// Gives an empty string both when the command prints nothing and when it cannot be started, so
// callers cannot tell these apart.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string InstallProgram(const std::string& executable, const std::string& folder,
                           const std::string& satellite) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path from = fs::path(executable).parent_path();
    auto place = [&](const fs::path& source, const std::string& name) {
        const fs::path target = fs::path(folder) / name;
        // A link is quicker than a copy where both sit on one file system.
        fs::create_hard_link(source, target, error);
        if (error) fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
        return !error;
    };
    if (!place(executable, "Duovue")) return "";
    // The results are ignored here, so a missing side file does not fail the installation. A
    // missing program or a missing satellite that was asked for does, with an empty path.
    for (const char* name : {"gui.png", "duovue.png", "duovue-imaged", "duovue-imaged-vips"})
        place(from / name, name);
    if (!satellite.empty() && !place(satellite, "localize.so")) return "";
    return (fs::path(folder) / "Duovue").string();
}

// With -displayfd the server picks a free display number itself and writes it to the pipe once it
// is ready, so reading "99" and a line break both names the display :99 and ends the wait.
PrivateDisplay::PrivateDisplay(bool windowManager, const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = fork();
    if (xvfb_ == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", nullptr);
        _exit(127);
    }
    // Without this the parent would hold the write end open itself, and the read below would hang
    // if the server died before writing.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    if (windowManager) {
        manager_ = Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + name_});
        // Ready once it has announced itself on the root window.
        WaitFor([&] {
            return Capture("DISPLAY=" + name_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>&1")
                       .find("window id") != std::string::npos;
        });
    }
}

PrivateDisplay::~PrivateDisplay() {
    // The window manager is a client of the server, so it goes first.
    Stop(manager_);
    Stop(xvfb_);
}

// Written as assignments to put in front of a shell command. The paths are not quoted, so they
// must not hold spaces.
std::string UserFolders::Environment() const {
    return "HOME=" + dir.File("home") + " XDG_CONFIG_HOME=" + Config() + " XDG_DATA_HOME=" + Data();
}

Program::Program(const PrivateDisplay& display, const UserFolders& user,
                 const std::string& executable, const std::vector<std::string>& arguments,
                 const std::string& extraEnv)
    : display_(display), user_(user) {
    // A runtime folder is the user's alone.
    mkdir(user.Runtime().c_str(), 0700);
    std::vector<std::string> argv{executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env{"DISPLAY=" + display.name(), "HOME=" + user.dir.File("home"),
                                 "XDG_CONFIG_HOME=" + user.Config(), "XDG_DATA_HOME=" + user.Data(),
                                 "XDG_RUNTIME_DIR=" + user.Runtime(),
                                 // One registry for every run, not a rebuild in each new HOME.
                                 "GST_REGISTRY=/tmp/duovue-tests-gst-registry.bin",
                                 "MESA_SHADER_CACHE_DISABLE=true", "ASAN_OPTIONS=detect_leaks=0",
                                 "NO_AT_BRIDGE=1"};
    // Splits at spaces and skips empty pieces: "A=1" and "B=2" with two spaces between give two
    // entries. They come last, so they override the settings above, and a value cannot hold a
    // space itself.
    for (std::size_t at = 0; at < extraEnv.size();) {
        std::size_t space = extraEnv.find(' ', at);
        if (space == std::string::npos) space = extraEnv.size();
        if (space > at) env.push_back(extraEnv.substr(at, space - at));
        at = space + 1;
    }
    // Started in the test's folder, where a save dialog offers to save.
    static int started = 0;
    output_ = user.dir.File("program-output-" + std::to_string(++started) + ".txt");
    pid_ = Spawn(argv, env, output_, user.dir.path().string());
}

Program::~Program() {
    if (pid_ > 0) Stop(pid_);
}

std::string Program::Run(const std::string& command) {
    return Capture("DISPLAY=" + display_.name() + " " + command + " 2>/dev/null");
}

bool Program::Xdotool(const std::string& arguments) {
    return std::system(("DISPLAY=" + display_.name() + " xdotool " + arguments + " >/dev/null 2>&1")
                           .c_str()) == 0;
}

// Also ends when the program exits, so a crash does not cost the full wait. The id is then empty,
// as after a timeout; of several matches the first line is taken.
std::string Program::WaitForWindow(const std::string& namePattern) {
    std::string id;
    WaitFor([&] {
        std::string found = Run("xdotool search --onlyvisible --name " + Quote(namePattern));
        id = found.substr(0, found.find('\n'));
        return !id.empty() || !Running();
    });
    return id;
}

int Program::CountWindows(const std::string& namePattern) {
    std::string found = Run("xdotool search --onlyvisible --name " + Quote(namePattern));
    int count = 0;
    // xdotool ends each id with a line break, so the breaks are the windows.
    for (char c : found) count += c == '\n';
    return count;
}

std::vector<std::string> Program::FindWindows(const std::string& namePattern) {
    std::vector<std::string> windows;
    const std::string found = Run("xdotool search --onlyvisible --name " + Quote(namePattern));
    for (std::size_t at = 0, lf; (lf = found.find('\n', at)) != std::string::npos; at = lf + 1)
        windows.push_back(found.substr(at, lf - at));
    return windows;
}

bool Program::WaitForWindowGone(const std::string& namePattern) {
    return WaitFor(
        [&] { return Run("xdotool search --onlyvisible --name " + Quote(namePattern)).empty(); });
}

std::string Program::Name(const std::string& window) {
    std::string name = Run("xdotool getwindowname " + window);
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

bool Program::Geometry(const std::string& window, int& width, int& height) {
    std::string info = Run("xwininfo -id " + window);
    std::size_t w = info.find("Width: "), h = info.find("Height: ");
    if (w == std::string::npos || h == std::string::npos) return false;
    // Skips the label, 7 characters for the width and 8 for the height.
    width = std::atoi(info.c_str() + w + 7);
    height = std::atoi(info.c_str() + h + 8);
    return true;
}

bool Program::Position(const std::string& window, int& x, int& y) {
    std::string info = Run("xwininfo -id " + window);
    const char *kx = "Absolute upper-left X: ", *ky = "Absolute upper-left Y: ";
    std::size_t at = info.find(kx), bt = info.find(ky);
    if (at == std::string::npos || bt == std::string::npos) return false;
    x = std::atoi(info.c_str() + at + std::strlen(kx));
    y = std::atoi(info.c_str() + bt + std::strlen(ky));
    return true;
}

bool Program::LargestChild(const std::string& window, int& x, int& y, int& width, int& height) {
    // xwininfo's lines for the children: "0x200008 (has no name): ()  320x200+0+49  +100+149".
    const std::string tree = Run("xwininfo -children -id " + window);
    // Takes size and position inside the parent, here 320, 200, 0 and 49; the second pair, the
    // place on the screen, is matched but not kept.
    const std::regex child(R"(\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+[+-]\d+[+-]\d+)");
    long largest = 0;
    for (auto m = std::sregex_iterator(tree.begin(), tree.end(), child);
         m != std::sregex_iterator(); ++m) {
        const int w = std::stoi((*m)[1]), h = std::stoi((*m)[2]);
        if (long(w) * h <= largest) continue;
        largest = long(w) * h;
        width = w;
        height = h;
        x = std::stoi((*m)[3]);
        y = std::stoi((*m)[4]);
    }
    return largest > 0;
}

testsupport::Picture Program::Screenshot(const std::string& window) {
    const std::string file = user_.dir.File("shot.png");
    // Otherwise a failed capture would leave the previous picture to be read as the new one.
    std::remove(file.c_str());
    Run("import -window " + window + " " + Quote(file));
    return testsupport::ReadPng(file);
}

// More than a question: the call that finds the program ended also collects it, keeps its exit
// code and sets the id to -1. An end by a signal is kept as -1.
bool Program::Running() {
    if (pid_ <= 0) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return false;
    }
    return true;
}

bool Program::Signal(int number) {
    return pid_ > 0 && kill(pid_, number) == 0;
}

// Returns -1 both for a program that had to be stopped after 20 seconds and for one ended by a
// signal.
int Program::WaitForExit() {
    if (!WaitFor([&] { return !Running(); })) {
        Stop(pid_);
        return -1;
    }
    return status_;
}

}  // namespace desktoptest
