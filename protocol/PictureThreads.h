// A few threads kept for the work on large pictures that they can share: packing a decoded
// picture in the helper, mixing an anaglyph's texels in the player. Starting threads anew for
// every picture costs about as much as the packing of a full-HD one that they share.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class PictureThreads {
  public:
    PictureThreads() = default;
    ~PictureThreads();
    PictureThreads(const PictureThreads&) = delete;
    PictureThreads& operator=(const PictureThreads&) = delete;

    // The process's threads, made as they are first needed.
    static PictureThreads& Shared();

    // Runs work() on the calling thread and on up to `helpers` kept threads at once, and
    // returns when every call has returned. work() must share out what is to be done as it
    // is taken, so that it is all done once the caller's call returns: a kept thread that
    // has not started by then does not start at all. Fewer helpers when no more threads can
    // be made. Calls from several threads take turns.
    void Run(unsigned helpers, const std::function<void()>& work);

    // Runs work(first, last) over the rows 0 .. rows - 1 of a picture of `items` texels or
    // pixels: whole on the calling thread below `itemsPerThread`, else in bands taken as they
    // come by one thread per `itemsPerThread`, at most `mostThreads` and as many as the cores the
    // process may use (platform::UsableSizes).
    void InBands(std::size_t items, unsigned rows, std::size_t itemsPerThread, unsigned mostThreads,
                 const std::function<void(unsigned, unsigned)>& work);

  private:
    void Serve(unsigned index, std::uint64_t seen);

    std::mutex turn_;  // one Run at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void()>* work_ = nullptr;
    std::uint64_t generation_ = 0;  // bumped by each Run
    unsigned wanted_ = 0;           // threads 0 .. wanted_ - 1 may take part in this one
    bool open_ = false;             // and may still start on it
    unsigned working_ = 0;          // how many have started and not returned
    bool stopping_ = false;
};
