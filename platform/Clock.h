// The engine's millisecond clock. Tests drive time through ScopedTestClock instead of sleeping.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the original multimedia clock.
std::uint32_t MilliSeconds();

// While one exists, MilliSeconds() returns its value instead of real time.
class ScopedTestClock {
  public:
    explicit ScopedTestClock(std::uint32_t start = 1000);
    ~ScopedTestClock();
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

    void Set(std::uint32_t ms);
    void Advance(std::uint32_t ms);
    std::uint32_t Now() const;
};

}  // namespace platform
