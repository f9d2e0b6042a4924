#include "desktop/ShellOpen.h"

#include <sys/stat.h>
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
    wxLogNull quiet;
    auto server = std::make_unique<OpenServer>(std::move(open));
    if (!server->Create(wxString::FromUTF8(socket))) return;
    server_ = std::move(server);
    struct stat info;
    if (stat(socket.c_str(), &info) == 0) socketInode_ = info.st_ino;
}

ShellOpenListener::~ShellOpenListener() {
    if (!server_) return;
    server_.reset();
    // Leave no socket behind for the next start to stumble on, unless a later program has
    // put its own there.
    const std::string socket = ShellOpenSocketPath();
    struct stat info;
    if (!socket.empty() && stat(socket.c_str(), &info) == 0 && info.st_ino == socketInode_)
        unlink(socket.c_str());
}

}  // namespace desktop
