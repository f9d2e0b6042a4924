// The cores a process may use, read in children whose affinity mask is narrowed as taskset
// narrows it, the processor quota lines of control groups, and the threads and buffers the
// player sizes by the cores.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UsableCores.h"

namespace {

// The cores of this process's mask, lowest first.
std::vector<int> MaskCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    return cores;
}

// What a child pinned to the first `count` cores of the mask reads; -1 when the child failed.
int CoresReadUnder(const std::vector<int>& mask, unsigned count) {
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (unsigned i = 0; i < count; ++i) CPU_SET(mask[i], &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(255);
        // The count goes back as the exit status.
        _exit(int(std::min(platform::ReadUsableCores(), 254u)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

TEST(UsableCoresTest, FollowTheAffinityMaskWithinTheQuota) {
    const std::vector<int> mask = MaskCores();
    ASSERT_FALSE(mask.empty());
    // A control group's quota bounds every mask alike: the whole mask's reading is the bound.
    const unsigned whole = platform::ReadUsableCores();
    EXPECT_GE(whole, 1u);
    EXPECT_LE(whole, mask.size());
    EXPECT_EQ(platform::UsableCores(), whole);
    const unsigned counts[] = {1, 2, 4, unsigned(mask.size())};
    for (unsigned count : counts) {
        if (count > mask.size()) continue;
        SCOPED_TRACE(count);
        EXPECT_EQ(CoresReadUnder(mask, count), int(std::min(count, std::min(whole, 254u))));
    }
}

// Writes the text to the file; false when it cannot be written.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.flush();
    return bool(file);
}

// A child in a control group of its own whose processor quota is 1.5 cores reads 2 (within
// its mask). Making the group takes the rights of the machine's owner: without them, or
// without a processor controller, there is nothing to run.
TEST(UsableCoresTest, FollowTheControlGroupsQuota) {
    struct Kind {
        const char* hierarchy;
        long magic;  // of the file system that mounts it
        const char* quotaFile;
        const char* quota;
        const char* processFile;
    };
    const Kind kinds[] = {
        {"/sys/fs/cgroup/cpu", CGROUP_SUPER_MAGIC, "cpu.cfs_quota_us", "150000", "cgroup.procs"},
        {"/sys/fs/cgroup", CGROUP2_SUPER_MAGIC, "cpu.max", "150000 100000", "cgroup.procs"},
    };
    const unsigned whole = platform::ReadUsableCores();
    int tried = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.hierarchy);
        // Beside a v1 hierarchy, /sys/fs/cgroup is a plain folder that takes any file.
        struct statfs mounted {};
        if (statfs(kind.hierarchy, &mounted) != 0 || long(mounted.f_type) != kind.magic) continue;
        const std::string group =
            std::string(kind.hierarchy) + "/duovue-cores-test-" + std::to_string(getpid());
        if (mkdir(group.c_str(), 0755) != 0) continue;
        if (WriteFile(group + "/" + kind.quotaFile, kind.quota)) {
            ++tried;
            const pid_t child = fork();
            if (child == 0) {
                if (!WriteFile(group + "/" + kind.processFile, std::to_string(getpid())))
                    _exit(255);
                _exit(int(std::min(platform::ReadUsableCores(), 254u)));
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 255) << "cannot join " << group;
            EXPECT_EQ(unsigned(WEXITSTATUS(status)), std::min(whole, 2u));
        }
        rmdir(group.c_str());
    }
    if (tried == 0) GTEST_SKIP() << "no control group with a processor quota can be made here";
}

TEST(UsableCoresTest, QuotaLinesGiveWholeCoresRoundedUp) {
    struct Case {
        std::string_view line;
        unsigned cores;  // 0: no limit
    };
    const Case cases[] = {
        {"max 100000", 0},
        {"200000 100000", 2},
        {"150000 100000", 2},
        {"50000 100000", 1},
        {"1 100000", 1},
        {"1500000 100000", 15},
        {"-1 100000", 0},
        {"100000 0", 0},
        {"", 0},
        {" ", 0},
        {"100000", 0},
        {"abc 100000", 0},
        {"100000 abc", 0},
        {"400000 100000\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::CoresOfQuota(c.line), c.cores);
    }
}

TEST(UsableCoresTest, SizesFollowTheCores) {
    struct Case {
        unsigned cores;
        platform::CoreSizes sizes;  // picture and decoder threads, a frame a decoder thread,
                                    // converter threads, queued frames
    };
    const Case cases[] = {
        {0, {1, 1, false, 1, 1}},  {1, {1, 1, false, 1, 1}},  {2, {2, 2, false, 2, 2}},
        {3, {3, 2, true, 3, 2}},   {4, {4, 2, true, 4, 2}},   {8, {8, 2, true, 8, 2}},
        {15, {8, 2, true, 15, 2}}, {64, {8, 2, true, 64, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cores);
        const platform::CoreSizes got = platform::SizesFor(c.cores);
        EXPECT_EQ(got.pictureThreads, c.sizes.pictureThreads);
        EXPECT_EQ(got.decoderThreads, c.sizes.decoderThreads);
        EXPECT_EQ(got.decoderFrameThreads, c.sizes.decoderFrameThreads);
        EXPECT_EQ(got.converterThreads, c.sizes.converterThreads);
        EXPECT_EQ(got.queuedFrames, c.sizes.queuedFrames);
    }
}

}  // namespace
