#include "imaged/SandboxIsolation.h"

#include <errno.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Where the empty root is mounted before the process pivots into it: the first that exists.
const char* const kMountPoints[] = {"/tmp", "/mnt", "/proc", "/dev"};

bool SingleThreaded() {
    // Counted before anything is taken away; /proc may be missing in a strange container.
    FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return false;
    char line[256];
    int threads = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
    std::fclose(status);
    return threads == 1;
}

// Landlock's calls and bits, by number, so that an older header still builds.
constexpr long kCreateRuleset = 444;
constexpr long kRestrictSelf = 446;
constexpr std::uint32_t kRulesetVersion = 1;

struct RulesetAttributes {
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};

// Per ABI: the file accesses it knows, whether it knows network rules, whether it scopes.
struct LandlockAbi {
    std::uint64_t fs;
    std::uint64_t net;
    std::uint64_t scoped;
    std::size_t attributeBytes;
};
constexpr std::uint64_t kFsV1 = (std::uint64_t(1) << 13) - 1;  // execute .. make symlink
constexpr std::uint64_t kRefer = std::uint64_t(1) << 13;
constexpr std::uint64_t kTruncate = std::uint64_t(1) << 14;
constexpr std::uint64_t kIoctlDev = std::uint64_t(1) << 15;
constexpr std::uint64_t kTcp = 3;     // bind and connect
constexpr std::uint64_t kScopes = 3;  // abstract Unix sockets and signals
const LandlockAbi kLandlockAbis[] = {
    {kFsV1, 0, 0, 8},
    {kFsV1 | kRefer, 0, 0, 8},
    {kFsV1 | kRefer | kTruncate, 0, 0, 8},
    {kFsV1 | kRefer | kTruncate, kTcp, 0, 16},
    {kFsV1 | kRefer | kTruncate | kIoctlDev, kTcp, 0, 16},
    {kFsV1 | kRefer | kTruncate | kIoctlDev, kTcp, kScopes, 24},
};

}  // namespace

bool EnterEmptyRoot() {
    if (!SingleThreaded()) return false;
    const char* point = nullptr;
    for (const char* candidate : kMountPoints)
        if (access(candidate, F_OK) == 0) {
            point = candidate;
            break;
        }
    if (point == nullptr || unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // Nothing done in here may reach the mounts outside.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const unsigned long flags = MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC;
    if (mount("none", point, "tmpfs", flags, "size=4k,nr_inodes=2,mode=0555") != 0) return false;
    if (chdir(point) != 0 || syscall(SYS_pivot_root, ".", ".") != 0) return false;
    // The old root is stacked under the new one: detached, nothing of it is reachable.
    if (umount2(".", MNT_DETACH) != 0) return false;
    return chdir("/") == 0;
}

bool DropCapabilities(bool& bounding) {
    // Root without capabilities would get them back on exec, and by changing user ids: the
    // bits lock that away (only a process that may set them, root or the namespace's owner).
    const unsigned long locked = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                 SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED |
                                 SECBIT_NO_CAP_AMBIENT_RAISE | SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;
    prctl(PR_SET_SECUREBITS, locked, 0, 0, 0);
    bounding = true;
    for (unsigned long cap = 0; cap <= 63; ++cap) {
        if (prctl(PR_CAPBSET_READ, cap, 0, 0, 0) < 0) break;  // past the kernel's last one
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) bounding = false;
    }
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capset, &header, none) != 0) return false;
    __user_cap_data_struct now[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, now) != 0) return false;
    for (const auto& set : now)
        if (set.effective != 0 || set.permitted != 0 || set.inheritable != 0) return false;
    return true;
}

int RefuseEveryPath() {
    const long abi = syscall(kCreateRuleset, nullptr, 0, kRulesetVersion);
    if (abi <= 0) return 0;
    const std::size_t known = std::size(kLandlockAbis);
    const LandlockAbi& use =
        kLandlockAbis[std::size_t(abi) < known ? std::size_t(abi) - 1 : known - 1];
    const RulesetAttributes attributes{use.fs, use.net, use.scoped};
    // No rule is added: every handled access is refused everywhere.
    const long ruleset = syscall(kCreateRuleset, &attributes, use.attributeBytes, 0);
    if (ruleset < 0) return 0;
    const bool restricted = syscall(kRestrictSelf, ruleset, 0) == 0;
    close(int(ruleset));
    return restricted ? int(abi) : 0;
}
