// Saves that cannot be torn or lost, driven from outside with real processes: many register
// tools writing the per-user registry at once, register tools and duvuhost killed while they
// save, and saves that cannot be done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "control/runtime/Registry.h"
#include "tests/control/ControlTestSupport.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts a program with the environment given on top of the test's own; output goes to `out`.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const std::string& out = "/dev/null") {
    // Only the child goes on past this line. The caller gets the child's pid and has to reap it,
    // through ExitStatus or waitpid.
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    // putenv keeps the pointer it is given rather than a copy, so each assignment needs storage of
    // its own. Nothing frees it, because execv replaces the whole process image.
    for (const std::string& assignment : env) ::putenv(::strdup(assignment.c_str()));
    // Truncating leaves only this run's words in the file. Both streams share one open file and so
    // one write position, which keeps them from overwriting each other.
    int sink = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (sink >= 0) {
        ::dup2(sink, 1);
        ::dup2(sink, 2);
    }
    // execv wants a null-terminated array of pointers; the text still belongs to argv. It searches
    // no PATH, so argv[0] must be a usable path. When it fails the child ends with 127.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

int ExitStatus(pid_t pid) {
    // A death by signal is folded into the same number as a shell does it: SIGKILL, signal 9,
    // gives 137. -1 means the wait itself failed.
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A set makes the comparison independent of the order in which the folder lists its entries. The
// folder must exist, or the iterator throws.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class RegistryWriters : public ::testing::Test {
  protected:
    // Runs one register tool to its end. The number travels in DUVU_TEST_CLASS, and the tests then
    // look for the key Test.Counted.NUMBER. The result is 0 only when the tool ended normally and
    // reported success.
    int Register(unsigned number, const std::string& out = "/dev/null") {
        return ExitStatus(Start({DUVUREG_PATH, COUNTED_MODULE},
                                {"DUVU_TEST_CLASS=" + std::to_string(number)}, out));
    }
    std::string Folder() const { return home.path() + "/duvu"; }
    controltest::ScopedDataHome home;
};

TEST_F(RegistryWriters, EightAtOnceLoseNoneOfTheirRegistrations) {
    // Each run gets a number of its own, w * kEach + k: writer 3 registers 75 to 99, and all eight
    // together cover 0 to 199. No run repeats another's key, so a missing key is a lost
    // registration.
    constexpr unsigned kWriters = 8, kEach = 25;
    std::vector<pid_t> writers;
    for (unsigned w = 0; w < kWriters; ++w) {
        // The child is a copy of the test process, so it leaves by _exit, which keeps it from
        // returning into googletest. Its exit status is the count of failed runs, at most 25,
        // which fits in the eight bits a status has.
        pid_t pid = ::fork();
        if (pid == 0) {
            int failed = 0;
            for (unsigned k = 0; k < kEach; ++k) failed += Register(w * kEach + k) != 0;
            ::_exit(failed);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) EXPECT_EQ(ExitStatus(pid), 0) << "a run reported a failure";

    // Read only after every writer has been reaped, so no save is still under way.
    const duvu::Registry registry = duvu::Registry::Load();
    unsigned lost = 0;
    for (unsigned n = 0; n < kWriters * kEach; ++n)
        lost += registry.Get("Test.Counted." + std::to_string(n) + "\\CLSID") == nullptr;
    EXPECT_EQ(lost, 0u) << "of " << kWriters * kEach;
    // The whole listing is compared, so a temporary file left by any of the 200 runs fails the
    // test. The lock file is expected to stay.
    EXPECT_EQ(Names(Folder()), (std::set<std::string>{"registry", "registry.lock"}));
}

TEST_F(RegistryWriters, KilledSavesLeaveNothingBehindAfterTheNextSave) {
    // Creates the folder and a registry with class 0 in it, which has to outlast all the kills
    // below.
    ASSERT_EQ(Register(0), 0);
    // What killed saves leave: a writer's file whose writer is gone, an old-style one from
    // long ago, and one so new that an older tool may still be writing it.
    pid_t gone = Start({"/bin/true"});
    // An ended child keeps its pid until it is reaped. Only after this wait does the pid in the
    // name below stand for a writer that is gone.
    ExitStatus(gone);
    const std::string dead = Folder() + "/registry." + std::to_string(gone) + ".Ab12Cd";
    const std::string old = Folder() + "/registry.Xy34Zw";
    const std::string fresh = Folder() + "/registry.Qw56Er";
    for (const std::string& path : {dead, old, fresh}) controltest::WriteFile(path, "half");
    // The pair is the access time and the modification time, both 120 seconds back. Only the old
    // file gets them; the fresh one keeps the time of its writing.
    const timespec twoMinutesAgo[2] = {{std::time(nullptr) - 120, 0},
                                       {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), twoMinutesAgo, 0), 0);
    // Shares the prefix "registry." with the leftovers but must survive, so cleaning up by that
    // prefix alone would fail the test.
    controltest::WriteFile(Folder() + "/registry.notes", "a file of the user's");

    // Runs killed at random moments, some while they save.
    std::mt19937 random(26);
    for (unsigned n = 1; n <= 40; ++n) {
        pid_t pid = Start({DUVUREG_PATH, COUNTED_MODULE}, {"DUVU_TEST_CLASS=" + std::to_string(n)});
        // Waits 0 to 3999 microseconds. The fixed seed repeats the same delays in every run,
        // though where a kill lands still depends on the machine.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        ::kill(pid, SIGKILL);
        // The status is ignored, since a run may end before the signal comes. The wait matters:
        // the process is gone before the registry is read.
        ExitStatus(pid);
        // Class 0 was registered before the loop, so an empty registry can only mean that a kill
        // destroyed it.
        ASSERT_GT(duvu::Registry::Load().Size(), 0u) << "the registry was lost";
    }
    // An undisturbed save, the one expected to clear away what the killed runs left.
    ASSERT_EQ(Register(100), 0);
    EXPECT_EQ(Names(Folder()), (std::set<std::string>{"registry", "registry.lock",
                                                      "registry.Qw56Er", "registry.notes"}));
    EXPECT_NE(duvu::Registry::Load().Get("Test.Counted.0\\CLSID"), nullptr);
    EXPECT_NE(duvu::Registry::Load().Get("Test.Counted.100\\CLSID"), nullptr);
}

TEST_F(RegistryWriters, ASaveThatCannotBeDoneFailsAndLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        // Puts the obstacle in place, given the path the registry would have.
        std::function<void(const std::string& registry)> make;
    };
    const Case cases[] = {
        {"a folder at the registry's name",
         [](const std::string& path) { fs::create_directories(path + "/inside"); }},
        {"a registry larger than a registry may be",
         [](const std::string& path) {
             // The four characters "Big=" take the file just past the limit.
             controltest::WriteFile(path, "Big=" + std::string(duvu::Registry::kMaxFileBytes, 'x'));
         }},
        {"a folder at the lock's name",
         [](const std::string& path) {
             // A readable registry beside the blocked lock gives the comparison below something to
             // protect.
             controltest::WriteFile(path, "Kept=1\n");
             fs::create_directories(path + ".lock");
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, or the obstacle of the one before would still be
        // in the way.
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        const std::string path = duvu::Registry::FilePath();
        c.make(path);
        // In the first case the path is a folder, so there is no content to compare.
        const bool wasFile = fs::is_regular_file(path);
        const std::string before = wasFile ? controltest::ReadFile(path) : "";
        // Kept beside the registry's folder, not in it, so that it does not turn up in the listing
        // below.
        const std::string out = home.path() + "/out.txt";
        // Exactly 1 is a refusal by the tool itself; 127 would mean it never started, and 128 or
        // more that a signal ended it.
        EXPECT_EQ(Register(7, out), 1) << c.what;
        const std::string said = controltest::ReadFile(out);
        EXPECT_NE(said.find("cannot change the registry " + path), std::string::npos)
            << c.what << ": " << said;
        EXPECT_EQ(said.find("succeeded"), std::string::npos) << c.what << ": " << said;
        if (wasFile) {
            // Compared inside EXPECT_TRUE so that a failure does not print the contents of a huge
            // file.
            EXPECT_TRUE(controltest::ReadFile(path) == before) << c.what << ": changed";
        }
        for (const std::string& name : Names(Folder())) {
            // rfind from position 0 tests for a prefix. The registry itself has no dot after its
            // name and is passed over.
            if (name.rfind("registry.", 0) == 0) {
                EXPECT_EQ(name, "registry.lock") << c.what << ": a temporary file was left";
            }
        }
    }
}

// duvuhost's "save FILE" over the very page it shows, killed at random moments while it saves
// again and again: the page is always either the old one or the whole new one.
TEST(HostPageSave, AKilledSaveNeverTearsOrLosesThePage) {
    desktoptest::PrivateDisplay display(false);
    if (!display.ok()) GTEST_SKIP() << "no X server";
    desktoptest::UserFolders user;
    // A page of a few megabytes, so that a save takes long enough to be caught in the middle.
    std::string objects;
    // 32 objects with 200 values of 300 characters come to 1,920,000 characters in the values
    // alone. The letter moves on with each parameter, so neighbouring values differ.
    for (int o = 0; o < 32; ++o) {
        objects += "<object id=\"o" + std::to_string(o) +
                   "\" classid=\"clsid:{00000000-0000-0000-0000-000000000001}\" width=\"10\" "
                   "height=\"10\">\n";
        for (int p = 0; p < 200; ++p)
            objects += "<param name=\"P" + std::to_string(p) + "\" value=\"" +
                       std::string(300, char('a' + (o + p) % 26)) + "\">\n";
        objects += "</object>\n";
    }
    const std::string old = "<html><head><title>Kept</title></head><body>\n<p>Old page.</p>\n" +
                            objects + "</body></html>\n";
    const std::string folder = user.dir.File("pages");
    fs::create_directories(folder);
    const std::string page = folder + "/page.html";
    const std::string env[] = {"DISPLAY=" + display.name(),
                               "HOME=" + user.dir.File("home"),
                               "XDG_DATA_HOME=" + user.Data(),
                               "XDG_CONFIG_HOME=" + user.Config(),
                               "NO_AT_BRIDGE=1",
                               "ASAN_OPTIONS=detect_leaks=0"};
    const std::vector<std::string> environment(std::begin(env), std::end(env));

    // The page as the host writes it, from a run left to end.
    controltest::WriteFile(page, old);
    const std::string whole = folder + "/whole.html";
    // The host may write the page differently from the text it read, so its own output is the
    // reference for a complete save. Saving to another name leaves the page as it was.
    ASSERT_EQ(ExitStatus(Start({DUVUHOST_PATH, page, "--do", "save " + whole, "--do", "quit"},
                               environment)),
              0);
    const std::string saved = controltest::ReadFile(whole);
    ASSERT_GT(saved.size(), old.size() / 2);

    std::vector<std::string> args = {DUVUHOST_PATH, page};
    // Sixty saves in a row keep the host busy long enough for a random kill to land among them.
    for (int i = 0; i < 60; ++i) {
        args.push_back("--do");
        args.push_back("save " + page);
    }
    args.push_back("--do");
    args.push_back("quit");
    std::mt19937 random(26);
    int torn = 0, lost = 0, caught = 0;
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        controltest::WriteFile(page, old);
        // A file renamed into place shows a new inode, one written in place a new size or time; a
        // page that is missing for a moment counts as changed too.
        struct stat before {};
        ::stat(page.c_str(), &before);
        pid_t host = Start(args, environment);
        // Until the first save has begun: the file is not the one written above any more.
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            struct stat now {};
            const bool changed = ::stat(page.c_str(), &now) != 0 || now.st_ino != before.st_ino ||
                                 now.st_size != before.st_size ||
                                 now.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
                                 now.st_mtim.tv_sec != before.st_mtim.tv_sec;
            if (changed || std::chrono::steady_clock::now() - start > 20s) break;
            // The host ended by itself and has now been reaped, so its pid is cleared and must not
            // be signalled.
            if (::waitpid(host, nullptr, WNOHANG) == host) {
                host = -1;
                break;
            }
            std::this_thread::sleep_for(200us);
        }
        if (host > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            // With WNOHANG the result is 0 only while the host is still running, so this counts
            // the kills that really interrupted it.
            caught += ::waitpid(host, nullptr, WNOHANG) == 0;
            ::kill(host, SIGKILL);
            ::waitpid(host, nullptr, 0);
        }
        const std::string now = controltest::ReadFile(page);
        // Empty counts as lost, and a text equal to neither complete version as torn.
        if (now.empty())
            ++lost;
        else if (now != old && now != saved)
            ++torn;
    }
    EXPECT_EQ(lost, 0) << "of " << kRounds << " rounds left an empty page";
    EXPECT_EQ(torn, 0) << "of " << kRounds << " rounds left part of a page";
    // Without this the test could pass on kills that all came too late; more than 25 of the 50
    // must have met a running host.
    EXPECT_GT(caught, kRounds / 2) << "the host was killed while it was still saving";

    // The next save takes away what killed saves left beside the page.
    ASSERT_EQ(ExitStatus(Start({DUVUHOST_PATH, page, "--do", "save " + page, "--do", "quit"},
                               environment)),
              0);
    EXPECT_TRUE(controltest::ReadFile(page) == saved) << "the last save is not the whole page";
    EXPECT_EQ(Names(folder), (std::set<std::string>{"page.html", "whole.html"}));
}

}  // namespace
