#include "platform/ProgramFolders.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

// The build sets the install layout: the data and helper folders relative to the programs'
// folder (DUOVUE_*_FROM_PROGRAM) and to the module's (DUOVUE_*_FROM_MODULE), and the folders
// it was configured to install into (DUOVUE_DATA_DIR, DUOVUE_HELPER_DIR).

namespace platform {

namespace {

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where this code sits, and whether it was loaded as a module: the main program's link map
// has no name.
struct CodeFile {
    std::string folder;
    bool module = false;
};

CodeFile LocateCode() {
    Dl_info info{};
    void* extra = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&LocateCode), &info, &extra, RTLD_DL_LINKMAP) != 0 &&
        extra != nullptr) {
        const char* name = static_cast<const link_map*>(extra)->l_name;
        if (name != nullptr && name[0] != '\0') {
            char resolved[PATH_MAX];
            if (name[0] == '/') return {FolderOf(name), true};
            if (realpath(name, resolved) != nullptr) return {FolderOf(resolved), true};
            return {"", true};
        }
    }
    return {ExecutableFolder(), false};
}

// The install's folder beside the code, by the relative way there from the programs' folder or
// from the module's; the configured folder when there is no such folder.
std::string InstalledFolder(const char* fromProgram, const char* fromModule,
                            const char* configured) {
    const CodeFile code = LocateCode();
    if (!code.folder.empty()) {
        const std::string way = code.module ? fromModule : fromProgram;
        const std::string beside = way.empty() ? code.folder : code.folder + way + "/";
        if (IsFolder(beside)) return beside;
    }
    return std::string(configured) + "/";
}

}  // namespace

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "";
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            return FolderOf(path);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string InstalledDataFolder() {
    return InstalledFolder(DUOVUE_DATA_FROM_PROGRAM, DUOVUE_DATA_FROM_MODULE, DUOVUE_DATA_DIR);
}

std::string InstalledHelperFolder() {
    return InstalledFolder(DUOVUE_HELPER_FROM_PROGRAM, DUOVUE_HELPER_FROM_MODULE,
                           DUOVUE_HELPER_DIR);
}

std::string DataFile(const std::string& folder, const char* name) {
    const std::string beside = folder + name;
    if (!folder.empty() && access(beside.c_str(), F_OK) == 0) return beside;
    return InstalledDataFolder() + name;
}

}  // namespace platform
