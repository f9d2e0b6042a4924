// Creating an object the way a host does: the class named by ProgID or GUID in the per-user
// registry, its module loaded from the registered absolute path only, its factory asked.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "control/runtime/Registry.h"
#include "platform/TrustedCode.h"

extern "C" HRESULT DuvuCLSIDFromProgID(const char* progId, DuvuGuid* clsid) {
    if (!progId || !clsid) return E_POINTER;
    // The braced GUID stands for itself, as hosts may give either.
    if (DuvuGuidFromString(progId, clsid)) return S_OK;
    duvu::Registry registry = duvu::Registry::Load();
    const std::string* text = registry.Get(std::string(progId) + "\\CLSID");
    if (!text || !DuvuGuidFromString(text->c_str(), clsid)) return CO_E_CLASSSTRING;
    return S_OK;
}

extern "C" HRESULT DuvuCreateInstance(const DuvuGuid* clsid, const DuvuGuid* iid, void** object) {
    if (!clsid || !iid || !object) return E_POINTER;
    *object = nullptr;
    std::string path = duvu::ModulePathOfClass(duvu::Registry::Load(), *clsid);
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return REGDB_E_CLASSNOTREG;
    // The registry names the module, but anyone who could write it or its folder would run
    // their code in the host: such a module is refused before it is opened.
    std::string trusted;
    if (std::string why = platform::WhyNotTrustedCode(path, &trusted); !why.empty()) {
        std::fprintf(stderr, "duvu: %s is not loaded: %s\n", path.c_str(), why.c_str());
        return E_FAIL;
    }
    // The module stays loaded: objects it made may outlive any count a host could keep.
    void* module = ::dlopen(trusted.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return E_FAIL;
    auto getClassObject =
        reinterpret_cast<DuvuGetClassObjectFn>(::dlsym(module, "DllGetClassObject"));
    if (!getClassObject) return E_FAIL;
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    if (!factory) return E_FAIL;
    hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return hr;
}
