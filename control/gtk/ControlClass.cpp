#include "control/gtk/ControlClass.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdio>
#include <iterator>

#include "platform/TrustedCode.h"

namespace duovuegtk {

namespace {

constexpr const char* kProgId = "DUOVUE.DuovueCtrl.1";
constexpr const char* kModuleFile = "DuvuCtrl.so";

// Where the module is looked for, in order: relative to the widget library's own folder (an
// install keeps the module in its folder below the library folder; a build tree keeps both
// side by side), then the folder this library was built to install it in.
constexpr const char* kBesideOwnFolder[] = {DUOVUE_GTK_MODULE_SUBDIR "/", ""};

struct Found {
    ControlClass info;
    IClassFactory* factory = nullptr;  // the module's; null when the registry makes controls
    DuvuGuid clsid{};
    ITypeLib* lib = nullptr;
};

std::string OwnFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

const DuvuTypeDesc* FindIn(const DuvuLibDesc& lib, const char* name) {
    for (unsigned i = 0; i < lib.typeCount; ++i)
        if (strcasecmp(lib.types[i].name, name) == 0) return &lib.types[i];
    return nullptr;
}

// The creatable control class of the library, and its default and source interfaces.
const DuvuTypeDesc* ControlCoclass(const DuvuLibDesc& lib) {
    for (unsigned i = 0; i < lib.typeCount; ++i) {
        const DuvuTypeDesc& type = lib.types[i];
        if (type.kind == DUVU_TKIND_COCLASS && (type.flags & DUVU_TYPEFLAG_CANCREATE)) return &type;
    }
    return nullptr;
}

bool TakeLibrary(Found& found, ITypeLib* lib) {
    const DuvuLibDesc* desc = nullptr;
    if (!lib || FAILED(lib->GetLibDesc(&desc)) || !desc) return false;
    const DuvuTypeDesc* coclass = ControlCoclass(*desc);
    if (!coclass) return false;
    for (unsigned i = 0; i < coclass->memberCount; ++i) {
        const DuvuMemberDesc& face = coclass->members[i];
        if (face.kind != DUVU_MEMBER_INTERFACE) continue;
        const DuvuTypeDesc* type = FindIn(*desc, face.name);
        if (face.flags & DUVU_IMPLFLAG_SOURCE)
            found.info.events = type;
        else if (face.flags & DUVU_IMPLFLAG_DEFAULT)
            found.info.dispatch = type;
    }
    if (!found.info.dispatch) return false;
    found.info.library = desc;
    found.clsid = coclass->guid;
    found.lib = lib;
    return true;
}

// The module at `path`, loaded and asked for its type library and class factory.
bool LoadModule(Found& found, const std::string& path) {
    std::string trusted;
    if (std::string why = platform::WhyNotTrustedCode(path, &trusted); !why.empty()) {
        found.info.why += why + "; ";  // it names the file
        return false;
    }
    // Kept loaded: the type library's descriptions and every control live in it.
    void* module = ::dlopen(trusted.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        found.info.why += std::string(::dlerror()) + "; ";
        return false;
    }
    auto getTypeLib = reinterpret_cast<DuvuGetTypeLibFn>(::dlsym(module, "DllGetTypeLib"));
    auto getClassObject =
        reinterpret_cast<DuvuGetClassObjectFn>(::dlsym(module, "DllGetClassObject"));
    ITypeLib* lib = nullptr;
    if (!getTypeLib || !getClassObject || FAILED(getTypeLib(&lib)) || !TakeLibrary(found, lib)) {
        if (lib) lib->Release();
        found.info.why += path + ": not the control's module; ";
        return false;
    }
    if (FAILED(getClassObject(&found.clsid, &IID_IClassFactory,
                              reinterpret_cast<void**>(&found.factory))) ||
        !found.factory) {
        found.info.why += path + ": its class factory refused; ";
        return false;
    }
    found.info.where = trusted;
    return true;
}

// The registry's class: one control made and asked for the library its type belongs to.
bool FromRegistry(Found& found) {
    DuvuGuid clsid{};
    IDispatch* control = nullptr;
    HRESULT hr = DuvuCLSIDFromProgID(kProgId, &clsid);
    if (SUCCEEDED(hr)) hr = DuvuCreateInstance(&clsid, &IID_IDispatch, (void**)&control);
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(hr)) hr = control->GetTypeInfo(0, 0, &info);
    ITypeLib* lib = nullptr;
    unsigned index = 0;
    if (SUCCEEDED(hr)) hr = info->GetContainingTypeLib(&lib, &index);
    if (info) info->Release();
    if (control) control->Release();
    if (FAILED(hr) || !TakeLibrary(found, lib)) {
        if (lib) lib->Release();
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        found.info.why += std::string("the registry's ") + kProgId + ": error " + code;
        return false;
    }
    found.clsid = clsid;
    found.info.where = "the registry";
    return true;
}

Found Find() {
    Found found;
    const std::string own = OwnFolder();
    if (!own.empty())
        for (const char* folder : kBesideOwnFolder)
            if (LoadModule(found, own + folder + kModuleFile)) return found;
    if (LoadModule(found, std::string(DUOVUE_GTK_MODULEDIR "/") + kModuleFile)) return found;
    FromRegistry(found);
    return found;
}

Found& TheFound() {
    static Found found = Find();
    return found;
}

}  // namespace

const ControlClass& TheControlClass() {
    return TheFound().info;
}

HRESULT CreateControl(IDispatch** control) {
    *control = nullptr;
    Found& found = TheFound();
    if (!found.info.library) return REGDB_E_CLASSNOTREG;
    HRESULT hr = found.factory ? found.factory->CreateInstance(nullptr, &IID_IDispatch,
                                                               reinterpret_cast<void**>(control))
                               : DuvuCreateInstance(&found.clsid, &IID_IDispatch,
                                                    reinterpret_cast<void**>(control));
    if (FAILED(hr)) return hr;
    IPersistPropertyBag* persist = nullptr;
    if (SUCCEEDED((*control)->QueryInterface(&IID_IPersistPropertyBag,
                                             reinterpret_cast<void**>(&persist)))) {
        persist->InitNew();
        persist->Release();
    }
    return S_OK;
}

const DuvuTypeDesc* FindType(const char* name) {
    const DuvuLibDesc* lib = TheControlClass().library;
    return lib ? FindIn(*lib, name) : nullptr;
}

}  // namespace duovuegtk
