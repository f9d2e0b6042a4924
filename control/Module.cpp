// The exports of the control module, with C linkage: the class factory, whether the module may
// be unloaded, and self-registration into the per-user registry.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <new>
#include <string>

#include "control/ControlObject.h"
#include "control/InPlaceWindow.h"
#include "control/TypeLibrary.h"
#include "control/runtime/ClassFactory.h"
#include "control/runtime/Registry.h"
#include "control/runtime/TypeInfo.h"
#include "frontend/Satellite.h"

#define DUVU_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::uint32_t kMiscStatus = 0x20191;

// The module's own file, found from an address inside it.
std::string ModulePath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || !info.dli_fname) return "";
    char* resolved = ::realpath(info.dli_fname, nullptr);
    if (!resolved) return "";
    std::string path = resolved;
    std::free(resolved);
    return path;
}

// Objects of this module can be put in place in a host's window.
const bool gWindowInstalled = (InstallControlWindow(), true);

// The satellite resources beside the module, taken once, before the first control: menus,
// strings and dialogs come from it, the keys stay the module's own. A missing one is no
// fault; one that is there and refused is worth a line. Hosts may ask for class objects from
// several threads at once, so the load happens exactly once under a once-flag.
void LoadSatelliteOnce() {
    const std::string path = ModulePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return;
    const std::string satellite = path.substr(0, slash + 1) + "localize.so";
    if (::access(satellite.c_str(), F_OK) != 0) return;
    std::string why;
    if (auto module = commands::SatelliteModule::Load(satellite, &why))
        commands::CurrentResources::Switch(std::move(module));
    else
        std::fprintf(stderr, "DuvuCtrl: %s is not used: %s\n", satellite.c_str(), why.c_str());
}

void LoadSatellite() {
    static std::once_flag once;
    std::call_once(once, LoadSatelliteOnce);
}

}  // namespace

DUVU_EXPORT HRESULT DllGetClassObject(const DuvuGuid* clsid, const DuvuGuid* iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!DuvuGuidEqual(clsid, &kClassId)) return CLASS_E_CLASSNOTAVAILABLE;
    LoadSatellite();
    auto* factory = new (std::nothrow) duvu::ClassFactory(&CreateDuovueObject);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

DUVU_EXPORT HRESULT DllCanUnloadNow() {
    return duvu::ModuleInUse() ? S_FALSE : S_OK;
}

DUVU_EXPORT HRESULT DllRegisterServer() {
    const std::string path = ModulePath();
    if (path.empty() || FAILED(duvu::RegisterTypeLibEntries(DuovueTypeLibrary(), path.c_str())))
        return SELFREG_E_TYPELIB;
    const duvu::ClassRegistration entry = {kClassId,    kProgId,     kTypeName, path.c_str(),
                                           "Apartment", kMiscStatus, "1.0",     kTypeLibGuid,
                                           true,        true};
    if (FAILED(duvu::RegisterClassEntries(entry))) return SELFREG_E_CLASS;
    return S_OK;
}

DUVU_EXPORT HRESULT DllUnregisterServer() {
    if (FAILED(duvu::UnregisterTypeLibEntries(kTypeLibGuid, 1, 0))) return SELFREG_E_TYPELIB;
    if (FAILED(duvu::UnregisterClassEntries(kClassId, kProgId))) return SELFREG_E_CLASS;
    return S_OK;
}

DUVU_EXPORT HRESULT DllGetTypeLib(ITypeLib** lib) {
    return duvu::CreateTypeLib(&DuovueTypeLibrary(), lib);
}
