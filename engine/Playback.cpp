#include "engine/Playback.h"

namespace {

// GUI thread, from the movie's event poll.
bool LoopAtEnd(void* playback) {
    return static_cast<const Playback*>(playback)->Loop;
}

}  // namespace

void Playback::ReleaseFrameWaits() {
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.frames.ReleaseWait();
}

void Playback::SetSpeed(double speed) {
    Speed = speed;
    ForEachMovie([speed](MoviePlayback& movie) { movie.SetRate(speed); });
}

void Playback::SetVolume(int volume) {
    Volume = volume;
    ForEachMovie([volume](MoviePlayback& movie) { movie.SetVolume(volume); });
}

void Playback::Mute() {
    Volume = -10000;
    ForEachMovie([](MoviePlayback& movie) { movie.Mute(); });
}

void Playback::ApplyTo(MoviePlayback& movie) {
    movie.SetRate(Speed);
    movie.SetLoopQuery(&LoopAtEnd, this);
    movie.SetVolume(Volume);
}

// With ForceSync both movies of a separated pair restart from slot 0's position, in step.
void Playback::Play() {
    if (ForceSync) SetPosition(GetPosition());
    ForEachMovie([](MoviePlayback& movie) { movie.Run(); });
}

void Playback::Pause() {
    ForEachMovie([](MoviePlayback& movie) { movie.Pause(); });
    if (ForceSync) SetPosition(GetPosition());
}

void Playback::Stop() {
    SetPosition(0.0);
    ForEachMovie([](MoviePlayback& movie) { movie.Stop(false); });
    if (ForceSync) SetPosition(GetPosition());
}

void Playback::SetPosition(double seconds) {
    ForEachMovie([seconds](MoviePlayback& movie) { movie.SetPosition(seconds); });
}

// The two queries leave a waiting streaming thread alone: answering them never waits for it,
// and the play control asks them every frame, so a release here would withdraw a frame that
// arrived after the upload step (for a paused movie, its only one) before it could be shown.
double Playback::GetPosition() {
    for (SourceSlot& slot : slots) {
        double position = 0.0;
        if (slot.movie && SUCCEEDED(slot.movie->GetPosition(&position))) return position;
    }
    return 0.0;
}

bool Playback::IsPlaying(unsigned slot) const {
    if (slot >= 2 || !slots[slot].movie) return false;
    return slots[slot].movie->IsRunning();
}
