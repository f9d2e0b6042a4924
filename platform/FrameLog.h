// Frame timings of a front end for the benchmarks: how long each frame's draw and swap took,
// and when the first one was done. Off unless the named environment variable gives a file,
// which then holds a summary, rewritten every 10 frames and at the end:
//
//   frames <n> (frames swapped)
//   median_ms <draw and swap, median over the frames so far>
//   first_frame_unix_ms <wall-clock time the first frame was swapped>
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a frame log holds, as the benchmarks read it back; zeros for a missing file.
struct FrameLogSummary {
    long frames = 0;
    double medianMs = 0;
    long long firstFrameUnixMs = 0;
};
FrameLogSummary ReadFrameLog(const std::string& path);

class FrameLog {
  public:
    // Null when the variable is not set.
    static std::unique_ptr<FrameLog> FromEnvironment(const char* variable);
    explicit FrameLog(std::string path) : path_(std::move(path)) {}
    ~FrameLog() { Write(); }

    void FrameBegins() { begin_ = std::chrono::steady_clock::now(); }
    void FrameEnds();

  private:
    void Write() const;
    std::string path_;
    std::chrono::steady_clock::time_point begin_;
    std::vector<double> milliseconds_;
    std::int64_t firstFrameUnixMs_ = 0;
};

}  // namespace platform
