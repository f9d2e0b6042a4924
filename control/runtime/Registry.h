// The per-user registry of object classes: a text file in the XDG data folder
// ($XDG_DATA_HOME/duvu/registry, else ~/.local/share/duvu/registry), one "key=value" line per
// entry, keys as backslash-separated paths compared without regard to case. Modules write
// their classes into it when registered; hosts find a class's module by ProgID or GUID.
//
// The file belongs to the user and may be damaged or hostile, so it is read with limits and
// lines that do not parse are dropped; it is written whole to a temporary file and renamed
// over the old one, so a reader never sees half a file. Every change is a load, an edit and a
// save under an exclusive lock on "registry.lock" beside it, so that two programs registering
// at once never lose one's entries; the lock is a file of its own because the registry itself
// is replaced at every save.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "control/runtime/Duvu.h"

namespace duvu {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class Registry {
  public:
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    static constexpr std::size_t kMaxLine = 4096;
    static constexpr std::size_t kMaxEntries = 4096;

    // "" when neither XDG_DATA_HOME nor HOME gives an absolute folder.
    static std::string FilePath();

    // Reads the entries of a file's text; what does not parse is dropped.
    static Registry Parse(const std::string& text);
    std::string Text() const;

    // A missing, unreadable or oversized file, or anything but a regular file (a pipe, a
    // device), reads as an empty registry.
    static Registry Load();
    // Loads the file, lets `change` edit it and saves it, all under the lock. The change gives
    // S_OK to have the file saved; any other code leaves the file as it was and is returned.
    // E_FAIL, with a line on standard error, when the folder, the lock or the file cannot be
    // had, read or written: a file that is there but cannot be read is never written over.
    static HRESULT Update(const std::function<HRESULT(Registry&)>& change);

    const std::string* Get(const std::string& key) const;
    // False for a key or value the file cannot hold (line breaks, '=' in a key, too long).
    bool Set(const std::string& key, const std::string& value);
    // Removes the key and every key below it.
    void RemoveTree(const std::string& key);
    bool HasKeysBelow(const std::string& key) const;
    std::size_t Size() const { return entries_.size(); }

  private:
    // Written whole beside the file and renamed over it; the lock must be held.
    bool Save(const std::string& path, std::string& why) const;
    std::map<std::string, std::string, CaseInsensitiveLess> entries_;
};

struct ClassRegistration {
    DuvuGuid clsid;
    const char* progId;
    const char* typeName;
    const char* modulePath;  // absolute
    const char* threadingModel;
    std::uint32_t miscStatus;
    const char* version;
    DuvuGuid typeLib;
    bool insertable, control;
};

// Each changes the file only when it can write all of it; E_FAIL when the file cannot be
// written, E_INVALIDARG for a path the registry must not hold.
HRESULT RegisterClassEntries(const ClassRegistration& entry);
HRESULT UnregisterClassEntries(const DuvuGuid& clsid, const char* progId);
HRESULT RegisterTypeLibEntries(const DuvuLibDesc& lib, const char* modulePath);
HRESULT UnregisterTypeLibEntries(const DuvuGuid& lib, int major, int minor);

// The module registered for a class, "" when none is registered or the entry is not a path
// that may be loaded.
std::string ModulePathOfClass(const Registry& registry, const DuvuGuid& clsid);

}  // namespace duvu
