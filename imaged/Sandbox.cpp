#include "imaged/Sandbox.h"

#include <errno.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "imaged/SandboxBuild.h"
#include "imaged/SandboxFilter.h"
#include "imaged/SandboxIsolation.h"

namespace {

// Enough for the largest picture allowed (2^27 pixels) in the library's buffer, its
// conversion and the packed copy, with room for the libraries themselves. (Unused in the
// sanitizer builds, whose runtimes reserve terabytes of address space.)
[[maybe_unused]] constexpr rlim_t kAddressSpace = rlim_t(3) << 30;
constexpr rlim_t kOpenFiles = 32;

SandboxLayers entered;

bool Limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

}  // namespace

bool EnterSandbox(int keep) {
    entered = SandboxLayers{};
    // Whatever the parent left open (a host program's files and sockets) is not ours.
    if (syscall(SYS_close_range, unsigned(keep + 1), ~0u, 0) != 0)
        for (int fd = keep + 1; fd < 1024; ++fd) close(fd);
    signal(SIGPIPE, SIG_IGN);
    // A write past the file size cap fails rather than ending the helper.
    signal(SIGXFSZ, SIG_IGN);
    // A crash leaves no core file of somebody's picture behind. Memory files are pages of
    // their own, outside the address space: the size cap bounds each one.
    if (!Limit(RLIMIT_CORE, 0, 0) || !Limit(RLIMIT_NOFILE, kOpenFiles, kOpenFiles) ||
        !Limit(RLIMIT_FSIZE, kLargestPixelFile, kLargestPixelFile))
        return false;
#ifndef DUOVUE_SANITIZED
    if (!Limit(RLIMIT_AS, kAddressSpace, kAddressSpace)) return false;
    // The sanitizers' runtimes read /proc while they run: their builds keep the file system.
    entered.emptyRoot = EnterEmptyRoot();
#endif
    entered.capabilitiesDropped = DropCapabilities(entered.boundingSetDropped);
    if (!entered.capabilitiesDropped) return false;
#ifdef DUOVUE_SANITIZED
    // Dropping capabilities made the process undumpable; the leak checker's tracer then cannot
    // read its threads.
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
#endif
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
#ifndef DUOVUE_SANITIZED
    entered.landlockAbi = RefuseEveryPath();
#endif
    entered.filter = LoadCallFilter(keep);
    return entered.filter;
}

const SandboxLayers& SandboxEntered() {
    return entered;
}

void LimitCpuTime(unsigned seconds) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    const rlimit limit{used + seconds, RLIM_INFINITY};
    prlimit(0, RLIMIT_CPU, &limit, nullptr);
}
