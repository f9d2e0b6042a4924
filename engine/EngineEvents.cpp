// The events the engine posts for its front end, and their accessors.
#include <utility>

#include "engine/EngineContract.h"
#include "engine/EngineOps.h"
#include "engine/EngineParts.h"
#include "engine/MoviePlayback.h"
#include "engine/StereoEngine.h"
#include "platform/Trace.h"

bool StereoEngine::PollEvent(EngineEvent& event) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->events.Take(event);
}

std::uint64_t StereoEngine::GetDroppedEventCount() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->events.Dropped();
}

SourceFailure StereoEngine::GetMovieFailure(unsigned slot) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    if (slot >= 2 || !parts_->playback.slots[slot].movie) return SourceFailure::None;
    return parts_->playback.slots[slot].movieFailure;
}

void EngineOps::ReportOpenFailure(unsigned index, const char* fileName) {
    const SourceFailure failure = parts_->playback.slots[index].failure;
    if (failure == SourceFailure::None) return;
    parts_->events.Post({EngineEventKind::SourceFailed, index, failure, fileName ? fileName : ""});
}

// A movie that failed is stopped here, as Stop would stop it, so that it shows the frame it
// holds; it stays open, and stopped, until its slot opens again.
void EngineOps::TakeMovieEvent(unsigned index, MovieEvent& happened) {
    Playback& playback = parts_->playback;
    SourceSlot& slot = playback.slots[index];
    switch (happened.kind) {
        case MovieEvent::Kind::Nothing:
            return;
        case MovieEvent::Kind::Ended:
            parts_->events.Post({EngineEventKind::EndOfStream, index, SourceFailure::None, ""});
            return;
        case MovieEvent::Kind::Failed:
            platform::Trace("Slot %u: the movie stopped: %s", index,
                            SourceFailureReason(happened.failure));
            playback.ReleaseFrameWaits();
            slot.movie->Stop(true);
            slot.movieFailure = happened.failure;
            parts_->events.Post(
                {EngineEventKind::MovieError, index, happened.failure, std::move(happened.detail)});
            return;
    }
}
