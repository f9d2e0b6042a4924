/*
 * Keeps object classes and type libraries as lines of text in one per-user file and finds a
 * class's module in it. The register and unregister functions at the end pass an edit to
 * Registry::Update, which takes the lock, clears leftover temporary files, parses the current text
 * into a map, runs the edit and saves. Readers go through Load, which takes no lock and relies on
 * the save replacing the file by rename. Set applies the same limits to parsed lines and to new
 * entries, so what is saved can be split into the same entries again.
 */
#include "control/runtime/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace duvu {

namespace {

// The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 names, pass; as signed
// values they would be negative and count as control characters. Refusing line breaks here is what
// keeps one entry on one line.
bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string GuidText(const DuvuGuid& guid) {
    char text[DUVU_GUID_TEXT];
    DuvuGuidToString(&guid, text);
    return text;
}

// Used both when a path is registered and when it is looked up. The bound of half a line, 2048
// bytes, leaves the other half for the key, so that a path accepted here still fits in Set's limit
// with the keys built below.
bool IsLoadablePath(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.size() < Registry::kMaxLine / 2 &&
           Printable(path);
}

// A single write may take only part of the text, so the loop goes on from what was accepted, and a
// call interrupted by a signal is simply repeated.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string Registry::FilePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // A relative XDG_DATA_HOME is treated as unset and HOME is tried instead, so the registry
    // never depends on the current directory of the host.
    if (data && data[0] == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return "";
        folder = std::string(home) + "/.local/share";
    }
    return folder + "/duvu/registry";
}

Registry Registry::Parse(const std::string& text) {
    Registry registry;
    std::size_t start = 0;
    while (start < text.size() && registry.entries_.size() < kMaxEntries) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lines ending in CR LF are accepted; without this the CR would make Set refuse the value
        // as unprintable.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line.size() > kMaxLine) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        // Only the first '=' separates, so "a=b=c" gives key "a" and value "b=c". The result of
        // Set is ignored because a refused line is just dropped; a repeated key keeps its last
        // value.
        registry.Set(line.substr(0, equals), line.substr(equals + 1));
    }
    return registry;
}

// Entries come out in the map's order, and the heading starts with '#', so Parse skips it. Other
// comments a user put in the file do not survive a save.
std::string Registry::Text() const {
    std::string text = "# Object classes registered for this user\n";
    for (const auto& [key, value] : entries_) text += key + "=" + value + "\n";
    return text;
}

namespace {

// Missing lets Update start from an empty registry, while Failed must stop it: saving after a
// failed read would replace entries that were never seen.
enum class ReadOutcome { Read, Missing, Failed };

// Opened without waiting and read only when it is a regular file: a pipe nobody writes to
// would hold the host for ever, and a device would read without end. Anything but a regular
// file reads as nothing, as a missing one does.
ReadOutcome ReadRegistryText(const std::string& path, std::string& text, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        why = std::strerror(errno);
        return ReadOutcome::Failed;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadOutcome::Missing;
    }
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            break;
        }
        // Checked before appending, so the text never grows past the limit: a file of exactly
        // 1048576 bytes is read, one byte more is a failure.
        if (text.size() + static_cast<std::size_t>(n) > Registry::kMaxFileBytes) {
            why = "larger than the registry may be";
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return why.empty() ? ReadOutcome::Read : ReadOutcome::Failed;
}

// The temporary files of a save are "registry.PID.XXXXXX"; older ones were "registry.XXXXXX".
constexpr const char* kTempPrefix = "registry.";
constexpr int kStaleSeconds = 60;

// "registry.4711.a1B2c3" gives pid 4711, and "registry.a1B2c3" matches with pid 0, meaning the
// writer is unknown. "registry.lock" does not match, since "lock" has four characters and not six;
// the lock file must never be removed as a leftover.
bool IsTempName(const std::string& name, long& pid) {
    pid = 0;
    if (name.rfind(kTempPrefix, 0) != 0) return false;
    std::string rest = name.substr(std::strlen(kTempPrefix));
    std::size_t dot = rest.find('.');
    if (dot != std::string::npos) {
        if (dot == 0 || dot > 10) return false;
        for (std::size_t i = 0; i < dot; ++i)
            if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
        pid = std::atol(rest.substr(0, dot).c_str());
        rest = rest.substr(dot + 1);
    }
    if (rest.size() != 6) return false;
    for (unsigned char c : rest)
        if (!std::isalnum(c)) return false;
    return true;
}

// Called under the lock, where no writer that takes the lock can have a temporary file of its
// own: what is there was left by a save that was killed. A file of a writer that may still be
// running (one from before the lock, or a process that took over a dead writer's number) is
// left for a minute.
void RemoveStaleTemps(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        if (!IsTempName(entry->d_name, pid)) continue;
        struct stat info;
        // Links are not followed, so a symbolic link with a matching name is seen as a link and
        // left alone.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        // Our own number counts as gone because this save has not yet made its temporary file. For
        // other numbers, signal 0 only tests for existence, and only ESRCH proves that the process
        // is gone; EPERM means it is running under another user.
        const bool writerGone =
            pid > 0 &&
            (pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH));
        if (writerGone || now - info.st_mtime > kStaleSeconds) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Closes the lock's descriptor, and with it the lock, on every way out.
struct LockFile {
    int fd = -1;
    ~LockFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// Every failure gives an empty registry, so a caller cannot tell an unreadable file from an empty
// one. An edit must therefore go through Update and not start from this result.
Registry Registry::Load() {
    std::string path = FilePath();
    if (path.empty()) return {};
    std::string text, why;
    return ReadRegistryText(path, text, why) == ReadOutcome::Read ? Parse(text) : Registry{};
}

HRESULT Registry::Update(const std::function<HRESULT(Registry&)>& change) {
    const std::string path = FilePath();
    if (path.empty()) {
        std::fprintf(stderr, "duvu: no folder for the registry: HOME is not set\n");
        return E_FAIL;
    }
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "duvu: cannot change the registry %s: %s\n", path.c_str(),
                     why.c_str());
        return E_FAIL;
    };
    std::error_code error;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::filesystem::create_directories(folder, error);
    if (error) return fail(error.message());
    LockFile lock;
    const std::string lockPath = path + ".lock";
    // The lock file is created once and left in place. Were it deleted after use, one process
    // could hold the lock on the deleted file while another locked a new one of the same name.
    lock.fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.fd < 0) return fail(lockPath + ": " + std::strerror(errno));
    int locked;
    // flock waits until the other holder is done; a signal may end the wait early, which is no
    // failure, so it is tried again.
    while ((locked = ::flock(lock.fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return fail(lockPath + ": " + std::strerror(errno));

    // This must come after the lock is held and before Save makes a new temporary file.
    RemoveStaleTemps(folder);
    std::string text, why;
    Registry registry;
    switch (ReadRegistryText(path, text, why)) {
        case ReadOutcome::Failed:
            return fail(why);
        case ReadOutcome::Read:
            registry = Parse(text);
            break;
        case ReadOutcome::Missing:
            break;
    }
    HRESULT hr = change(registry);
    // Compared with S_OK and not tested with FAILED, so another success code such as S_FALSE also
    // ends here without a save.
    if (hr != S_OK) return hr;
    if (!registry.Save(path, why)) return fail(why);
    return S_OK;
}

bool Registry::Save(const std::string& path, std::string& why) const {
    // The temporary file lies in the registry's own folder because rename replaces a file in one
    // step only within one file system. mkstemp fills in the six X characters in place, so temp
    // then holds the real name.
    std::string temp = path + "." + std::to_string(::getpid()) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The data is forced to disk before the rename; otherwise a crash could leave the registry's
    // name on a file whose contents were never written.
    bool ok = WriteAll(fd, Text()) && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    // Some file systems report a write error only at close, so it counts as a failed save, but it
    // must not hide an earlier reason.
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The pointer leads into the map: it is valid only while the registry lives and the entry is not
// removed, and a Set of the same key changes the string it points to.
const std::string* Registry::Get(const std::string& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

bool Registry::Set(const std::string& key, const std::string& value) {
    if (key.empty() || key.find('=') != std::string::npos || !Printable(key) || !Printable(value) ||
        key.size() + value.size() + 1 > kMaxLine)
        return false;
    // A full registry still lets an existing key be changed; only a new key is refused.
    if (entries_.size() >= kMaxEntries && entries_.find(key) == entries_.end()) return false;
    entries_[key] = value;
    return true;
}

// The trailing backslash makes this a test of whole path parts: "TypeLib\X1" is not below
// "TypeLib\X". The key itself does not count.
bool Registry::HasKeysBelow(const std::string& key) const {
    const std::string below = key + "\\";
    for (const auto& entry : entries_)
        if (strncasecmp(entry.first.c_str(), below.c_str(), below.size()) == 0) return true;
    return false;
}

void Registry::RemoveTree(const std::string& key) {
    const std::string below = key + "\\";
    for (auto it = entries_.begin(); it != entries_.end();) {
        bool under = strcasecmp(it->first.c_str(), key.c_str()) == 0 ||
                     (it->first.size() > below.size() &&
                      strncasecmp(it->first.c_str(), below.c_str(), below.size()) == 0);
        // erase gives the iterator after the removed entry; advancing the erased one would be
        // invalid.
        it = under ? entries_.erase(it) : std::next(it);
    }
}

HRESULT RegisterClassEntries(const ClassRegistration& c) {
    if (!c.progId || !c.typeName || !c.modulePath || !c.threadingModel || !c.version)
        return E_POINTER;
    if (!IsLoadablePath(c.modulePath)) return E_INVALIDARG;
    return Registry::Update([&](Registry& registry) {
        const std::string key = "CLSID\\" + GuidText(c.clsid);
        // The class's old entries go first, so that an Insertable or Control key from an earlier
        // registration does not stay when the flag is now off.
        registry.RemoveTree(key);
        char misc[16];
        std::snprintf(misc, sizeof misc, "%u", c.miscStatus);
        // The chain stops at the first refused entry. The edit then returns E_INVALIDARG, Update
        // does not save, and the removals made in memory are lost with it, so the old registration
        // stays in the file.
        bool ok =
            registry.Set(key, c.typeName) && registry.Set(key + "\\InprocServer32", c.modulePath) &&
            registry.Set(key + "\\InprocServer32\\ThreadingModel", c.threadingModel) &&
            registry.Set(key + "\\ProgID", c.progId) && registry.Set(key + "\\MiscStatus", misc) &&
            registry.Set(key + "\\Version", c.version) &&
            registry.Set(key + "\\TypeLib", GuidText(c.typeLib)) &&
            (!c.insertable || registry.Set(key + "\\Insertable", "")) &&
            (!c.control || registry.Set(key + "\\Control", ""));
        registry.RemoveTree(c.progId);
        ok = ok && registry.Set(c.progId, c.typeName) &&
             registry.Set(std::string(c.progId) + "\\CLSID", GuidText(c.clsid));
        return ok ? S_OK : E_INVALIDARG;
    });
}

HRESULT UnregisterClassEntries(const DuvuGuid& clsid, const char* progId) {
    if (!progId) return E_POINTER;
    return Registry::Update([&](Registry& registry) {
        registry.RemoveTree("CLSID\\" + GuidText(clsid));
        registry.RemoveTree(progId);
        return S_OK;
    });
}

HRESULT RegisterTypeLibEntries(const DuvuLibDesc& lib, const char* modulePath) {
    if (!modulePath) return E_POINTER;
    if (!IsLoadablePath(modulePath)) return E_INVALIDARG;
    return Registry::Update([&](Registry& registry) {
        char version[32];
        std::snprintf(version, sizeof version, "%u.%u", lib.majorVersion, lib.minorVersion);
        // Each version has a subtree of its own, and only that one is replaced. Version 1.0 with
        // lcid 1033 puts the module under "...\1.0\409\linux", as the locale is written in
        // hexadecimal.
        const std::string key = "TypeLib\\" + GuidText(lib.guid) + "\\" + version;
        char locale[16];
        std::snprintf(locale, sizeof locale, "%x", lib.lcid);
        registry.RemoveTree(key);
        std::string folder = std::filesystem::path(modulePath).parent_path().string();
        bool ok = registry.Set(key, lib.name) &&
                  registry.Set(key + "\\" + locale + "\\linux", modulePath) &&
                  registry.Set(key + "\\HELPDIR", folder);
        return ok ? S_OK : E_INVALIDARG;
    });
}

HRESULT UnregisterTypeLibEntries(const DuvuGuid& lib, int major, int minor) {
    return Registry::Update([&](Registry& registry) {
        char version[32];
        std::snprintf(version, sizeof version, "%d.%d", major, minor);
        const std::string key = "TypeLib\\" + GuidText(lib);
        registry.RemoveTree(key + "\\" + version);
        // The library's own key goes with its last version.
        if (!registry.HasKeysBelow(key)) registry.RemoveTree(key);
        return S_OK;
    });
}

std::string ModulePathOfClass(const Registry& registry, const DuvuGuid& clsid) {
    const std::string* path = registry.Get("CLSID\\" + GuidText(clsid) + "\\InprocServer32");
    // The path is checked again on reading because the file may have been edited since it was
    // registered.
    if (!path || !IsLoadablePath(*path)) return "";
    return *path;
}

}  // namespace duvu
