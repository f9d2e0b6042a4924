#include "protocol/PictureThreads.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "platform/UsableCores.h"

PictureThreads::~PictureThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

PictureThreads& PictureThreads::Shared() {
    static PictureThreads threads;
    return threads;
}

void PictureThreads::Run(unsigned helpers, const std::function<void()>& work) {
    std::lock_guard<std::mutex> turn(turn_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            while (threads_.size() < helpers)
                threads_.emplace_back(&PictureThreads::Serve, this, unsigned(threads_.size()),
                                      generation_);
        } catch (const std::system_error&) {
            // Fewer threads only take longer.
        }
        work_ = &work;
        wanted_ = std::min(helpers, unsigned(threads_.size()));
        open_ = true;
        ++generation_;
    }
    wake_.notify_all();
    work();
    // The work is shared out as it is taken: once the caller's own call returns, nothing is
    // left to take, and a thread that wakes only now (a busy machine can keep it waiting
    // for milliseconds) must not be waited for. Those at work are.
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = false;
    done_.wait(lock, [this] { return working_ == 0; });
    work_ = nullptr;
}

void PictureThreads::InBands(std::size_t items, unsigned rows, std::size_t itemsPerThread,
                             unsigned mostThreads,
                             const std::function<void(unsigned, unsigned)>& work) {
    const unsigned threads = unsigned(std::clamp<std::size_t>(
        items / itemsPerThread, 1,
        std::clamp(platform::UsableSizes().pictureThreads, 1u, std::max(mostThreads, 1u))));
    if (threads == 1) {
        work(0, rows);
        return;
    }
    const unsigned bandRows = std::max(1u, rows / (4 * threads));
    const unsigned bands = (rows + bandRows - 1) / bandRows;
    std::atomic<unsigned> nextBand{0};
    const std::function<void()> run = [&] {
        for (unsigned band; (band = nextBand.fetch_add(1)) < bands;)
            work(band * bandRows, std::min(rows, (band + 1) * bandRows));
    };
    Run(threads - 1, run);
}

// `seen` is the generation before the thread was made, so that the Run that made it is
// served too.
void PictureThreads::Serve(unsigned index, std::uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        if (index >= wanted_ || !open_) continue;
        ++working_;
        const std::function<void()>& work = *work_;
        lock.unlock();
        work();
        lock.lock();
        if (--working_ == 0) done_.notify_all();
    }
}
