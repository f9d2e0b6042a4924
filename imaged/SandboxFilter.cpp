#include "imaged/SandboxFilter.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "imaged/SandboxBuild.h"

namespace {

enum class Verdict { Allow, Refuse, NoSuchCall };

// What the one compared argument is compared with: a number, or a value known only when
// the filter is loaded.
enum class Against { Value, Socket, Self };

struct Rule {
    const char* call;
    Verdict verdict;
    int arg = -1;  // -1: every call of that name
    scmp_compare op = SCMP_CMP_EQ;
    std::uint64_t mask = 0;  // for SCMP_CMP_MASKED_EQ
    std::uint64_t value = 0;
    Against against = Against::Value;
};

constexpr std::uint64_t kAnswerMemfd = MFD_CLOEXEC | MFD_ALLOW_SEALING;
constexpr std::uint64_t kNamespaces = CLONE_NEWNS | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET |
                                      CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWCGROUP;

// Measured: the calls of the request loop, the packing threads, the C library, and the
// decoders on pictures of every format they read (tests/imaged/SandboxProbe decodes each
// under this list). Anything else ends the process.
const Rule kRules[] = {
    // The request loop: its socket, the memory files it is given and makes.
    {"recvmsg", Verdict::Allow, 0, SCMP_CMP_EQ, 0, 0, Against::Socket},
    {"sendmsg", Verdict::Allow, 0, SCMP_CMP_EQ, 0, 0, Against::Socket},
    {"poll", Verdict::Allow},
    {"ppoll", Verdict::Allow},
    {"memfd_create", Verdict::Allow, 1, SCMP_CMP_EQ, 0, kAnswerMemfd},
    {"ftruncate", Verdict::Allow},
    // Descriptor flags and seals only: an owner (F_SETOWN, F_SETSIG) or a lease would have
    // the kernel signal another process for it.
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_DUPFD},
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_DUPFD_CLOEXEC},
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_GETFD},
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_SETFD},
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_GETFL},
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_SETFL},
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_ADD_SEALS},
    {"fcntl", Verdict::Allow, 1, SCMP_CMP_EQ, 0, F_GET_SEALS},
    {"fstat", Verdict::Allow},
    {"newfstatat", Verdict::Allow, 3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH},
    {"newfstatat", Verdict::Refuse, 3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0},
    {"statx", Verdict::Allow, 2, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH},
    {"statx", Verdict::Refuse, 2, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0},
    {"lseek", Verdict::Allow},
    {"close", Verdict::Allow},
    // Library warnings go to standard error (output, too, is the null device).
    {"write", Verdict::Allow, 0, SCMP_CMP_LE, 0, 2},
    {"writev", Verdict::Allow, 0, SCMP_CMP_LE, 0, 2},
    {"write", Verdict::Refuse, 0, SCMP_CMP_GT, 0, 2},
    {"read", Verdict::Refuse},
    // Memory, never executable: whatever code the decoders run was loaded before.
    {"mmap", Verdict::Allow, 2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0},
    {"mmap", Verdict::Refuse, 2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC},
    {"mprotect", Verdict::Allow, 2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0},
    {"mprotect", Verdict::Refuse, 2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC},
    {"pkey_mprotect", Verdict::Refuse},
    {"munmap", Verdict::Allow},
    {"mremap", Verdict::Allow},
    {"madvise", Verdict::Allow},
    {"brk", Verdict::Allow},
    // Threads (the packing bands, the decoders' own), never processes. clone3 passes its
    // flags in memory the filter cannot see: told it does not exist, the C library uses clone.
    {"clone", Verdict::Allow, 0, SCMP_CMP_MASKED_EQ, CLONE_THREAD | kNamespaces, CLONE_THREAD},
    {"clone", Verdict::Refuse, 0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0},
    {"clone3", Verdict::NoSuchCall},
    {"futex", Verdict::Allow},
    {"set_robust_list", Verdict::Allow},
    {"rseq", Verdict::Allow},
    {"sched_yield", Verdict::Allow},
    {"sched_getaffinity", Verdict::Allow},
    {"getpid", Verdict::Allow},
    {"gettid", Verdict::Allow},
    {"exit", Verdict::Allow},
    {"exit_group", Verdict::Allow},
    {"restart_syscall", Verdict::Allow},
    // Signals: its own handlers, and abort's signal to itself.
    {"rt_sigaction", Verdict::Allow},
    {"rt_sigprocmask", Verdict::Allow},
    {"rt_sigreturn", Verdict::Allow},
    {"sigaltstack", Verdict::Allow},
    {"kill", Verdict::Allow, 0, SCMP_CMP_EQ, 0, 0, Against::Self},
    {"tgkill", Verdict::Allow, 0, SCMP_CMP_EQ, 0, 0, Against::Self},
    // Time, its own CPU limit renewed before each decode, randomness.
    {"clock_gettime", Verdict::Allow},
    {"clock_nanosleep", Verdict::Allow},
    {"nanosleep", Verdict::Allow},
    {"gettimeofday", Verdict::Allow},
    {"getrusage", Verdict::Allow},
    {"times", Verdict::Allow},
    {"prlimit64", Verdict::Allow, 0, SCMP_CMP_EQ, 0, 0},
    {"getrandom", Verdict::Allow},
    {"uname", Verdict::Allow},
    {"sysinfo", Verdict::Allow},
    // Thread names, and the libraries' questions about a terminal or a file: refused.
    {"prctl", Verdict::Allow, 0, SCMP_CMP_EQ, 0, PR_SET_NAME},
    {"prctl", Verdict::Refuse, 0, SCMP_CMP_NE, 0, PR_SET_NAME},
    {"ioctl", Verdict::Refuse},
    {"open", Verdict::Refuse},
    {"openat", Verdict::Refuse},
    {"openat2", Verdict::Refuse},
    {"access", Verdict::Refuse},
    {"faccessat", Verdict::Refuse},
    {"faccessat2", Verdict::Refuse},
    {"readlink", Verdict::Refuse},
    {"readlinkat", Verdict::Refuse},
    {"stat", Verdict::Refuse},
    {"lstat", Verdict::Refuse},
    {"getcwd", Verdict::Refuse},
    {"umask", Verdict::Refuse},
    // The logging library asks whether standard error is the journal's socket.
    {"getpeername", Verdict::Refuse},
};

// The sanitizers' runtimes read the process's maps and threads from /proc, stop the threads
// with ptrace from a helper process of their own to look for leaks, and start a symboliser
// when they report. Their builds allow these on top of the list above.
const Rule kSanitizerRules[] = {
    {"openat", Verdict::Allow},
    {"readlink", Verdict::Allow},
    {"readlinkat", Verdict::Allow},
    {"read", Verdict::Allow},
    {"pread64", Verdict::Allow},
    {"getdents64", Verdict::Allow},
    {"getdents", Verdict::Allow},
    {"newfstatat", Verdict::Allow},
    {"open", Verdict::Allow},
    {"write", Verdict::Allow},
    {"clone", Verdict::Allow},
    {"fork", Verdict::Allow},
    {"vfork", Verdict::Allow},
    {"execve", Verdict::Allow},
    {"wait4", Verdict::Allow},
    {"getppid", Verdict::Allow},
    {"waitid", Verdict::Allow},
    {"ptrace", Verdict::Allow},
    {"prctl", Verdict::Allow},
    {"pipe2", Verdict::Allow},
    {"dup2", Verdict::Allow},
    {"dup3", Verdict::Allow},
    {"mmap", Verdict::Allow},
    {"mprotect", Verdict::Allow},
    {"kill", Verdict::Allow},
    {"tgkill", Verdict::Allow},
    {"sched_setaffinity", Verdict::Allow},
    {"setrlimit", Verdict::Allow},
    {"prlimit64", Verdict::Allow},
};

std::uint32_t Action(Verdict verdict) {
    switch (verdict) {
        case Verdict::Allow:
            return SCMP_ACT_ALLOW;
        case Verdict::Refuse:
            return SCMP_ACT_ERRNO(EPERM);
        case Verdict::NoSuchCall:
            return SCMP_ACT_ERRNO(ENOSYS);
    }
    return SCMP_ACT_KILL_PROCESS;
}

bool AddRule(scmp_filter_ctx filter, const Rule& rule, int socket) {
    const int call = seccomp_syscall_resolve_name(rule.call);
    // A call this machine does not have (poll on some, say) needs no rule.
    if (call == __NR_SCMP_ERROR) return true;
    if (rule.arg < 0) return seccomp_rule_add(filter, Action(rule.verdict), call, 0) == 0;
    std::uint64_t value = rule.value;
    if (rule.against == Against::Socket) value = std::uint64_t(socket);
    if (rule.against == Against::Self) value = std::uint64_t(getpid());
    const scmp_arg_cmp compare = rule.op == SCMP_CMP_MASKED_EQ
                                     ? scmp_arg_cmp{unsigned(rule.arg), rule.op, rule.mask, value}
                                     : scmp_arg_cmp{unsigned(rule.arg), rule.op, value, 0};
    return seccomp_rule_add_array(filter, Action(rule.verdict), call, 1, &compare) == 0;
}

// Whether the sanitizers' table has its own rule for the call, which then replaces ours.
[[maybe_unused]] bool RelaxedForSanitizers(const char* call) {
    for (const Rule& rule : kSanitizerRules)
        if (std::strcmp(rule.call, call) == 0) return true;
    return false;
}

}  // namespace

bool LoadCallFilter(int socket) {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr) return false;
    bool ok = true;
#ifdef DUOVUE_SANITIZED
    for (const Rule& rule : kRules)
        if (!RelaxedForSanitizers(rule.call)) ok = ok && AddRule(filter, rule, socket);
#else
    for (const Rule& rule : kRules) ok = ok && AddRule(filter, rule, socket);
#endif
#ifdef DUOVUE_SANITIZED
    for (const Rule& rule : kSanitizerRules) ok = ok && AddRule(filter, rule, socket);
#endif
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}
