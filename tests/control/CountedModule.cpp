// A module for the register tool that registers one class of its own per run, numbered by
// DUVU_TEST_CLASS, so that runs at the same time each leave an entry of their own to count.
#include <cstdlib>
#include <string>

#include "control/runtime/Registry.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    const char* number = std::getenv("DUVU_TEST_CLASS");
    if (!number) return E_INVALIDARG;
    const unsigned n = static_cast<unsigned>(std::strtoul(number, nullptr, 10));
    const DuvuGuid clsid = {0x5A17C0DE, 0x1, 0x2, {0, 0, 0, 0, 0, 0, 0, 0}};
    DuvuGuid mine = clsid;
    mine.data2 = static_cast<std::uint16_t>(n);
    const std::string progId = "Test.Counted." + std::to_string(n);
    const duvu::ClassRegistration entry = {
        mine,  progId.c_str(), "Counted", "/opt/counted.so", "Apartment", 0, "1.0",
        clsid, false,          false};
    return duvu::RegisterClassEntries(entry);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    return S_OK;
}
