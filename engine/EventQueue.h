// The engine's events on their way to the front end: a first-in first-out queue of bounded
// length. A front end that never reads it cannot make it grow: once full, each new event
// pushes the oldest out, and the drops are counted.
//
// GUI thread only, like everything that posts to it (the movies' event polls and OpenSource).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "engine/EngineEvent.h"

class EventQueue {
  public:
    static constexpr std::size_t kCapacity = kEngineEventCapacity;

    void Post(EngineEvent event);
    // False when nothing is waiting; `event` is then left as it was.
    bool Take(EngineEvent& event);
    std::size_t Size() const { return events_.size(); }
    std::uint64_t Dropped() const { return dropped_; }

  private:
    std::deque<EngineEvent> events_;
    std::uint64_t dropped_ = 0;
};
