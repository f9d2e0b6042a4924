#include "platform/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>

namespace platform {

namespace {

// The mask may name more cores than a fixed cpu_set_t holds on a large machine.
unsigned AffinityCores() {
    for (int bits = CPU_SETSIZE; bits <= (1 << 16); bits *= 2) {
        const std::size_t bytes = CPU_ALLOC_SIZE(bits);
        cpu_set_t* set = CPU_ALLOC(bits);
        if (set == nullptr) break;
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read) return unsigned(std::max(count, 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Where each kind of control group keeps its processor quota, as a line CoresOfQuota reads.
// cgroup v2 has one hierarchy ("0::<path>"); v1 mounts the processor controller's under the
// names of the controllers it shares it with ("4:cpu,cpuacct:<path>").
struct QuotaFiles {
    bool unified;
    std::string (*read)(const std::string& folder);
};

std::string UnifiedQuota(const std::string& folder) {
    return FirstLine(folder + "/cpu.max");
}

std::string SeparateQuota(const std::string& folder) {
    return FirstLine(folder + "/cpu.cfs_quota_us") + " " + FirstLine(folder + "/cpu.cfs_period_us");
}

constexpr std::array<QuotaFiles, 2> kQuotaFiles{{{true, UnifiedQuota}, {false, SeparateQuota}}};

bool NamesProcessorController(std::string_view controllers) {
    for (std::size_t start = 0; start < controllers.size();) {
        const std::size_t end = std::min(controllers.find(',', start), controllers.size());
        if (controllers.substr(start, end - start) == "cpu") return true;
        start = end + 1;
    }
    return false;
}

// The fewest whole cores any control group from the process's own up to the root allows;
// 0 for no limit. A group's quota binds every group below it.
unsigned QuotaCores() {
    std::ifstream groups("/proc/self/cgroup");
    unsigned fewest = 0;
    for (std::string line; std::getline(groups, line);) {
        // "<id>:<controllers>:<path>"
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        for (const QuotaFiles& files : kQuotaFiles) {
            if (files.unified ? !controllers.empty() : !NamesProcessorController(controllers))
                continue;
            const std::string mount =
                files.unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/" + controllers;
            std::string folder = line.substr(second + 1);
            if (folder == "/") folder.clear();
            for (;;) {
                const unsigned cores = CoresOfQuota(files.read(mount + folder));
                if (cores != 0 && (fewest == 0 || cores < fewest)) fewest = cores;
                if (folder.empty()) break;
                const std::size_t slash = folder.rfind('/');
                folder.erase(slash == std::string::npos ? 0 : slash);
            }
        }
    }
    return fewest;
}

// From the fewest cores up. With two cores a movie's decoding runs beside its showing, and
// the frames queued for the converter (enough to ride out a slow upload) stay fixed from
// there. A decoder's threads either share out the slices of each frame or decode a frame
// each; a frame each is faster on streams of one slice a frame, but every further thread then
// holds its own frames in flight, measured with H.264 as about 6 frames a thread (75 MB at
// 3840 x 2160; the decoder's own choice, a thread a core, held 840 MB on 15 cores), which a
// machine of two cores does not have to spare: there the threads share slices, and one
// thread decodes 3840 x 2160 High profile at about 64 frames a second. From three cores two
// threads decode a frame each, 100 frames a second, well above real time. Picture threads
// follow the cores up to a cap: past it the bands are too thin to pay for the threads'
// wake-ups. The converter's follow them all: it runs on the sink's thread, between decoding
// and showing, and at 3840 x 2160 on 15 cores four threads showed 25 of 30 frames a second
// of an anaglyph where a thread a core showed 28.8.
constexpr unsigned kAllCores = 1 << 16;
struct SizeRow {
    unsigned leastCores;
    unsigned mostDecoderThreads;
    bool decoderFrameThreads;
    unsigned queuedFrames;
    unsigned mostPictureThreads;
    unsigned mostConverterThreads;
};
constexpr std::array<SizeRow, 3> kSizeRows{{
    {1, 1, false, 1, 1, 1},
    {2, 2, false, 2, 8, kAllCores},
    {3, 2, true, 2, 8, kAllCores},
}};

}  // namespace

unsigned CoresOfQuota(std::string_view cpuMax) {
    const char* const end = cpuMax.data() + cpuMax.size();
    long long quota = 0, period = 0;
    auto [afterQuota, quotaError] = std::from_chars(cpuMax.data(), end, quota);
    if (quotaError != std::errc() || afterQuota == end || *afterQuota != ' ') return 0;
    auto [afterPeriod, periodError] = std::from_chars(afterQuota + 1, end, period);
    if (periodError != std::errc() || quota <= 0 || period <= 0) return 0;
    return unsigned(std::min<long long>((quota + period - 1) / period, 1 << 16));
}

unsigned ReadUsableCores() {
    const unsigned affinity = AffinityCores();
    const unsigned quota = QuotaCores();
    return quota != 0 ? std::min(affinity, quota) : affinity;
}

unsigned UsableCores() {
    static const unsigned cores = ReadUsableCores();
    return cores;
}

CoreSizes SizesFor(unsigned cores) {
    cores = std::max(cores, 1u);
    const SizeRow* row = &kSizeRows.front();
    for (const SizeRow& candidate : kSizeRows)
        if (cores >= candidate.leastCores) row = &candidate;
    return {std::min(cores, row->mostPictureThreads), std::min(cores, row->mostDecoderThreads),
            row->decoderFrameThreads, std::min(cores, row->mostConverterThreads),
            row->queuedFrames};
}

}  // namespace platform
