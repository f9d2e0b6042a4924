// Events with manual or automatic reset, as the frame hand-over between a streaming thread and
// the GUI thread needs them: set, reset, wait with a time-out, and wait for either of two.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {

class Event {
  public:
    Event(bool manualReset, bool initiallySignalled);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();

    void Set();
    void Reset();
    bool IsSet() const;

    // True when the event was signalled within the time-out. An automatic-reset event is
    // reset by the wait that sees it.
    bool Wait(unsigned milliseconds);

    // 0 or 1 for the event that was signalled first (the first one when both are), -1 on time-out.
    static int WaitEither(Event& first, Event& second, unsigned milliseconds);

  private:
    struct Waiter;
    bool TryConsume();  // called with mutex_ held
    void AddWaiter(Waiter* waiter);
    void RemoveWaiter(Waiter* waiter);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
    const bool manualReset_;
    std::vector<Waiter*> waiters_;  // WaitEither callers parked on this event
};

}  // namespace platform
