// Reads any bytes as a host page and any line as a host step; a page written from what was
// read must read back to the same page.
#include <cstdint>
#include <string>

#include "control/host/Page.h"
#include "control/host/Steps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> complaints;
    const host::Page page = host::ParsePage(text, complaints);
    const std::string written = host::WritePage(page);
    std::vector<std::string> again;
    if (host::WritePage(host::ParsePage(written, again)) != written) __builtin_trap();
    if (!again.empty()) __builtin_trap();
    std::string why;
    if (size <= 4096) host::ParseStep(text, why);
    return 0;
}
