// Reads any bytes as an options file, then writes what was read and reads that back.
#include <cstdint>

#include "engine/StereoEngine.h"
#include "files/AppOptions.h"
#include "fuzz/files/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StereoEngine* engine = new StereoEngine();
    MainFrameFlags flags;
    std::string path = fuzzfiles::WriteInput("options.xml", data, size);
    std::string written = fuzzfiles::Folder() + "/written.xml";
    if (LoadOptions(*engine, flags, path.c_str()) == 1 &&
        SaveOptions(*engine, flags, written.c_str()) == 1)
        LoadOptions(*engine, flags, written.c_str());
    return 0;
}
