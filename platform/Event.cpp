/*
 * Builds each event from a flag under a mutex. A plain wait sleeps on the event's own condition
 * variable, while a wait for two events registers one waiter with both and sleeps on that. Set
 * wakes both kinds, but a wake-up only means look again: whoever takes the flag under the event's
 * lock gets the signal.
 */
#include "platform/Event.h"

#include <algorithm>
#include <chrono>

namespace platform {

struct Event::Waiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool poked = false;
};

Event::Event(bool manualReset, bool initiallySignalled)
    : signalled_(initiallySignalled), manualReset_(manualReset) {}

Event::~Event() = default;

void Event::Set() {
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
    // Lock order is always event, then waiter; WaitEither never holds a waiter's lock while
    // taking an event's.
    for (Waiter* w : waiters_) {
        std::lock_guard wl(w->mutex);
        // Remembered in the waiter, so a Set that falls between the caller's look at the flags and
        // its sleep is not lost.
        w->poked = true;
        w->wake.notify_all();
    }
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool Event::IsSet() const {
    std::lock_guard lock(mutex_);
    return signalled_;
}

bool Event::TryConsume() {
    if (!signalled_) return false;
    // Set wakes all waiters, but with automatic reset the first to get here clears the flag and
    // the others go back to waiting.
    if (!manualReset_) signalled_ = false;
    return true;
}

bool Event::Wait(unsigned milliseconds) {
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!signalled_) {
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && !signalled_)
            return false;
    }
    TryConsume();
    return true;
}

void Event::AddWaiter(Waiter* waiter) {
    std::lock_guard lock(mutex_);
    waiters_.push_back(waiter);
}

void Event::RemoveWaiter(Waiter* waiter) {
    std::lock_guard lock(mutex_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

int Event::WaitEither(Event& first, Event& second, unsigned milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Waiter waiter;
    first.AddWaiter(&waiter);
    second.AddWaiter(&waiter);
    int result = -1;
    for (;;) {
        {
            std::lock_guard lock(first.mutex_);
            if (first.TryConsume()) {
                result = 0;
                break;
            }
        }
        {
            std::lock_guard lock(second.mutex_);
            if (second.TryConsume()) {
                result = 1;
                break;
            }
        }
        std::unique_lock wl(waiter.mutex);
        if (!waiter.poked && waiter.wake.wait_until(wl, deadline) == std::cv_status::timeout &&
            !waiter.poked) {
            break;
        }
        waiter.poked = false;
    }
    // The waiter lives on this stack, so both events must forget it before the return. Set pokes
    // waiters under the event's lock, so removal also waits out a Set in progress.
    first.RemoveWaiter(&waiter);
    second.RemoveWaiter(&waiter);
    return result;
}

}  // namespace platform
