/*
 * Keeps the per-user class registry as a text file of key=value lines, where backslashes in a key
 * form a tree. A change loads the whole file into a Registry, edits the entries in memory and
 * saves them by replacing the file, so nothing reaches the disk before Save. Set is the gate for
 * both parsed lines and new entries. The functions at the end write and remove the keys of classes
 * and type libraries, and ModulePathOfClass finds a class's module again.
 */
#include "control/runtime/Registry.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace duvu {

namespace {

// Refuses control characters, above all the line break, which would split one entry into two
// lines. The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 text, pass.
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

// Used both when a path is registered and when it is read back. Half a line at most leaves room
// for the key in front of it.
bool IsLoadablePath(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.size() < Registry::kMaxLine / 2 &&
           Printable(path);
}

// A single write may take only part of the text, so the loop goes on from where the last one
// stopped.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Of two keys that differ only in case neither is less, so a container ordered by this treats them
// as one.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// A relative XDG_DATA_HOME is ignored in favour of HOME. With no absolute folder the result is
// empty, on which Load gives an empty registry and Save fails.
std::string Registry::FilePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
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
        // For a last line without a line break this lands past the end of the text, which ends the
        // loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line.size() > kMaxLine) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        // Only the first equals sign splits, so "a=b=c" gives the key "a" the value "b=c". A line
        // that Set refuses is dropped and the rest still read; of two lines with the same key the
        // later wins.
        registry.Set(line.substr(0, equals), line.substr(equals + 1));
    }
    return registry;
}

std::string Registry::Text() const {
    std::string text = "# Object classes registered for this user\n";
    for (const auto& [key, value] : entries_) text += key + "=" + value + "\n";
    return text;
}

Registry Registry::Load() {
    std::string path = FilePath();
    if (path.empty()) return {};
    // Opened without waiting and read only when it is a regular file: a pipe nobody writes to
    // would hold the host for ever, and a device would read without end.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info;
    std::string text;
    // Checks the open descriptor rather than the path, so the file examined is the very one that
    // is read.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[8192];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        // The test of n comes first, so a failed read's -1 is never cast to a huge size.
        ok = n > 0 && text.size() + static_cast<std::size_t>(n) <= kMaxFileBytes;
        if (ok) text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // A read error or a file above kMaxFileBytes gives an empty registry, not the part read so
    // far.
    return ok ? Parse(text) : Registry{};
}

// Writes a temporary file in the same folder and renames it over the old one, so a reader finds
// either the old text or the new one, whole.
bool Registry::Save() const {
    std::string path = FilePath();
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    std::string temp = path + ".XXXXXX";
    // Fills in the X characters in place, so `temp` afterwards holds the real name that the rename
    // and the unlink need.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // The data is flushed before the rename, so that the new name does not come to stand for
    // contents not yet on disk.
    bool ok = WriteAll(fd, Text()) && ::fsync(fd) == 0;
    // The close stands first in the condition so that it runs even when writing has failed.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The pointer leads into the registry itself, so it must not outlive the registry or the entry.
// Null means no such key; an entry with an empty value is still found.
const std::string* Registry::Get(const std::string& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

// The limits keep an entry on one line that Parse accepts: the extra 1 counts the equals sign, and
// an equals sign in the key would move the split.
bool Registry::Set(const std::string& key, const std::string& value) {
    if (key.empty() || key.find('=') != std::string::npos || !Printable(key) || !Printable(value) ||
        key.size() + value.size() + 1 > kMaxLine)
        return false;
    // A full registry takes no new key but still lets an existing one change.
    if (entries_.size() >= kMaxEntries && entries_.find(key) == entries_.end()) return false;
    entries_[key] = value;
    return true;
}

// The added backslash keeps siblings out: for "A", the key "A\B" counts, but "AB" and "A" itself
// do not.
bool Registry::HasKeysBelow(const std::string& key) const {
    const std::string below = key + "\\";
    for (const auto& entry : entries_)
        if (strncasecmp(entry.first.c_str(), below.c_str(), below.size()) == 0) return true;
    return false;
}

// Removes the key and all below it, in any case of letters: "Foo" takes "Foo" and "foo\CLSID"
// along but leaves "Foobar".
void Registry::RemoveTree(const std::string& key) {
    const std::string below = key + "\\";
    for (auto it = entries_.begin(); it != entries_.end();) {
        bool under = strcasecmp(it->first.c_str(), key.c_str()) == 0 ||
                     (it->first.size() > below.size() &&
                      strncasecmp(it->first.c_str(), below.c_str(), below.size()) == 0);
        it = under ? entries_.erase(it) : std::next(it);
    }
}

HRESULT RegisterClassEntries(const ClassRegistration& c) {
    if (!c.progId || !c.typeName || !c.modulePath || !c.threadingModel || !c.version)
        return E_POINTER;
    if (!IsLoadablePath(c.modulePath)) return E_INVALIDARG;
    Registry registry = Registry::Load();
    const std::string key = "CLSID\\" + GuidText(c.clsid);
    // The old entries go first, so that an optional key such as Insertable does not survive from
    // an earlier registration.
    registry.RemoveTree(key);
    char misc[16];
    std::snprintf(misc, sizeof misc, "%u", c.miscStatus);
    // Stops at the first key refused. Where an optional flag is unset, its key is skipped and
    // counts as success.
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
    // Returns before Save, so a refused entry leaves the file as it was despite the removals
    // above.
    if (!ok) return E_INVALIDARG;
    return registry.Save() ? S_OK : E_FAIL;
}

// Entries that are not there are no error; the result depends only on the save.
HRESULT UnregisterClassEntries(const DuvuGuid& clsid, const char* progId) {
    if (!progId) return E_POINTER;
    Registry registry = Registry::Load();
    registry.RemoveTree("CLSID\\" + GuidText(clsid));
    registry.RemoveTree(progId);
    return registry.Save() ? S_OK : E_FAIL;
}

HRESULT RegisterTypeLibEntries(const DuvuLibDesc& lib, const char* modulePath) {
    if (!modulePath) return E_POINTER;
    if (!IsLoadablePath(modulePath)) return E_INVALIDARG;
    Registry registry = Registry::Load();
    char version[32];
    std::snprintf(version, sizeof version, "%u.%u", lib.majorVersion, lib.minorVersion);
    // The version is part of the key, so registering 1.0 replaces only the entries of 1.0 and
    // leaves other versions alone.
    const std::string key = "TypeLib\\" + GuidText(lib.guid) + "\\" + version;
    char locale[16];
    // The locale is written in hex without leading zeros: 1033 becomes "409".
    std::snprintf(locale, sizeof locale, "%x", lib.lcid);
    registry.RemoveTree(key);
    std::string folder = std::filesystem::path(modulePath).parent_path().string();
    bool ok = registry.Set(key, lib.name) &&
              registry.Set(key + "\\" + locale + "\\linux", modulePath) &&
              registry.Set(key + "\\HELPDIR", folder);
    if (!ok) return E_INVALIDARG;
    return registry.Save() ? S_OK : E_FAIL;
}

HRESULT UnregisterTypeLibEntries(const DuvuGuid& lib, int major, int minor) {
    Registry registry = Registry::Load();
    char version[32];
    // Must give the same text that RegisterTypeLibEntries wrote, such as "1.0", or the key is not
    // found.
    std::snprintf(version, sizeof version, "%d.%d", major, minor);
    const std::string key = "TypeLib\\" + GuidText(lib);
    registry.RemoveTree(key + "\\" + version);
    // The library's own key goes with its last version.
    if (!registry.HasKeysBelow(key)) registry.RemoveTree(key);
    return registry.Save() ? S_OK : E_FAIL;
}

// Gives an empty string for an unknown class and for a path that fails the check, which is
// repeated here because the file can be edited by other means.
std::string ModulePathOfClass(const Registry& registry, const DuvuGuid& clsid) {
    const std::string* path = registry.Get("CLSID\\" + GuidText(clsid) + "\\InprocServer32");
    if (!path || !IsLoadablePath(*path)) return "";
    return *path;
}

}  // namespace duvu
