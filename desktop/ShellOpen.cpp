#include "desktop/ShellOpen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/ipc.h>
#include <wx/log.h>

#include <cstdlib>

namespace desktop {

namespace {

constexpr const char* kTopic = "open";
// Longer names are not file names anyone hands over; they are refused.
constexpr std::size_t kMaxHandedName = 4096;

class OpenConnection : public wxConnection {
  public:
    explicit OpenConnection(const std::function<void(const std::string&)>* open) : open_(open) {}
    bool OnExec(const wxString& topic, const wxString& data) override {
        if (topic != kTopic) return false;
        std::string path = data.utf8_string();
        if (path.empty() || path.size() > kMaxHandedName || path.find('\0') != std::string::npos)
            return false;
        // Opened once this exchange is over, so that a save question cannot hold it up.
        auto open = *open_;
        wxTheApp->CallAfter([open, path] { open(path); });
        return true;
    }

  private:
    const std::function<void(const std::string&)>* open_;
};

class OpenServer : public wxServer {
  public:
    explicit OpenServer(std::function<void(const std::string&)> open) : open_(std::move(open)) {}
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        return topic == kTopic ? new OpenConnection(&open_) : nullptr;
    }

  private:
    std::function<void(const std::string&)> open_;
};

// True when a program listens on the socket; a socket file whose program is gone refuses the
// connection and may be replaced.
bool SomeoneListens(const std::string& socket) {
    sockaddr_un address{};
    if (socket.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    socket.copy(address.sun_path, socket.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool listens =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return listens;
}

}  // namespace

std::string ShellOpenSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/') return "";
    // Only a folder of the user's own, closed to others, is trusted with the socket.
    struct stat info;
    if (stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return "";
    return std::string(runtime) + "/duovue-open";
}

bool HandToRunningProgram(const std::string& path) {
    const std::string socket = ShellOpenSocketPath();
    if (socket.empty()) return false;
    struct stat info;
    if (stat(socket.c_str(), &info) != 0) return false;
    wxLogNull quiet;  // a socket nobody listens on is only a stale one
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection(
        client.MakeConnection("localhost", wxString::FromUTF8(socket), kTopic));
    if (!connection) return false;
    bool taken = connection->Execute(wxString::FromUTF8(path));
    connection->Disconnect();
    return taken;
}

ShellOpenListener::ShellOpenListener(std::function<void(const std::string&)> open) {
    const std::string socket = ShellOpenSocketPath();
    if (socket.empty()) return;
    // The first program holds the lock beside the socket for as long as it runs, and the
    // system lets go of it when that program ends in any way; a later program finds the lock
    // taken and leaves the socket alone, so that it never takes the running program's place
    // nor deletes its socket on the way out. The lock file itself stays: deleting it would
    // let two programs lock two different files.
    lockFd_ = ::open((socket + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return;
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0 || SomeoneListens(socket)) {
        // Owned by a program that runs (one of an older kind may listen without the lock).
        close(lockFd_);
        lockFd_ = -1;
        return;
    }
    // What is left at the path now is only a stale socket of a program that has ended; the
    // server replaces it.
    wxLogNull quiet;
    auto server = std::make_unique<OpenServer>(std::move(open));
    if (!server->Create(wxString::FromUTF8(socket))) {
        close(lockFd_);
        lockFd_ = -1;
        return;
    }
    server_ = std::move(server);
    struct stat info;
    if (stat(socket.c_str(), &info) == 0) {
        socketDevice_ = info.st_dev;
        socketInode_ = info.st_ino;
    }
}

ShellOpenListener::~ShellOpenListener() {
    if (server_) {
        server_.reset();
        // Leave no socket behind for the next start to stumble on, and never another's.
        const std::string socket = ShellOpenSocketPath();
        struct stat info;
        if (!socket.empty() && lstat(socket.c_str(), &info) == 0 && info.st_dev == socketDevice_ &&
            info.st_ino == socketInode_)
            unlink(socket.c_str());
    }
    // Only once the socket is gone may the next program take the lock.
    if (lockFd_ >= 0) close(lockFd_);
}

}  // namespace desktop
