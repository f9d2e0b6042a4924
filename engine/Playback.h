// The two source slots and the playback settings, with the one way into the slots' movies:
// every call that reaches a movie first lets a streaming thread that waits in the frame
// hand-over go, because pausing, stopping or seeking a pipeline waits for that thread.
//
// GUI thread only. The streaming threads meet the slots only through each slot's frame
// hand-over (FrameHandover.h).
#pragma once

#include "engine/SettingRows.h"
#include "engine/SourceSlot.h"

class Playback {
  public:
    SourceSlot slots[2];
    double Speed = DefaultAs<double>(SettingId::Speed);
    bool Loop = DefaultAs<bool>(SettingId::Loop);
    int Volume = DefaultAs<int>(SettingId::Volume);
    bool ForceSync = DefaultAs<bool>(SettingId::ForceSync);

    // A waiting streaming thread of every movie returns at once.
    void ReleaseFrameWaits();
    // Releases the frame waits once, then calls action(movie) for each open movie, slot 0
    // first.
    template <typename Action>
    void ForEachMovie(Action&& action) {
        ReleaseFrameWaits();
        for (SourceSlot& slot : slots)
            if (slot.movie) action(*slot.movie);
    }

    // Store first, then pass on to every movie; movies opened later take the stored value.
    void SetSpeed(double speed);
    void SetLoop(bool loop) { Loop = loop; }  // each movie asks for it at its end
    void SetVolume(int volume);
    void Mute();
    // Hands the stored speed and volume to a movie that has just opened, and lets it ask for
    // Loop at the end of its stream: the movie keeps no copy, so setting Loop is enough.
    void ApplyTo(MoviePlayback& movie);

    void Play();
    void Pause();
    void Stop();
    void SetPosition(double seconds);
    // Queries leave a waiting streaming thread alone, see Playback.cpp.
    double GetPosition();
    bool IsPlaying(unsigned slot) const;
    bool HasMovie(unsigned slot) const { return slot < 2 && slots[slot].movie != nullptr; }
};
