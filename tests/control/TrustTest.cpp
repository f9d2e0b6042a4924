// Code is loaded only from files nobody but the user or root could have written or put there:
// a satellite, a module the registry names and a module given to the register tool, each
// refused before it is opened when the file or a folder above it is writable by others or
// belongs to another user. The library used leaves a mark from its constructor, so a refusal
// that came after the load would show.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "control/runtime/Registry.h"
#include "frontend/Satellite.h"
#include "tests/control/ControlTestSupport.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

namespace fs = std::filesystem;

struct Placed {
    std::string folder, file, marker;
};

// What a loader made of the library: whether its code ran, and what was said.
struct Outcome {
    bool loaded = false;
    std::string said;
};

Outcome LoadAsSatellite(const Placed& p) {
    std::string why;
    auto module = commands::SatelliteModule::Load(p.file, &why);
    return {fs::exists(p.marker), module ? "" : why};
}

Outcome LoadAsRegisteredModule(const Placed& p) {
    const DuvuGuid clsid = {0x7A11, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    fs::create_directories(fs::path(duvu::Registry::FilePath()).parent_path());
    controltest::WriteFile(
        duvu::Registry::FilePath(),
        "CLSID\\{00007A11-0001-0002-0304-05060708090A}\\InprocServer32=" + p.file + "\n");
    testing::internal::CaptureStderr();
    void* object = nullptr;
    EXPECT_FAILED(DuvuCreateInstance(&clsid, &IID_IUnknown, &object));
    return {fs::exists(p.marker), testing::internal::GetCapturedStderr()};
}

Outcome LoadWithTheRegisterTool(const Placed& p) {
    const std::string out = p.folder + "/../out.txt";
    std::system((std::string(DUVUREG_PATH) + " " + p.file + " >" + out + " 2>&1").c_str());
    return {fs::exists(p.marker), controltest::ReadFile(out)};
}

struct Case {
    const char* what;
    // Changes the case's folder `root` (holding lib/localize.so) and returns the name that
    // must be in the refusal, or "" when the library is to be loaded.
    std::function<std::string(const Placed&, const std::string& root)> make;
};

const Case kCases[] = {
    {"its own folder and file, as made", [](const Placed&, const std::string&) { return ""; }},
    {"a folder writable by all",
     [](const Placed& p, const std::string&) {
         fs::permissions(p.folder, fs::perms(0777));
         return "its folder " + p.folder + " is writable by group or others";
     }},
    {"a folder writable by its group",
     [](const Placed& p, const std::string&) {
         fs::permissions(p.folder, fs::perms(0775));
         return "its folder " + p.folder + " is writable by group or others";
     }},
    {"a folder above writable by all",
     [](const Placed&, const std::string& root) {
         fs::permissions(root, fs::perms(0777));
         return "its folder " + root + " is writable by group or others";
     }},
    {"a folder above writable by all but sticky, as /tmp",
     [](const Placed&, const std::string& root) {
         fs::permissions(root, fs::perms(01777));
         return "";
     }},
    {"a file writable by all",
     [](const Placed& p, const std::string&) {
         fs::permissions(p.file, fs::perms(0666));
         return p.file + " is writable by group or others";
     }},
    {"a file of another user",
     [](const Placed& p, const std::string&) -> std::string {
         if (::geteuid() != 0 || ::chown(p.file.c_str(), 65534, 65534) != 0) return "skip";
         return p.file + " belongs to another user (uid 65534)";
     }},
    {"a folder of another user",
     [](const Placed& p, const std::string&) -> std::string {
         if (::geteuid() != 0 || ::chown(p.folder.c_str(), 65534, 65534) != 0) return "skip";
         return "its folder " + p.folder + " belongs to another user (uid 65534)";
     }},
    {"a link to a file in a folder writable by all",
     [](const Placed& p, const std::string& root) {
         const std::string open = root + "/open";
         fs::create_directories(open);
         fs::rename(p.file, open + "/real.so");
         fs::permissions(open, fs::perms(0777));
         fs::create_symlink(open + "/real.so", p.file);
         return "its folder " + open + " is writable by group or others";
     }},
};

class TrustedCode : public ::testing::Test {
  protected:
    void Check(const char* loader, const std::function<Outcome(const Placed&)>& load) {
        int n = 0;
        for (const Case& c : kCases) {
            const std::string root = home.path() + "/" + loader + std::to_string(++n);
            Placed p{root + "/lib", root + "/lib/localize.so", root + "/marker"};
            fs::create_directories(p.folder);
            fs::permissions(root, fs::perms(0755));
            fs::permissions(p.folder, fs::perms(0755));
            fs::copy_file(MARKER_SATELLITE, p.file);
            fs::permissions(p.file, fs::perms(0644));
            ::setenv("DUVU_TEST_MARKER", p.marker.c_str(), 1);
            const std::string refusal = c.make(p, root);
            if (refusal == "skip") continue;
            const Outcome got = load(p);
            fs::permissions(root, fs::perms(0755));
            if (refusal.empty()) {
                EXPECT_TRUE(got.loaded) << loader << ", " << c.what << ": " << got.said;
            } else {
                EXPECT_FALSE(got.loaded) << loader << ", " << c.what << ": its code ran";
                EXPECT_NE(got.said.find(refusal), std::string::npos)
                    << loader << ", " << c.what << ": " << got.said;
            }
        }
        ::unsetenv("DUVU_TEST_MARKER");
    }
    controltest::ScopedDataHome home;
};

TEST_F(TrustedCode, ASatelliteIsLoadedOnlyFromFilesNobodyElseCouldHaveWritten) {
    Check("satellite", LoadAsSatellite);
}

TEST_F(TrustedCode, AModuleTheRegistryNamesIsLoadedOnlyFromFilesNobodyElseCouldHaveWritten) {
    Check("module", LoadAsRegisteredModule);
}

TEST_F(TrustedCode, TheRegisterToolLoadsOnlyModulesNobodyElseCouldHaveWritten) {
    Check("duvureg", LoadWithTheRegisterTool);
}

// From outside: duvuhost shows a page with the control registered from a folder of its own
// whose satellite, or whose folder, others can write. Neither satellite's code ever runs, and
// standard error names the file and says why.
TEST(TrustedCodeInAHost, ARefusedSatelliteOrModuleNeverRunsAndTheHostSaysWhich) {
    desktoptest::PrivateDisplay display(false);
    if (!display.ok()) GTEST_SKIP() << "no X server";
    struct HostCase {
        const char* what;
        fs::perms file, folder;
        std::string said;  // after the folder's name
    };
    const HostCase cases[] = {
        {"a satellite writable by all", fs::perms(0666), fs::perms(0755),
         "/localize.so is not used: "},
        {"a module folder writable by all", fs::perms(0644), fs::perms(0777),
         "/DuvuCtrl.so is not loaded: its folder "},
    };
    for (const HostCase& c : cases) {
        desktoptest::UserFolders user;
        const fs::path folder = user.dir.path() / "module";
        fs::create_directories(folder);
        const fs::path built = fs::path(DUVUCTRL_PATH).parent_path();
        fs::copy_file(DUVUCTRL_PATH, folder / "DuvuCtrl.so");
        fs::copy_file(MARKER_SATELLITE, folder / "localize.so");
        for (const char* name : {"duovue.png", "duovue-imaged", "duovue-imaged-vips"})
            if (fs::exists(built / name)) fs::copy_file(built / name, folder / name);
        {
            desktoptest::Program reg(display, user, DUVUREG_PATH,
                                     {(folder / "DuvuCtrl.so").string()});
            ASSERT_EQ(reg.WaitForExit(), 0) << c.what;
        }
        fs::permissions(folder / "localize.so", c.file);
        fs::permissions(folder, c.folder);
        const std::string page = user.dir.File("page.html");
        controltest::WriteFile(
            page,
            "<html><body><object id=\"c\" classid=\"progid:DUOVUE.DuovueCtrl.1\" "
            "width=\"100\" height=\"80\"></object></body></html>\n");
        const std::string marker = user.dir.File("marker");
        desktoptest::Program host(display, user, DUVUHOST_PATH, {page, "--do", "quit"},
                                  "DUVU_TEST_MARKER=" + marker);
        EXPECT_EQ(host.WaitForExit(), 0) << c.what;
        const std::string out = host.Output();
        EXPECT_NE(out.find(folder.string() + c.said), std::string::npos) << c.what << "\n" << out;
        EXPECT_NE(out.find("writable by group or others"), std::string::npos) << c.what << out;
        EXPECT_FALSE(fs::exists(marker)) << c.what << ": the satellite's code ran";
        fs::permissions(folder, fs::perms(0755));
    }
}

}  // namespace
