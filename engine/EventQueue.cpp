/*
 * Holds posted events in order until they are polled, and words them for the trace. Post appends
 * at the back and Take moves out from the front; the wording functions touch no queue state.
 */
#include "engine/EventQueue.h"

#include <string>
#include <utility>

namespace {

struct KindName {
    EngineEventKind kind;
    const char* name;
};

constexpr KindName kKindNames[] = {
    {EngineEventKind::MovieError, "movie error"},
    {EngineEventKind::EndOfStream, "end of stream"},
    {EngineEventKind::SourceFailed, "open failed"},
};

}  // namespace

const char* EngineEventName(EngineEventKind kind) {
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind) return entry.name;
    return "event";
}

std::string DescribeEngineEvent(const EngineEvent& event) {
    std::string line = std::string("Event: ") + EngineEventName(event.kind) + " in slot " +
                       std::to_string(event.slot);
    // An end of stream has no failure and is posted without detail, so its line ends at the slot
    // number.
    if (event.failure != SourceFailure::None)
        line += std::string(": ") + SourceFailureReason(event.failure);
    if (!event.detail.empty()) line += " (" + event.detail + ")";
    return line;
}

void EventQueue::Post(EngineEvent event) {
    // Room is made before appending: at 64 waiting, the next post drops one and 64 remain.
    if (events_.size() >= kCapacity) {
        events_.pop_front();
        ++dropped_;
    }
    events_.push_back(std::move(event));
}

bool EventQueue::Take(EngineEvent& event) {
    if (events_.empty()) return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}
