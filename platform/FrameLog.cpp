/*
 * Gathers frame durations in memory and writes them out as a small file of key and value words,
 * which ReadFrameLog parses back by the same keys. FrameEnds measures from the start that
 * FrameBegins stamped, so the two must be called in pairs.
 */
#include "platform/FrameLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace platform {

FrameLogSummary ReadFrameLog(const std::string& path) {
    FrameLogSummary f;
    std::ifstream in(path);
    std::string key;
    // A missing file ends the loop at once, leaving the zeros; unknown words are passed over.
    while (in >> key) {
        if (key == "frames") in >> f.frames;
        if (key == "median_ms") in >> f.medianMs;
        if (key == "first_frame_unix_ms") in >> f.firstFrameUnixMs;
    }
    return f;
}

std::unique_ptr<FrameLog> FrameLog::FromEnvironment(const char* variable) {
    const char* path = std::getenv(variable);
    if (!path || !*path) return nullptr;
    return std::make_unique<FrameLog>(path);
}

void FrameLog::FrameEnds() {
    milliseconds_.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin_)
            .count());
    // The steady clock has no calendar meaning, so the first frame also reads the wall clock.
    if (milliseconds_.size() == 1)
        firstFrameUnixMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    // Rewritten now and then, so that a program ended from outside still leaves its figures;
    // every one of the first frames, since a still picture may be swapped only once or twice.
    if (milliseconds_.size() < 10 || milliseconds_.size() % 10 == 0) Write();
}

void FrameLog::Write() const {
    std::vector<double> sorted = milliseconds_;
    double median = 0;
    if (!sorted.empty()) {
        // Only the middle element needs its sorted place. An even count takes the upper middle: 1,
        // 2, 3, 4 gives 3.
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        median = sorted[sorted.size() / 2];
    }
    const std::string temporary = path_ + ".new";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) return;
    std::fprintf(out, "frames %zu\nmedian_ms %.4f\nfirst_frame_unix_ms %lld\n",
                 milliseconds_.size(), median, static_cast<long long>(firstFrameUnixMs_));
    // Renaming a finished file over the old one keeps readers from seeing a half-written summary.
    if (std::fclose(out) == 0) std::rename(temporary.c_str(), path_.c_str());
}

}  // namespace platform
