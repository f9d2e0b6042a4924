// Reads any bytes as a setting file, then writes what was read and reads that back.
#include <cstdint>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "fuzz/files/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StereoEngine* engine = new StereoEngine();  // no GL: sources are only named
    std::string path = fuzzfiles::WriteInput("input.duv", data, size);
    const std::string& folder = fuzzfiles::Folder();
    if (ReadSettingFile(*engine, folder.c_str(), path.c_str()) == 1 &&
        WriteSettingFile(*engine, folder.c_str(), "written.duv") == 1)
        ReadSettingFile(*engine, folder.c_str(), "written.duv");
    return 0;
}
