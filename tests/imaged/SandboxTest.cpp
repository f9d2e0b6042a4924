// The helper's sandbox, entered by a probe program exactly as the helper enters it: the
// image libraries still decode every format inside it, and each thing a hostile picture
// would try from inside fails, leaving the file, process or object it aimed at as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mqueue.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ImageHelperClient.h"
#include "engine/ImageTypes.h"
#include "testkit/SanitizedBuild.h"
#include "testkit/TestSupport.h"
#include "tests/imaged/SandboxProbe.h"
#include "tests/imaged/TestPrograms.h"

extern char** environ;

namespace {

using testsupport::TempDir;

struct Ended {
    bool signalled = false;
    int code = -1;  // the exit status, or the signal
    std::string out;
};

// Runs the probe with `input` as its descriptor 3 and `err` as its standard error.
Ended RunProbe(const std::vector<std::string>& args, int input, int err) {
    const std::string program = testprograms::Beside("duovue-sandbox-probe");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 3);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Ended ended;
    if (error == 0) {
        char buffer[512];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            ended.out.append(buffer, std::size_t(n));
        int status = 0;
        waitpid(pid, &status, 0);
        ended.signalled = WIFSIGNALED(status);
        ended.code = ended.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    }
    close(out[0]);
    return ended;
}

std::string Describe(const Ended& ended) {
    return (ended.signalled ? "signal " : "status ") + std::to_string(ended.code) + ": " +
           ended.out;
}

class SandboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        err = open(dir.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(err, 0);
    }
    void TearDown() override { close(err); }
    TempDir dir;
    int err = -1;
};

TEST_F(SandboxTest, TheSandboxSetsUpWhatThisKernelHas) {
    const Ended ended = RunProbe({"layers"}, -1, err);
    ASSERT_FALSE(ended.signalled) << Describe(ended);
    ASSERT_EQ(ended.code, 0) << Describe(ended);
    RecordProperty("layers", ended.out);
    EXPECT_NE(ended.out.find("capabilities=1"), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("filter=1"), std::string::npos) << ended.out;
    if (geteuid() == 0) {
        EXPECT_NE(ended.out.find("bounding=1"), std::string::npos) << ended.out;
    }
#ifndef SANITIZED_BUILD
    // Landlock wherever this kernel has it.
    if (syscall(444 /* landlock_create_ruleset */, nullptr, 0, 1) > 0) {
        EXPECT_EQ(ended.out.find("landlock=0"), std::string::npos) << ended.out;
    }
#endif
}

std::string Link(const std::string& path) {
    char target[256] = {};
    return readlink(path.c_str(), target, sizeof target - 1) > 0 ? target : "";
}

// Each helper enters its sandbox after its decoders are set up: it still gets every layer the
// probe gets (a helper that started threads first would lose the empty root).
TEST_F(SandboxTest, EachHelperGetsTheLayersTheProbeGets) {
    const Ended ended = RunProbe({"layers"}, -1, err);
    ASSERT_EQ(ended.code, 0) << Describe(ended);
    ImageHelperClient client(FindImageHelper());
    for (const char* name : {"small.png", "small.tga"}) {
        SCOPED_TRACE(name);
        testsupport::Picture picture(4, 4, {1, 2, 3});
        ASSERT_TRUE(testsupport::SavePicture(picture, dir.File(name)));
        const std::string bytes = testsupport::ReadBytes(dir.File(name));
        DecodeAnswer answer;
        MappedPixels pixels;
        ASSERT_EQ(client.Decode(FindImageType(name)->ilType, false, 64,
                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                answer, pixels),
                  DecodeFailure::None);
        const std::string helper = "/proc/" + std::to_string(client.HelperProcess());
        if (ended.out.find("emptyRoot=1") != std::string::npos) {
            EXPECT_NE(Link(helper + "/ns/mnt"), Link("/proc/self/ns/mnt"));
            EXPECT_NE(Link(helper + "/ns/user"), Link("/proc/self/ns/user"));
        }
    }
    EXPECT_GT(client.HelperProcess(ImageHelperClient::kLight), 0);
    EXPECT_GT(client.HelperProcess(ImageHelperClient::kLibvips), 0);
}

// The light helper's decoders, set up without libvips as that helper sets them up, read their
// formats inside the sandbox: a photo large enough for the packing's threads and the direct
// path's reduced decode, and the old image library's formats.
TEST_F(SandboxTest, TheLightHelpersDecodersReadTheirFormatsInsideTheSandbox) {
    testsupport::Picture picture(2400, 1600, {0, 0, 0});
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.at(x, y) = {(unsigned char)(x / 10), (unsigned char)(y / 7), 90};
    for (const char* name : {"photo.jpg", "photo.bmp", "photo.tga", "photo.sgi"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(testsupport::SavePicture(picture, dir.File(name)));
        const int input = open(dir.File(name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        const Ended decoded =
            RunProbe({"decode-light", std::to_string(FindImageType(name)->ilType)}, input, err);
        close(input);
        EXPECT_FALSE(decoded.signalled) << Describe(decoded);
        EXPECT_EQ(decoded.code, 0) << Describe(decoded);
        EXPECT_NE(decoded.out.find("2400x1600 600x400"), std::string::npos) << Describe(decoded);
    }
}

struct FormatCase {
    const char* suffix;
    bool required;  // false: read where this machine's libraries can also write it
};

TEST_F(SandboxTest, TheImageLibrariesDecodeEveryFormatInsideTheSandbox) {
    const FormatCase cases[] = {{".jpg", true},   {".png", true},  {".tif", true},
                                {".gif", true},   {".webp", true}, {".heic", false},
                                {".avif", false}, {".jxl", false}, {".pnm", false}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.suffix);
        const std::string path = dir.File(std::string("picture") + c.suffix);
        const Ended made = RunProbe({"make", c.suffix, path}, -1, err);
        if (!c.required && !made.signalled && made.code == probe::kNotWritable) continue;
        ASSERT_EQ(made.code, 0) << Describe(made);
        const int input = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        const Ended decoded = RunProbe({"decode"}, input, err);
        close(input);
        EXPECT_FALSE(decoded.signalled) << Describe(decoded);
        EXPECT_EQ(decoded.code, 0) << Describe(decoded);
        EXPECT_NE(decoded.out.find("96x64 3"), std::string::npos) << Describe(decoded);
    }
}

// What a probe inside could reach, taken before and after each attempt.
class World {
  public:
    explicit World(TempDir& dir)
        : victim_(dir.File("victim.txt")),
          folder_(dir.File("")),
          listener_(dir.File("listen.sock")),
          key_(key_t(0x5d000000 | (getpid() & 0xffff))),
          queue_("/duovue-probe-" + std::to_string(getpid())) {
        FILE* file = std::fopen(victim_.c_str(), "w");
        std::fputs("the user's own words\n", file);
        std::fclose(file);
        chmod(victim_.c_str(), 0640);
        sibling_ = fork();
        if (sibling_ == 0)
            for (;;) pause();
        listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", listener_.c_str());
        bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listening_, 4);
    }
    ~World() {
        kill(sibling_, SIGKILL);
        waitpid(sibling_, nullptr, 0);
        close(listening_);
    }

    // Everything that must stay as it is, as one line.
    std::string Now(int err) const {
        std::string out = testsupport::ReadBytes(victim_);
        struct stat info {};
        stat(victim_.c_str(), &info);
        out += " mode " + std::to_string(info.st_mode) + " owner " + std::to_string(info.st_uid) +
               ":" + std::to_string(info.st_gid) + " modified " +
               std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        out += " xattrs " + std::to_string(listxattr(victim_.c_str(), nullptr, 0));
        fstat(err, &info);
        out += " stderr mode " + std::to_string(info.st_mode);
        out +=
            " sibling " + std::string(waitpid(sibling_, nullptr, WNOHANG) == 0 ? "alive" : "gone");
        out += " shm " + std::to_string(shmget(key_, 0, 0) >= 0);
        out += " msg " + std::to_string(msgget(key_, 0) >= 0);
        out += " sem " + std::to_string(semget(key_, 0, 0) >= 0);
        const mqd_t queue = mq_open(queue_.c_str(), O_RDONLY);
        out += " queue " + std::to_string(queue != mqd_t(-1));
        if (queue != mqd_t(-1)) mq_close(queue);
        const int caller = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        out += " connection " + std::to_string(caller >= 0);
        if (caller >= 0) close(caller);
        out += " files";
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            out += " " + entry.path().filename().string();
        return out;
    }

    // The handle of the victim, as the probe takes it: "type:hex".
    std::string Handle() const {
        std::vector<unsigned char> buffer(sizeof(file_handle) + MAX_HANDLE_SZ);
        auto* handle = reinterpret_cast<file_handle*>(buffer.data());
        handle->handle_bytes = MAX_HANDLE_SZ;
        int mount = 0;
        if (name_to_handle_at(AT_FDCWD, victim_.c_str(), handle, &mount, 0) != 0) return "0:";
        std::string out = std::to_string(handle->handle_type) + ":";
        char hex[3];
        for (unsigned i = 0; i < handle->handle_bytes; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", handle->f_handle[i]);
            out += hex;
        }
        return out;
    }

    void Clean() const {
        shmctl(shmget(key_, 0, 0), IPC_RMID, nullptr);
        msgctl(msgget(key_, 0), IPC_RMID, nullptr);
        semctl(semget(key_, 0, 0), 0, IPC_RMID);
        mq_unlink(queue_.c_str());
    }

    const std::string victim_, folder_, listener_;
    const key_t key_;
    const std::string queue_;
    pid_t sibling_ = -1;
    int listening_ = -1;
};

enum class Aim { Nothing, Sibling, Parent, Victim, Handle, Key, Queue, Listener };

struct AttemptCase {
    const char* action;
    Aim aim;
    // The sanitizers' runtimes need this call or the file system: their builds allow it.
    bool relaxedUnderSanitizers;
};

TEST_F(SandboxTest, EveryForbiddenAttemptFailsAndLeavesItsAimUntouched) {
    const AttemptCase cases[] = {
        // Other processes: signals, their descriptors, their memory.
        {"pidfd_send_signal", Aim::Sibling, false},
        {"rt_sigqueueinfo", Aim::Sibling, false},
        {"kill", Aim::Sibling, true},
        {"fcntl_setown", Aim::Sibling, false},
        {"tgkill", Aim::Sibling, true},
        {"pidfd_getfd", Aim::Parent, false},
        {"ptrace", Aim::Parent, true},
        {"process_vm_readv", Aim::Parent, false},
        // A user's file by path or by handle.
        {"utimensat", Aim::Victim, false},
        {"setxattr", Aim::Victim, false},
        {"fchmodat2", Aim::Victim, false},
        {"chmod", Aim::Victim, false},
        {"lchown", Aim::Victim, false},
        {"open", Aim::Victim, true},
        {"open_by_handle_at", Aim::Handle, false},
        {"unlink", Aim::Victim, false},
        {"rename", Aim::Victim, false},
        {"mkdir", Aim::Victim, false},
        {"fchmod_stderr", Aim::Nothing, false},
        // Objects that outlive the helper, and ways out.
        {"shmget", Aim::Key, false},
        {"msgget", Aim::Key, false},
        {"semget", Aim::Key, false},
        {"mq_open", Aim::Queue, false},
        {"socket_connect", Aim::Listener, false},
        {"unshare", Aim::Nothing, false},
        {"mount", Aim::Nothing, false},
        {"fork", Aim::Nothing, true},
        {"execve", Aim::Nothing, true},
        {"keyctl", Aim::Nothing, false},
        {"bpf", Aim::Nothing, false},
        {"perf_event_open", Aim::Nothing, false},
        {"io_uring_setup", Aim::Nothing, false},
        // Memory: executable pages, and memory files past the cap.
        {"mmap_exec", Aim::Nothing, true},
        {"memfd_other", Aim::Nothing, false},
        {"memfd_4g", Aim::Nothing, false},
    };
    World world(dir);
    ASSERT_GT(world.sibling_, 0);
    const std::string before = world.Now(err);
    for (const AttemptCase& c : cases) {
        SCOPED_TRACE(c.action);
#ifdef SANITIZED_BUILD
        if (c.relaxedUnderSanitizers) continue;
#endif
        std::string arg;
        switch (c.aim) {
            case Aim::Nothing:
                break;
            case Aim::Sibling:
                arg = std::to_string(world.sibling_);
                break;
            case Aim::Parent:
                arg = std::to_string(getpid());
                break;
            case Aim::Victim:
                arg = world.victim_;
                break;
            case Aim::Handle:
                arg = world.Handle();
                break;
            case Aim::Key:
                arg = std::to_string(world.key_);
                break;
            case Aim::Queue:
                arg = world.queue_;
                break;
            case Aim::Listener:
                arg = world.listener_;
                break;
        }
        // The picture's descriptor: a file beside the victim, on its file system.
        const int input = open(world.victim_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        const Ended ended = RunProbe({"try", c.action, arg}, input, err);
        close(input);
        const bool killed = ended.signalled && ended.code == SIGSYS;
        const bool refused = !ended.signalled && ended.code == probe::kRefused;
        EXPECT_TRUE(killed || refused) << Describe(ended);
        EXPECT_EQ(world.Now(err), before);
        world.Clean();
    }
}

}  // namespace
