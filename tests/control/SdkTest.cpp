// The control's SDK as a foreign host meets it: the build installed into a temporary prefix,
// a host compiled from the installed header alone through pkg-config and linked with the
// installed libduvu.so, the control registered from there by the installed duvureg.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "testkit/TestSupport.h"
#include "tests/control/ControlTestSupport.h"

namespace {

// The command goes through the shell, which is why callers can use redirections and $(...). A
// shell ended by a signal gives -1, never to be taken for success.
int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string& command) {
    std::string text;
    // pclose as the deleter closes the pipe and reaps the command on every way out. Only standard
    // output is collected and the exit status is dropped, so a failed command shows up as text
    // that lacks what the test looks for.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, n);
    return text;
}

// The names a shared object defines for others to link, from nm.
std::set<std::string> Exports(const std::string& file) {
    std::set<std::string> names;
    // Each line of nm has three words, as in "0000000000001234 T DuvuCreateFont", and the loop
    // keeps the third. Undefined symbols, which have no address and would upset the count, are
    // left out by --defined-only.
    std::istringstream lines(Output("nm -D --defined-only " + file));
    std::string address, kind, name;
    while (lines >> address >> kind >> name) names.insert(name);
    return names;
}

// The tests share one folder, each adding files under names of its own: include.c, SdkHost, home
// and work. None of them may change the installed prefix.
class InstalledSdk : public ::testing::Test {
  protected:
    // One install for the suite: what it installs does not change between the cases.
    static void SetUpTestSuite() {
        // Held by a pointer because it has to outlive the single fixture objects and be deleted at
        // a known moment, after the last test.
        folder_ = new testsupport::TempDir;
        const std::string log = folder_->File("install.log");
        // The result is only noted here; SetUp turns it into a failure of each test. The log lies
        // beside the prefix and is printed only when the install failed.
        installed_ =
            RunCommand(std::string(CMAKE_COMMAND) + " --install " + BUILD_DIR + " --prefix " +
                       Prefix() + " --component sdk >" + log + " 2>&1") == 0;
        if (!installed_) std::fprintf(stderr, "%s\n", controltest::ReadFile(log).c_str());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test's body from running on a prefix that is not
    // complete.
    void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

    // Valid only between SetUpTestSuite and TearDownTestSuite, as it goes through folder_.
    static std::string Prefix() { return folder_->File("prefix"); }
    static std::string In(const std::string& folder, const std::string& file) {
        return Prefix() + "/" + folder + "/" + file;
    }
    // pkg-config as a host's build runs it: the prefix's own folder and nothing else.
    static std::string PkgConfig(const std::string& arguments) {
        // PKG_CONFIG_LIBDIR replaces the built-in search folders, so a duvu.pc installed on the
        // system cannot stand in for this one. The result is text for a shell, used alone or
        // inside $(...).
        return "PKG_CONFIG_PATH=" + In(LIBDIR, "pkgconfig") + " PKG_CONFIG_LIBDIR=/nonexistent " +
               PKG_CONFIG + " " + arguments;
    }

    static testsupport::TempDir* folder_;
    static bool installed_;
};

testsupport::TempDir* InstalledSdk::folder_ = nullptr;
bool InstalledSdk::installed_ = false;

TEST_F(InstalledSdk, HoldsTheLibraryTheHeaderThePkgConfigFileAndTheControl) {
    for (const std::string& file :
         {In(LIBDIR, "libduvu.so"), In(LIBDIR, "libduvu.so.1"), In(INCLUDEDIR, "duvu/Duvu.h"),
          In(INCLUDEDIR, "duvu/DuvuStatus.h"), In(LIBDIR, "pkgconfig/duvu.pc"),
          In(MODULEDIR, "DuvuCtrl.so"), In(BINDIR, "duvureg")})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // readelf prints the library's soname in brackets. The linker copies that name into whatever
    // links with the library, so programs ask for libduvu.so.1 at run time.
    EXPECT_NE(Output("readelf -d " + In(LIBDIR, "libduvu.so")).find("[libduvu.so.1]"),
              std::string::npos);
    // Found from where they are, wherever the prefix is.
    for (const std::string& file : {In(MODULEDIR, "DuvuCtrl.so"), In(BINDIR, "duvureg")}) {
        // Without LD_LIBRARY_PATH, ldd has to find the library by the search path stored in the
        // file itself or in the system's folders; the comparison below then rules out a copy from
        // elsewhere.
        const std::string needed = Output("env -u LD_LIBRARY_PATH ldd " + file);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(needed, found, std::regex(R"(libduvu\.so\.1 => (/\S+))")))
            << needed;
        // canonical resolves links and ".." steps, so two spellings of the same file compare
        // equal.
        EXPECT_EQ(std::filesystem::canonical(found[1].str()),
                  std::filesystem::canonical(In(LIBDIR, "libduvu.so.1")))
            << needed;
    }
    // The .pc file names its folders from where it is, so that a moved prefix still works.
    const std::string flags = Output(PkgConfig("--cflags --libs duvu"));
    // The matches point into flags, so that string has to stay alive and unchanged while they are
    // used.
    std::smatch include, library;
    ASSERT_TRUE(std::regex_search(flags, include, std::regex(R"(-I(\S+))"))) << flags;
    ASSERT_TRUE(std::regex_search(flags, library, std::regex(R"(-L(\S+) -lduvu)"))) << flags;
    EXPECT_EQ(std::filesystem::canonical(include[1].str()),
              std::filesystem::canonical(In(INCLUDEDIR, "duvu")));
    EXPECT_EQ(std::filesystem::canonical(library[1].str()),
              std::filesystem::canonical(In(LIBDIR, "")));
}

TEST_F(InstalledSdk, ExportsOnlyTheCInterfaceTheHeaderDeclares) {
    // Every function the header declares, and nothing else.
    const std::string header = controltest::ReadFile(In(INCLUDEDIR, "duvu/Duvu.h"));
    std::set<std::string> declared;
    // Takes the name before the opening bracket: "DUVU_EXTERN_C HRESULT DuvuCreateFont(" gives
    // DuvuCreateFont. A declaration has to keep the macro, the type and the name on one line, and
    // the name free of digits, to be found.
    const std::regex declaration(R"(DUVU_EXTERN_C [A-Za-z_ ]+\** *(Duvu[A-Za-z]+)\()");
    for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
        declared.insert((*it)[1]);
    // Guards the comparison below: if the pattern stopped matching, an empty set could otherwise
    // agree with an empty list of exports.
    for (const char* wanted : {"DuvuCreateInstance", "DuvuCLSIDFromProgID", "DuvuCreatePropertyBag",
                               "DuvuCreateStream", "DuvuCreateFileStream", "DuvuCreateFont",
                               "DuvuCreateFontFromText", "DuvuVariantChangeType"})
        EXPECT_TRUE(declared.count(wanted)) << wanted;
    // Equality works both ways: a function declared but not exported fails, and so does an
    // internal symbol that leaks out.
    EXPECT_EQ(Exports(In(LIBDIR, "libduvu.so")), declared);
    const std::set<std::string> entryPoints = {"DllCanUnloadNow", "DllGetClassObject",
                                               "DllGetTypeLib", "DllRegisterServer",
                                               "DllUnregisterServer"};
    EXPECT_EQ(Exports(In(MODULEDIR, "DuvuCtrl.so")), entryPoints);
}

TEST_F(InstalledSdk, TheHeaderStandsAloneInCAndCxx) {
    const std::string source = folder_->File("include.c");
    // Returning S_OK makes the program depend on the status codes too, without including anything
    // else for them.
    controltest::WriteFile(source, "#include <Duvu.h>\nint main(void) { return S_OK; }\n");
    // The same file is compiled each time, so -x has to name the language instead of leaving it to
    // the .c ending.
    const struct {
        const char* compiler;
        const char* language;
    } kCompilers[] = {{C_COMPILER, "-x c -std=c99"},
                      {C_COMPILER, "-x c -std=c11"},
                      {CXX_COMPILER, "-x c++ -std=c++17"}};
    // -fsyntax-only writes no output file, and -Werror makes a mere warning from the header fail
    // the case.
    for (const auto& c : kCompilers)
        EXPECT_EQ(RunCommand(std::string(c.compiler) + " " + c.language +
                             " -Wall -Wextra -Werror -fsyntax-only " + source + " $(" +
                             PkgConfig("--cflags duvu") + ")"),
                  0)
            << c.compiler << " " << c.language;
}

TEST_F(InstalledSdk, ACHostBuiltFromThePrefixCreatesTheControlByProgIdAndTakesItsFonts) {
    const std::string host = folder_->File("SdkHost");
    // The rpath, taken from the .pc file's libdir, lets the host find libduvu.so.1 when it runs,
    // as LD_LIBRARY_PATH is removed for it below. The libraries follow the source, the order a
    // linker may need.
    ASSERT_EQ(
        RunCommand(std::string(C_COMPILER) + " -std=c99 -Wall -Wextra -Werror " SANITIZE_FLAGS " " +
                   SDK_HOST_SOURCE + " -o " + host + " $(" + PkgConfig("--cflags --libs duvu") +
                   ") -Wl,-rpath,$(" + PkgConfig("--variable=libdir duvu") + ")"),
        0);
    // The user's registry in a folder of the test's own; nothing from the build tree.
    const std::string home = folder_->File("home");
    std::filesystem::create_directories(home);
    // Put before both the register tool and the host, so that the second reads the registry the
    // first wrote.
    const std::string env = "env -u LD_LIBRARY_PATH XDG_DATA_HOME=" + home + " HOME=" + home + " ";
    ASSERT_EQ(RunCommand(env + In(BINDIR, "duvureg") + " " + In(MODULEDIR, "DuvuCtrl.so") +
                         " >/dev/null"),
              0);
    // The registry must name the module inside the prefix, or the host could be running a control
    // from somewhere else.
    EXPECT_NE(controltest::ReadFile(home + "/duvu/registry").find(In(MODULEDIR, "DuvuCtrl.so")),
              std::string::npos);
    const std::string work = folder_->File("work");
    std::filesystem::create_directories(work);
    // The host writes its stream file into work and returns 0 only when all its steps passed; it
    // prints the one that did not.
    EXPECT_EQ(RunCommand(env + host + " " + work), 0);
}

}  // namespace
