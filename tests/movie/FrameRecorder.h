// A frame callback for tests: records the number of every frame a movie hands over and keeps
// a copy of the last one, so tests can wait (bounded) for a frame and look at its pixels.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "movie/MovieSource.h"
#include "tests/movie/MovieFixtures.h"

class FrameRecorder {
  public:
    static void Callback(void* context, const MovieFrame& frame, int slot) {
        static_cast<FrameRecorder*>(context)->Record(frame.planes[0], slot);
    }
    void Attach(MovieSource& movie, int slot = 0) { movie.SetFrameCallback(&Callback, this, slot); }

    // Waits until a frame satisfies the predicate on its number; false on time-out. `poll`
    // runs on the waiting thread between checks (the movie's event poll, as the engine does).
    bool WaitFor(const std::function<bool(int)>& predicate,
                 int timeoutMs = moviefixtures::kPatienceMs,
                 const std::function<void()>& poll = {}) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock lock(mutex_);
        std::size_t checked = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            for (; checked < numbers_.size(); ++checked)
                if (predicate(numbers_[checked])) return true;
            changed_.wait_for(lock, std::chrono::milliseconds(10));
            if (poll) {
                lock.unlock();
                poll();
                lock.lock();
            }
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        numbers_.clear();
    }
    std::vector<int> Numbers() const {
        std::lock_guard lock(mutex_);
        return numbers_;
    }
    int Last() const {
        std::lock_guard lock(mutex_);
        return numbers_.empty() ? -2 : numbers_.back();
    }
    std::vector<unsigned char> LastPixels() const {
        std::lock_guard lock(mutex_);
        return pixels_;
    }
    int LastSlot() const {
        std::lock_guard lock(mutex_);
        return slot_;
    }

  private:
    void Record(const unsigned char* pixels, int slot) {
        using namespace moviefixtures;
        std::lock_guard lock(mutex_);
        pixels_.assign(pixels, pixels + std::size_t(kStride) * kHeight);
        numbers_.push_back(FrameNumber(pixels, kWidth, kHeight, kStride));
        slot_ = slot;
        changed_.notify_all();
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> numbers_;
    std::vector<unsigned char> pixels_;
    int slot_ = -1;
};
