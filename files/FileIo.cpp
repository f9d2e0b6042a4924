#include "files/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/RegularFile.h"

namespace files {
namespace {

class FileDescriptor {
  public:
    FileDescriptor(FileCalls& calls, int fd) : calls_(calls), fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) calls_.Close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return calls_.Close(fd) == 0;
    }

  private:
    FileCalls& calls_;
    int fd_;
};

bool WriteAll(FileCalls& calls, int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = calls.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Mode, bytes and their way to the disk; the descriptor stays open for the caller.
bool WriteWhole(FileCalls& calls, int fd, mode_t mode, const std::string& bytes) {
    return calls.ChangeMode(fd, mode) == 0 && WriteAll(calls, fd, bytes) && calls.Sync(fd) == 0;
}

// Past a file-size limit (a quota, ulimit -f) a write raises SIGXFSZ, which ends the process
// unless it is handled; ignored, the write fails with EFBIG like any other full disk. A
// handler the program set itself is left alone.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0)
            ::signal(SIGXFSZ, SIG_IGN);
    });
}

// What a save names its file before it takes the target's place: "." + name + this + eight
// hex digits.
constexpr const char* kSavingInfix = ".saving-";

// Files a killed save left beside the target.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
    const std::string prefix = "." + name + kSavingInfix;
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    while (dirent* entry = ::readdir(entries)) {
        const std::string found = entry->d_name;
        if (found.size() != prefix.size() + 8 || found.compare(0, prefix.size(), prefix) != 0 ||
            found.find_first_not_of("0123456789abcdef", prefix.size()) != std::string::npos)
            continue;
        ::unlinkat(::dirfd(entries), found.c_str(), 0);
    }
    ::closedir(entries);
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool ReadRegularFile(const char* path, std::string& bytes) {
    SystemFileCalls calls;
    return ReadRegularFile(path, bytes, calls);
}

bool ReadRegularFile(const char* path, std::string& bytes, FileCalls& calls) {
    bytes.clear();
    if (path == nullptr || path[0] == '\0') return false;
    // Non-blocking so that opening a FIFO does not wait for a writer; it is refused below.
    FileDescriptor file(calls, calls.Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
    if (file.get() < 0) return false;
    long long size = 0;
    if (!platform::IsRegularFile(file.get(), &size)) return false;
    if (static_cast<unsigned long long>(size) > kMaxFileBytes) return false;

    char buffer[65536];
    for (;;) {
        ssize_t n = calls.Read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) return false;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ReplaceFile(const char* path, const std::string& bytes) {
    SystemFileCalls calls;
    return ReplaceFile(path, bytes, calls);
}

bool ReplaceFile(const char* path, const std::string& bytes, FileCalls& calls) {
    if (path == nullptr || path[0] == '\0') return false;
    std::string target = path;
    mode_t mode = NewFileMode();
    struct stat info;
    if (::lstat(path, &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            char* resolved = ::realpath(path, nullptr);
            if (resolved == nullptr) return false;
            target = resolved;
            ::free(resolved);
            if (::stat(target.c_str(), &info) != 0) return false;
        }
        // A file without any write permission is write-protected for every user, the
        // superuser included: replacing it through the folder would go round that.
        if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 ||
            ::access(target.c_str(), W_OK) != 0)
            return false;
        mode = info.st_mode & 07777;
    }

    IgnoreFileSizeSignal();
    const std::string folder = FolderOf(target);
    std::string::size_type slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveLeftovers(folder, name);
    std::random_device random;
    auto freshName = [&] {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        return folder + "/." + name + kSavingInfix + suffix;
    };

    // Written first without any name, so that a save killed while it writes leaves nothing
    // behind; it gets a name only once it is whole.
    FileDescriptor unnamed(calls,
                           calls.Open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (unnamed.get() >= 0) {
        if (!WriteWhole(calls, unnamed.get(), mode, bytes)) return false;
        // A link cannot replace a file, so the whole file is linked under a fresh name beside
        // the target and renamed over it at once. A save killed between the two leaves that
        // name, which the next save removes.
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string linked = freshName();
            if (calls.Link(self.c_str(), linked.c_str()) == 0) {
                if (calls.Rename(linked.c_str(), target.c_str()) == 0) return true;
                ::unlink(linked.c_str());
                return false;
            }
            if (errno != EEXIST) break;
        }
        if (errno != ENOENT) return false;
        // No /proc to name the file by: the named way below.
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;
    }

    // A file system without unnamed files: a named one, removed again on failure.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = freshName();
        fd = calls.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    FileDescriptor file(calls, fd);
    if (file.get() < 0) return false;
    const bool written = WriteWhole(calls, file.get(), mode, bytes) && file.Close();
    if (!written || calls.Rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace files
