// The exports of the control module, with C linkage: the class factory, whether the module may
// be unloaded, and self-registration into the per-user registry.
#include <dlfcn.h>

#include <new>
#include <string>

#include "control/ControlObject.h"
#include "control/InPlaceWindow.h"
#include "control/TypeLibrary.h"
#include "control/runtime/ClassFactory.h"
#include "control/runtime/Registry.h"
#include "control/runtime/TypeInfo.h"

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

}  // namespace

DUVU_EXPORT HRESULT DllGetClassObject(const DuvuGuid* clsid, const DuvuGuid* iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!DuvuGuidEqual(clsid, &kClassId)) return CLASS_E_CLASSNOTAVAILABLE;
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
