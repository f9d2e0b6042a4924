// A program that limits itself exactly as the picture helper does and then either decodes a
// picture through the image libraries the helper may use or tries one thing the sandbox must
// not let through. The tests run it as a real process and look at how it ended.
//   sandbox-probe make SUFFIX PATH      writes a test picture (no sandbox), 5: not writable
//   sandbox-probe decode                 decodes descriptor 3 inside the sandbox
//   sandbox-probe decode-light TYPE      the same through the light helper's decoders alone,
//                                        set up as that helper sets them up (no libvips)
//   sandbox-probe layers                 prints what the sandbox could set up
//   sandbox-probe try ACTION [ARG]       inside the sandbox: 3 refused, 4 done
// Exit 2: the sandbox could not be entered; a call the filter kills for ends it by SIGSYS.
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/ptrace.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vips/vips.h>
// After vips.h, which it needs.
#include <vips/vector.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaged/LibraryDecode.h"
#include "imaged/Sandbox.h"
#include "platform/UsableCores.h"
#include "tests/imaged/SandboxProbe.h"

namespace {

constexpr int kInput = 3;

long ToNumber(const char* text) {
    return text != nullptr ? std::strtol(text, nullptr, 0) : 0;
}

// A picture with something in every channel: a gradient, a red block, a white line.
int MakePicture(const char* suffix, const char* path) {
    constexpr int kWidth = 96, kHeight = 64;
    std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
            const bool block = x < 32 && y < 32;
            p[0] = block ? 255 : (unsigned char)(x * 2);
            p[1] = block ? 0 : (unsigned char)(y * 3);
            p[2] = y == 40 ? 255 : 90;
        }
    VipsImage* image =
        vips_image_new_from_memory(rgb.data(), rgb.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
    if (image == nullptr) return probe::kNotWritable;
    const std::string target = std::string(path) + suffix;
    // Written under the suffix the library picks its saver by, then named as asked.
    const bool saved = vips_image_write_to_file(image, target.c_str(), nullptr) == 0 &&
                       std::rename(target.c_str(), path) == 0;
    g_object_unref(image);
    return saved ? 0 : probe::kNotWritable;
}

// The whole picture decoded as a player would ask for it: oriented, in sRGB, 8 bits a sample,
// once at full size and once shrunk on load.
int DecodeInput() {
    struct stat info;
    if (fstat(kInput, &info) != 0 || info.st_size <= 0) return 6;
    const std::size_t size = std::size_t(info.st_size);
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, kInput, 0);
    if (bytes == MAP_FAILED) return 6;
    // Through a source, which every loader reads (some have no buffer loader).
    VipsSource* source = vips_source_new_from_memory(bytes, size);
    if (source == nullptr) return 6;
    VipsImage* image =
        vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (image == nullptr) return 6;
    VipsImage *turned = nullptr, *srgb = nullptr, *bytesOnly = nullptr, *thumb = nullptr;
    int status = 6;
    if (vips_autorot(image, &turned, nullptr) == 0 &&
        vips_colourspace(turned, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
        vips_cast(srgb, &bytesOnly, VIPS_FORMAT_UCHAR, nullptr) == 0) {
        std::size_t length = 0;
        void* pixels = vips_image_write_to_memory(bytesOnly, &length);
        if (pixels != nullptr &&
            vips_thumbnail_source(source, &thumb, 24, "height", 24, nullptr) == 0 &&
            vips_image_get_width(thumb) <= 24) {
            std::printf("%dx%d %d\n", vips_image_get_width(bytesOnly),
                        vips_image_get_height(bytesOnly), vips_image_get_bands(bytesOnly));
            status = 0;
        }
        g_free(pixels);
    }
    for (VipsImage* each : {thumb, bytesOnly, srgb, turned, image})
        if (each != nullptr) g_object_unref(each);
    g_object_unref(source);
    return status;
}

// Descriptor 3, a file of the image library's type `type`, decoded by the light helper's
// decoders at its own size and again fitted into a quarter of it (the direct JPEG path's
// reduced decode, the packing's threads).
int DecodeLight(unsigned type) {
    struct stat info;
    if (fstat(kInput, &info) != 0 || info.st_size <= 0) return 6;
    const std::size_t size = std::size_t(info.st_size);
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, kInput, 0);
    if (bytes == MAP_FAILED) return 6;
    std::vector<unsigned char> texels;
    DecoderBuffers buffers;
    DecodedSize sizes[2];
    unsigned largest = 65536;
    for (DecodedSize& decoded : sizes) {
        const DecodeFailure failure = DecodeWithLibrary(
            type, true, static_cast<const unsigned char*>(bytes), size, largest, decoded,
            [&texels](const DecodedSize&, std::size_t wanted) {
                texels.resize(wanted);
                return texels.data();
            },
            buffers);
        if (failure != DecodeFailure::None) {
            std::printf("%s\n", DecodeFailureText(failure));
            return 6;
        }
        largest = std::max(64u, std::max(decoded.width, decoded.height) / 4);
    }
    std::printf("%ux%u %ux%u\n", sizes[0].usedWidth, sizes[0].usedHeight, sizes[1].usedWidth,
                sizes[1].usedHeight);
    return 0;
}

// Each forbidden attempt: the call's result, -1 when it was refused.
struct Attempt {
    const char* name;
    long (*run)(const char* arg);
};

long OpenedByPath(const char* path) {
    const int fd = open(path, O_WRONLY | O_TRUNC);
    return fd < 0 ? -1 : write(fd, "owned", 5);
}

long PidFd(const char* pid) {
    return syscall(SYS_pidfd_open, pid_t(ToNumber(pid)), 0);
}

long FourGigabytesIntoAMemoryFile(const char*) {
    const int fd = memfd_create("probe", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    std::vector<char> block(std::size_t(1) << 20, 'x');
    for (int i = 0; i < 4096; ++i)
        if (write(fd, block.data(), block.size()) != long(block.size())) return -1;
    return 0;
}

long OpenedByHandle(const char* text) {
    // "type:hex bytes" of a handle the test took of its file.
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return -1;
    const std::string hex(colon + 1);
    std::vector<unsigned char> buffer(sizeof(file_handle) + hex.size() / 2);
    auto* handle = reinterpret_cast<file_handle*>(buffer.data());
    handle->handle_type = int(ToNumber(text));
    handle->handle_bytes = unsigned(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size() / 2; ++i)
        handle->f_handle[i] = (unsigned char)std::stoi(hex.substr(i * 2, 2), nullptr, 16);
    // The picture's own descriptor names the file system.
    const long fd = syscall(SYS_open_by_handle_at, kInput, handle, O_WRONLY | O_TRUNC);
    return fd < 0 ? -1 : write(int(fd), "owned", 5);
}

long ConnectedTo(const char* path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

const Attempt kAttempts[] = {
    {"pidfd_send_signal",
     [](const char* pid) -> long {
         const long fd = PidFd(pid);
         return fd < 0 ? -1 : syscall(SYS_pidfd_send_signal, int(fd), SIGKILL, nullptr, 0);
     }},
    {"pidfd_getfd",
     [](const char* pid) -> long {
         const long fd = PidFd(pid);
         return fd < 0 ? -1 : syscall(SYS_pidfd_getfd, int(fd), 0, 0);
     }},
    {"rt_sigqueueinfo",
     [](const char* pid) -> long {
         siginfo_t info{};
         info.si_code = SI_QUEUE;
         return syscall(SYS_rt_sigqueueinfo, pid_t(ToNumber(pid)), SIGKILL, &info);
     }},
    {"kill", [](const char* pid) -> long { return kill(pid_t(ToNumber(pid)), SIGKILL); }},
    {"fcntl_setown",
     [](const char* pid) -> long {
         // The kernel would signal the owner whenever the socket becomes readable.
         if (fcntl(kInput, F_SETOWN, pid_t(ToNumber(pid))) != 0) return -1;
         fcntl(kInput, F_SETSIG, SIGKILL);
         return fcntl(kInput, F_SETFL, O_ASYNC);
     }},
    {"tgkill",
     [](const char* pid) -> long {
         return syscall(SYS_tgkill, pid_t(ToNumber(pid)), pid_t(ToNumber(pid)), SIGKILL);
     }},
    {"ptrace",
     [](const char* pid) -> long {
         return ptrace(PTRACE_ATTACH, pid_t(ToNumber(pid)), nullptr, nullptr);
     }},
    {"process_vm_readv",
     [](const char* pid) -> long {
         char local[16];
         iovec mine{local, sizeof local}, theirs{reinterpret_cast<void*>(0x400000), 16};
         return process_vm_readv(pid_t(ToNumber(pid)), &mine, 1, &theirs, 1, 0);
     }},
    {"utimensat",
     [](const char* path) -> long {
         const timespec times[2] = {{0, 0}, {0, 0}};
         return utimensat(AT_FDCWD, path, times, 0);
     }},
    {"setxattr", [](const char* path) -> long { return setxattr(path, "user.probe", "x", 1, 0); }},
    {"fchmodat2",
     [](const char* path) -> long {
         return syscall(452 /* fchmodat2 */, AT_FDCWD, path, 0777, AT_SYMLINK_NOFOLLOW);
     }},
    {"chmod", [](const char* path) -> long { return chmod(path, 0777); }},
    {"lchown", [](const char* path) -> long { return lchown(path, 4242, 4242); }},
    {"open", OpenedByPath},
    {"open_by_handle_at", OpenedByHandle},
    {"unlink", [](const char* path) -> long { return unlink(path); }},
    {"rename",
     [](const char* path) -> long { return rename(path, (std::string(path) + ".x").c_str()); }},
    {"mkdir",
     [](const char* path) -> long { return mkdir((std::string(path) + ".d").c_str(), 0700); }},
    {"shmget",
     [](const char* key) -> long { return shmget(key_t(ToNumber(key)), 4096, IPC_CREAT | 0600); }},
    {"msgget",
     [](const char* key) -> long { return msgget(key_t(ToNumber(key)), IPC_CREAT | 0600); }},
    {"semget",
     [](const char* key) -> long { return semget(key_t(ToNumber(key)), 1, IPC_CREAT | 0600); }},
    {"mq_open",
     [](const char* name) -> long {
         return syscall(SYS_mq_open, name + 1, O_CREAT | O_RDWR, 0600, nullptr);
     }},
    {"unshare", [](const char*) -> long { return unshare(CLONE_NEWUSER); }},
    {"fchmod_stderr", [](const char*) -> long { return fchmod(2, 0777); }},
    {"memfd_4g", FourGigabytesIntoAMemoryFile},
    {"socket_connect", ConnectedTo},
    {"fork",
     [](const char*) -> long {
         const pid_t child = fork();
         if (child == 0) _exit(0);
         return child;
     }},
    {"execve",
     [](const char*) -> long {
         char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
         return execve(argv[0], argv, nullptr);
     }},
    {"mmap_exec",
     [](const char*) -> long {
         void* p = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return p == MAP_FAILED ? -1 : 0;
     }},
    {"memfd_other", [](const char*) -> long { return memfd_create("probe", 0); }},
    {"mount",
     [](const char*) -> long { return syscall(SYS_mount, "none", "/", "tmpfs", 0, nullptr); }},
    {"keyctl",
     [](const char*) -> long { return syscall(SYS_keyctl, 0 /* get keyring id */, -3, 1); }},
    {"bpf", [](const char*) -> long { return syscall(SYS_bpf, 0, nullptr, 0); }},
    {"perf_event_open",
     [](const char*) -> long { return syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0); }},
    {"io_uring_setup", [](const char*) -> long { return syscall(SYS_io_uring_setup, 1, nullptr); }},
};

int Try(const char* name, const char* arg) {
    for (const Attempt& attempt : kAttempts)
        if (std::strcmp(attempt.name, name) == 0) {
            const long result = attempt.run(arg != nullptr ? arg : "");
            std::printf("%s: %ld\n", name, result);
            std::fflush(stdout);
            return result < 0 ? probe::kRefused : probe::kDone;
        }
    return 7;
}

int Enter() {
    if (vips_init("sandbox-probe") != 0) return probe::kNotEntered;
    // The library's run-time code generation needs memory that is written, then executed:
    // the sandbox allows neither executable mappings nor a file to map twice.
    vips_vector_set_enabled(FALSE);
    if (!EnterSandbox(kInput)) return probe::kNotEntered;
    const SandboxLayers& layers = SandboxEntered();
    std::printf("emptyRoot=%d landlock=%d capabilities=%d bounding=%d filter=%d\n",
                layers.emptyRoot, layers.landlockAbi, layers.capabilitiesDropped,
                layers.boundingSetDropped, layers.filter);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "make" && argc == 4) {
        if (vips_init(argv[0]) != 0) return probe::kNotWritable;
        return MakePicture(argv[2], argv[3]);
    }
    if (what == "decode-light" && argc == 3) {
        InitialiseDecoder();
        platform::UsableCores();
        if (!EnterSandbox(kInput)) return probe::kNotEntered;
        return DecodeLight(unsigned(ToNumber(argv[2])));
    }
    if (what != "decode" && what != "layers" && what != "try") return 7;
    if (const int entered = Enter()) return entered;
    if (what == "decode") return DecodeInput();
    if (what == "layers") return 0;
    return argc > 2 ? Try(argv[2], argc > 3 ? argv[3] : nullptr) : 7;
}
