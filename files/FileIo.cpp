#include "files/FileIo.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/RegularFile.h"

namespace files {
namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool ReadRegularFile(const char* path, std::string& bytes) {
    bytes.clear();
    if (path == nullptr || path[0] == '\0') return false;
    // Non-blocking so that opening a FIFO does not wait for a writer; it is refused below.
    FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return false;
    long long size = 0;
    if (!platform::IsRegularFile(file.get(), &size)) return false;
    if (static_cast<unsigned long long>(size) > kMaxFileBytes) return false;

    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) return false;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ReplaceFile(const char* path, const std::string& bytes) {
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

    std::string::size_type slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = FolderOf(target) + "/." + name + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) return false;
    bool written =
        ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
    written = file.Close() && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace files
