// Reads any bytes as the per-user registry file; what it keeps must write and read back alike.
#include <cstdint>
#include <string>

#include "control/runtime/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    duvu::Registry registry = duvu::Registry::Parse(text);
    const std::string written = registry.Text();
    if (duvu::Registry::Parse(written).Text() != written) __builtin_trap();
    const DuvuGuid clsid = {
        0x6B1D3F2D, 0x8C47, 0x4E2B, {0x9A, 0x61, 0x3D, 0x5E, 0x7F, 0x0C, 0x9B, 0x14}};
    const std::string path = duvu::ModulePathOfClass(registry, clsid);
    if (!path.empty() && path[0] != '/') __builtin_trap();
    DuvuGuid parsed;
    if (size <= 64) DuvuGuidFromString(text.c_str(), &parsed);
    return 0;
}
