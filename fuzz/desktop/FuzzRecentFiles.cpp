// Reads any bytes as the recent-file list, then adds to it and writes it back.
#include <cstdint>
#include <string>

#include "desktop/RecentFiles.h"
#include "fuzz/files/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzfiles::WriteInput("recent-files", data, size);
    RecentFiles recent(path);
    recent.Load();
    if (recent.Entries().size() > RecentFiles::kMaxEntries) __builtin_trap();
    recent.Add(std::string(reinterpret_cast<const char*>(data), size > 64 ? 64 : size));
    recent.Save();
    RecentFiles again(path);
    again.Load();
    if (again.Entries().size() > RecentFiles::kMaxEntries) __builtin_trap();
    return 0;
}
