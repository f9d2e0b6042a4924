// Each fuzz input goes through a real file, as the readers only read files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzfiles {

// A private folder for this fuzzing process, made once.
inline const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "duovue-fuzz-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        return std::string(made ? made : ".");
    }();
    return folder;
}

inline std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
    std::string path = Folder() + "/" + name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

}  // namespace fuzzfiles
