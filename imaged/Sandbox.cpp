#include "imaged/Sandbox.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

// The sanitizers reserve terabytes of address space and start a symboliser when they report:
// under them the address-space cap and the filter would only hide what they find.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DUOVUE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DUOVUE_SANITIZED 1
#endif
#endif

namespace {

// Enough for the largest picture allowed (2^27 pixels) in the library's buffer, its
// conversion and the packed copy, with room for the libraries themselves. (Unused in the
// sanitizer builds, which go without the cap and the filter.)
[[maybe_unused]] constexpr rlim_t kAddressSpace = rlim_t(3) << 30;
constexpr rlim_t kOpenFiles = 32;

bool Limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

// System calls that make a new file, process or socket, change the file system or reach
// another process. Refused with EPERM rather than fatal, so that a library that tries one on
// a strange input fails the decode instead of the helper.
[[maybe_unused]] const int kRefused[] = {
    SCMP_SYS(open),
    SCMP_SYS(openat),
    SCMP_SYS(openat2),
    SCMP_SYS(creat),
    SCMP_SYS(execve),
    SCMP_SYS(execveat),
    SCMP_SYS(fork),
    SCMP_SYS(vfork),
    SCMP_SYS(socket),
    SCMP_SYS(socketpair),
    SCMP_SYS(connect),
    SCMP_SYS(bind),
    SCMP_SYS(listen),
    SCMP_SYS(accept),
    SCMP_SYS(accept4),
    SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_writev),
    SCMP_SYS(process_vm_readv),
    SCMP_SYS(mkdir),
    SCMP_SYS(mkdirat),
    SCMP_SYS(unlink),
    SCMP_SYS(unlinkat),
    SCMP_SYS(rename),
    SCMP_SYS(renameat),
    SCMP_SYS(renameat2),
    SCMP_SYS(link),
    SCMP_SYS(linkat),
    SCMP_SYS(symlink),
    SCMP_SYS(symlinkat),
    SCMP_SYS(chmod),
    SCMP_SYS(fchmodat),
    SCMP_SYS(chown),
    SCMP_SYS(fchownat),
    SCMP_SYS(truncate),
    SCMP_SYS(mknod),
    SCMP_SYS(mknodat),
    SCMP_SYS(mount),
    SCMP_SYS(umount2),
    SCMP_SYS(chdir),
    SCMP_SYS(chroot),
    SCMP_SYS(setsid),
    SCMP_SYS(setpgid),
    SCMP_SYS(ioctl),
    SCMP_SYS(perf_event_open),
    SCMP_SYS(bpf),
    SCMP_SYS(setrlimit),
    SCMP_SYS(io_uring_setup),
};

bool InstallFilter() {
#ifdef DUOVUE_SANITIZED
    return true;
#else
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) return false;
    bool ok = true;
    for (int call : kRefused)
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) == 0;
    // Threads may be made (packing uses a few), processes may not. clone3 passes its flags in
    // memory the filter cannot see: refusing it as unknown makes the C library use clone.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) == 0;
    // Signals only to itself (abort raises one).
    const pid_t self = getpid();
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(kill), 1,
                                SCMP_A0(SCMP_CMP_NE, scmp_datum_t(self))) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(tgkill), 1,
                                SCMP_A0(SCMP_CMP_NE, scmp_datum_t(self))) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(tkill), 0) == 0;
    // prlimit on itself only: the CPU time is renewed before each decode.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prlimit64), 1,
                                SCMP_A0(SCMP_CMP_NE, 0)) == 0;
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
#endif
}

}  // namespace

bool EnterSandbox(int keep) {
    // Whatever the parent left open (a host program's files and sockets) is not ours.
    if (syscall(SYS_close_range, unsigned(keep + 1), ~0u, 0) != 0)
        for (int fd = keep + 1; fd < 1024; ++fd) close(fd);
    signal(SIGPIPE, SIG_IGN);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    // A crash leaves no core file of somebody's picture behind.
    if (!Limit(RLIMIT_CORE, 0, 0) || !Limit(RLIMIT_NOFILE, kOpenFiles, kOpenFiles)) return false;
#ifndef DUOVUE_SANITIZED
    if (!Limit(RLIMIT_AS, kAddressSpace, kAddressSpace)) return false;
#endif
    return InstallFilter();
}

void LimitCpuTime(unsigned seconds) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    const rlimit limit{used + seconds, RLIM_INFINITY};
    prlimit(0, RLIMIT_CPU, &limit, nullptr);
}
