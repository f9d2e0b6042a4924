/*
 * Serves steady-clock time unless a test has switched in its own value; that switch and value are
 * process-wide, so overlapping test clocks share them and the first one destroyed brings real time
 * back.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
std::atomic<bool> testClockActive{false};
std::atomic<std::uint32_t> testClockValue{0};
}  // namespace

std::uint32_t MilliSeconds() {
    if (testClockActive.load(std::memory_order_acquire)) return testClockValue.load();
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Never 0: the engine uses 0 to mean "no previous frame".
    auto value = static_cast<std::uint32_t>(ms);
    return value == 0 ? 1 : value;
}

ScopedTestClock::ScopedTestClock(std::uint32_t start) {
    // The value goes in before the flag's release store, so a reader that sees the flag never gets
    // a value older than this start.
    testClockValue.store(start);
    testClockActive.store(true, std::memory_order_release);
}

ScopedTestClock::~ScopedTestClock() {
    testClockActive.store(false, std::memory_order_release);
}

void ScopedTestClock::Set(std::uint32_t ms) {
    testClockValue.store(ms);
}
void ScopedTestClock::Advance(std::uint32_t ms) {
    testClockValue.fetch_add(ms);
}
std::uint32_t ScopedTestClock::Now() const {
    return testClockValue.load();
}

}  // namespace platform
