// The cores this process may use, and the threads and buffers sized by them. A machine's core
// count says little about a player under taskset, in a container or in a control group with
// a processor quota: every thread beyond the cores it may use only holds frames and stacks.
#pragma once

#include <string_view>

namespace platform {

// The cores of the process's affinity mask, fewer when its control group (or one above it)
// limits its processor time to less than that (cpu.max, or cpu.cfs_quota_us under cgroup v1);
// never below 1. Read on the first call and kept: the picture helper makes that call before
// its sandbox shuts the files out.
unsigned UsableCores();

// The same, read afresh.
unsigned ReadUsableCores();

// Whole cores that a cpu.max line ("<quota> <period>" in microseconds, or "max <period>")
// allows, rounded up; 0 when it sets no limit or cannot be read.
unsigned CoresOfQuota(std::string_view cpuMax);

// What the player makes of `cores` usable cores.
struct CoreSizes {
    unsigned pictureThreads;    // threads, the caller's included, sharing a large picture
    unsigned decoderThreads;    // a movie decoder's threads
    bool decoderFrameThreads;   // each thread decodes a frame of its own (else a frame's slices)
    unsigned converterThreads;  // the threads that turn a movie's frames into RGBA
    unsigned queuedFrames;      // decoded frames that wait for the converter
};
CoreSizes SizesFor(unsigned cores);

// The sizes for this process's cores.
inline CoreSizes UsableSizes() {
    return SizesFor(UsableCores());
}

}  // namespace platform
