// duvureg: registers a control module for this user, unregisters it, or prints its type
// library, as the platform's register-server tool does for its modules.
//   duvureg path/DuvuCtrl.so          register
//   duvureg -u path/DuvuCtrl.so       unregister
//   duvureg --typelib path/DuvuCtrl.so   print the type library
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/runtime/TypeLibText.h"
#include "platform/TrustedCode.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: duvureg [-u | --typelib] module\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: duvureg [-u | --typelib] module\n"
            "  duvureg module            register the control module for this user\n"
            "  duvureg -u module         unregister it\n"
            "  duvureg --typelib module  print its type library\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("duvureg %s\n", DUOVUE_VERSION);
        return 0;
    }
    if (argc < 2 || argc > 3) return Usage();
    const char* mode = argc == 3 ? argv[1] : "";
    const char* module = argv[argc - 1];
    if (argc == 3 && std::strcmp(mode, "-u") != 0 && std::strcmp(mode, "--typelib") != 0)
        return Usage();

    // The module is loaded by its full path, never searched for.
    char* path = ::realpath(module, nullptr);
    if (!path) {
        std::fprintf(stderr, "duvureg: %s: no such module\n", module);
        return 1;
    }
    // Loading it runs its code, and registering it has every host run it later: a module that
    // someone other than the user or root could have written or put there is refused first.
    if (std::string why = platform::WhyNotTrustedCode(path); !why.empty()) {
        std::fprintf(stderr, "duvureg: %s is not loaded: %s\n", path, why.c_str());
        std::free(path);
        return 1;
    }
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "duvureg: %s: %s\n", path, ::dlerror());
        std::free(path);
        return 1;
    }
    int status = 0;
    if (std::strcmp(mode, "--typelib") == 0) {
        auto get = reinterpret_cast<DuvuGetTypeLibFn>(::dlsym(handle, "DllGetTypeLib"));
        ITypeLib* lib = nullptr;
        const DuvuLibDesc* desc = nullptr;
        if (!get || FAILED(get(&lib)) || !lib || FAILED(lib->GetLibDesc(&desc)) || !desc) {
            std::fprintf(stderr, "duvureg: %s has no type library\n", path);
            status = 1;
        } else {
            std::fputs(duvu::TypeLibText(*desc).c_str(), stdout);
        }
        if (lib) lib->Release();
    } else {
        const char* entry = *mode ? "DllUnregisterServer" : "DllRegisterServer";
        auto call = reinterpret_cast<DuvuRegisterServerFn>(::dlsym(handle, entry));
        if (!call) {
            std::fprintf(stderr, "duvureg: %s has no %s\n", path, entry);
            status = 1;
        } else if (HRESULT hr = call(); FAILED(hr)) {
            std::fprintf(stderr, "duvureg: %s in %s failed: 0x%08X\n", entry, path,
                         static_cast<unsigned>(hr));
            status = 1;
        } else {
            std::printf("duvureg: %s in %s succeeded\n", entry, path);
        }
    }
    std::free(path);
    // The module stays loaded until the process ends: its objects' code must outlive them.
    return status;
}
