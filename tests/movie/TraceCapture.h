// Collects the diagnostic lines written while it exists.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Trace.h"

// The sink holds a pointer to this object, and the destructor puts back the sink found at
// construction, so overlapping captures must end in reverse order of creation.
class TraceCapture {
  public:
    TraceCapture() {
        previous_ = platform::SetTraceSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~TraceCapture() { platform::SetTraceSink(previous_); }
    // Matches a whole line exactly; HasLineStartingWith takes a prefix.
    bool Contains(const std::string& line) const {
        std::lock_guard lock(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool HasLineStartingWith(const std::string& start) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.starts_with(start); });
    }
    std::string All() const {
        std::lock_guard lock(mutex_);
        std::string all;
        // Brackets make empty lines and trailing spaces visible: "a" and "" give "[a]" and "[]" on
        // separate lines.
        for (const std::string& l : lines_) all += "[" + l + "]\n";
        return all;
    }

  private:
    platform::TraceSink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
