// The control module as hosts and the register tool meet it: loaded by path, registered into
// the per-user registry, created by ProgID, unregistered.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "control/TypeLibrary.h"
#include "control/runtime/Registry.h"
#include "tests/control/ControlTestSupport.h"

namespace {

using namespace controltest;

// Loads the control's shared library by path and calls its exported entry points by name, checking
// registration, creation, the class factory and the answer to whether the module may be unloaded.
// The fixture sets up a data home and a module handle for each test, and refuses to run the test
// if the library did not load. The registry entries a test writes are what lets the runtime, the
// register tool and the C host find the same library afterwards. Opening a library that is still
// loaded gives the same copy, so its object and lock counts carry over between tests in one
// process: a test has to give back what it took.
struct Module {
    void* handle = ::dlopen(DUVUCTRL_PATH, RTLD_NOW | RTLD_LOCAL);
    // The cast checks nothing, so the caller must name the function type that fits the export. A
    // name the library lacks gives a null pointer, which the wrappers below would call straight
    // away.
    template <class F>
    F Get(const char* name) {
        return reinterpret_cast<F>(::dlsym(handle, name));
    }
    HRESULT Register() { return Get<DuvuRegisterServerFn>("DllRegisterServer")(); }
    HRESULT Unregister() { return Get<DuvuRegisterServerFn>("DllUnregisterServer")(); }
    HRESULT CanUnloadNow() { return Get<DuvuCanUnloadNowFn>("DllCanUnloadNow")(); }
    DuvuGetClassObjectFn GetClassObject() { return Get<DuvuGetClassObjectFn>("DllGetClassObject"); }
};

class ModuleFile : public ::testing::Test {
  protected:
    // The library was opened when the members were built, so its result is judged here; a fatal
    // failure in SetUp keeps the test body from calling through a null handle.
    void SetUp() override { ASSERT_NE(module.handle, nullptr) << ::dlerror(); }
    // Declared before the module because members are built in this order: the data home is in
    // place by the time the library loads.
    ScopedDataHome home;
    Module module;
};

TEST_F(ModuleFile, RegisterCreateUnregisterCreateFails) {
    ASSERT_EQ(module.Register(), S_OK);
    const std::string text = ReadFile(duvu::Registry::FilePath());
    // With a null buffer realpath allocates its result, which is freed once copied. The registry
    // is expected to hold the resolved path, so a relative or linked DUVUCTRL_PATH still compares
    // equal.
    char* real = ::realpath(DUVUCTRL_PATH, nullptr);
    const std::string path = real;
    std::free(real);
    // The newline at the end of an entry is part of the search, so a value that merely starts with
    // the expected one, such as a longer path, does not pass.
    for (const std::string& entry : std::initializer_list<std::string>{
             "CLSID\\{6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}=Duovue Control\n",
             "CLSID\\{6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}\\InprocServer32=" + path + "\n",
             std::string("CLSID\\{6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}\\InprocServer32\\"
                         "ThreadingModel=Apartment\n"),
             std::string("CLSID\\{6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}\\MiscStatus=131473\n"),
             std::string(
                 "CLSID\\{6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}\\ProgID=DUOVUE.DuovueCtrl.1\n"),
             std::string("CLSID\\{6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}\\TypeLib="
                         "{6B1D3F2A-8C47-4E2B-9A61-3D5E7F0C9B14}\n"),
             std::string("DUOVUE.DuovueCtrl.1\\CLSID={6B1D3F2D-8C47-4E2B-9A61-3D5E7F0C9B14}\n"),
             std::string("TypeLib\\{6B1D3F2A-8C47-4E2B-9A61-3D5E7F0C9B14}\\1.0=DUOVUELib\n"),
         })
        EXPECT_NE(text.find(entry), std::string::npos) << entry;
    // Registering over an existing registration has to leave the file as it was, byte for byte: no
    // doubled keys and no change of order.
    ASSERT_EQ(module.Register(), S_OK);
    EXPECT_EQ(ReadFile(duvu::Registry::FilePath()), text);

    DuvuGuid clsid{};
    // From here the control is reached through the registry alone, not through the handle the
    // fixture opened.
    ASSERT_EQ(DuvuCLSIDFromProgID(kProgId, &clsid), S_OK);
    IDispatch* control = nullptr;
    ASSERT_EQ(DuvuCreateInstance(&clsid, &IID_IDispatch, reinterpret_cast<void**>(&control)), S_OK);
    Var left = GetByName(control, "LeftFile");
    EXPECT_STREQ(left.u.strVal, "none");
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    control->Release();
    // The Var still alive here holds a string, not an interface pointer, so releasing the control
    // is enough to free the module.
    EXPECT_EQ(module.CanUnloadNow(), S_OK);

    ASSERT_EQ(module.Unregister(), S_OK);
    // The second call finds nothing left to remove and must still succeed.
    ASSERT_EQ(module.Unregister(), S_OK);
    void* object = nullptr;
    // The class id is still the one looked up before unregistering, so this fails for want of a
    // registration and not for want of an id.
    EXPECT_EQ(DuvuCreateInstance(&clsid, &IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(DuvuCLSIDFromProgID(kProgId, &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(duvu::Registry::Load().Size(), 0u);
}

TEST_F(ModuleFile, TheFactoryAndTheUnloadRule) {
    IClassFactory* factory = nullptr;
    const DuvuGuid other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    void* out = nullptr;
    // Three refusals with three codes: a class the module does not have, no place for the result,
    // and a known class whose factory lacks the interface asked for.
    EXPECT_EQ(module.GetClassObject()(&other, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(module.GetClassObject()(&kClassId, &IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(module.GetClassObject()(&kClassId, &IID_IDispatch, &out), E_NOINTERFACE);
    ASSERT_EQ(
        module.GetClassObject()(&kClassId, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);  // the factory itself is an object
    // The lock belongs to the module, not to the factory that took it: it holds after this factory
    // is released, and a factory fetched later can undo it.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory->Release();
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);  // locked
    module.GetClassObject()(&kClassId, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    factory->LockServer(0);
    // The count goes from 1 to 0 and must stay there. Were it to reach -1, the next lock would
    // bring it back to 0 and a locked module would report that it may go.
    factory->LockServer(0);  // one unlock too many changes nothing
    factory->Release();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST_F(ModuleFile, RegistrationThatCannotWriteTheFileReturnsTheSelfRegistrationCodes) {
    // A plain file in the folder's place makes the write fail whatever rights the user has, which
    // taking away permissions would not do for root.
    WriteFile(home.path() + "/duvu", "a file where the folder should be");
    EXPECT_EQ(module.Register(), SELFREG_E_TYPELIB);
    EXPECT_EQ(module.Unregister(), SELFREG_E_TYPELIB);
}

// Runs the command through the shell, which is what makes the redirections in the callers work.
// The wait status is turned into the exit code; a command that did not exit normally gives -1,
// which differs from the codes expected here.
int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ModuleFile, TheRegisterToolRegistersUnregistersAndPrintsTheTypeLibrary) {
    const std::string tool = DUVUREG_PATH;
    const std::string quiet = " >/dev/null 2>&1";
    ASSERT_EQ(RunCommand(tool + " " + DUVUCTRL_PATH + quiet), 0);
    DuvuGuid clsid{};
    EXPECT_EQ(DuvuCLSIDFromProgID(kProgId, &clsid), S_OK);

    // The library is printed to a file because RunCommand returns an exit code and no output.
    const std::string printed = home.path() + "/typelib.txt";
    ASSERT_EQ(RunCommand(tool + " --typelib " + DUVUCTRL_PATH + " >" + printed), 0);
    const std::string text = ReadFile(printed);
    for (const char* seen :
         {"library DUOVUELib {6B1D3F2A-8C47-4E2B-9A61-3D5E7F0C9B14} version 1.0", "Anagryph = 2",
          "HorizontallyInterLeaved = 5", "VerticallyCombinedAndCompressed = 4", "Hide = 0",
          "property [id 25] IFontDisp* StatisticsFont",
          "method [id 28] VARIANT_BOOL OpenLeftFile(BSTR fileName)",
          "method [id 35] void SetPosition(float position)", "method [id -552] void AboutBox()",
          "property [id 18] long SourceWidth readonly", "method [id 1] void NeedsResize()",
          "property [id 37] BSTR LastError readonly",
          "[default, source] dispinterface _DDuovueEvents"})
        EXPECT_NE(text.find(seen), std::string::npos) << seen;

    ASSERT_EQ(RunCommand(tool + " -u " + DUVUCTRL_PATH + quiet), 0);
    EXPECT_EQ(DuvuCLSIDFromProgID(kProgId, &clsid), CO_E_CLASSSTRING);
    // The tool's exit code tells a library it cannot load (1) from an option it does not know (2).
    EXPECT_EQ(RunCommand(tool + " " + home.path() + "/missing.so" + quiet), 1);
    EXPECT_EQ(RunCommand(tool + " -x " + DUVUCTRL_PATH + quiet), 2);
}

TEST_F(ModuleFile, AHostWrittenInCDrivesTheControl) {
    ASSERT_EQ(module.Register(), S_OK);
    // The host is a program of its own and reports through its exit code alone, so the control has
    // to be registered before it starts.
    EXPECT_EQ(RunCommand(CHOST_PATH), 0);
}

// A host releases what it was given in any order; once the last of it is gone the module may
// go, whatever kinds of objects it held.
TEST_F(ModuleFile, TheModuleMayUnloadOnceEveryObjectOfEveryKindIsReleased) {
    // Index 0 is the factory and each of the two rounds adds eight pointers, 17 in total; the
    // release loop below relies on the factory being first.
    std::vector<IUnknown*> held;
    IClassFactory* factory = nullptr;
    ASSERT_EQ(
        module.GetClassObject()(&kClassId, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    held.push_back(factory);
    for (int i = 0; i < 2; ++i) {
        IDispatch* control = nullptr;
        ASSERT_EQ(
            factory->CreateInstance(nullptr, &IID_IDispatch, reinterpret_cast<void**>(&control)),
            S_OK);
        held.push_back(control);
        ITypeInfo* info = nullptr;
        ASSERT_EQ(control->GetTypeInfo(0, 0x409, &info), S_OK);
        held.push_back(info);
        ITypeLib* lib = nullptr;
        ASSERT_EQ(info->GetContainingTypeLib(&lib, nullptr), S_OK);
        held.push_back(lib);
        ITypeInfo* enumeration = nullptr;
        ASSERT_EQ(lib->GetTypeInfo(0, &enumeration), S_OK);
        held.push_back(enumeration);
        ITypeLib* own = nullptr;
        ASSERT_EQ(module.Get<DuvuGetTypeLibFn>("DllGetTypeLib")(&own), S_OK);
        held.push_back(own);
        Var font = GetByName(control, "StatisticsFont");
        ASSERT_EQ(font.vt, VT_DISPATCH);
        // The Var gives up its own reference at the end of the round, so the list needs one of its
        // own to release later.
        font.u.pdispVal->AddRef();
        held.push_back(font.u.pdispVal);
        IConnectionPointContainer* container = nullptr;
        ASSERT_EQ(control->QueryInterface(&IID_IConnectionPointContainer,
                                          reinterpret_cast<void**>(&container)),
                  S_OK);
        held.push_back(container);
        IConnectionPoint* point = nullptr;
        ASSERT_EQ(container->FindConnectionPoint(&kEventsIid, &point), S_OK);
        held.push_back(point);
    }
    // The control first, the things it handed out after it, and the factory last.
    for (std::size_t first = 1; first < held.size(); ++first) {
        // The factory is held throughout, so S_FALSE is due before each of the 16 releases and
        // once more after them. The S_OK at the end then needs each kind of object to have given
        // back its count.
        EXPECT_EQ(module.CanUnloadNow(), S_FALSE) << first;
        held[first]->Release();
    }
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    held[0]->Release();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

}  // namespace
