// One movie graph for one eye slot. The engine creates one per slot that opens a movie, owns it
// and destroys it to close the movie.
#pragma once

#include "platform/Status.h"

// Called on the streaming thread for every decoded frame: 24-bit BGR, bottom row first, rows
// padded to 4 bytes; the pixels stay valid only until the function returns.
using FrameCallbackFunction = void (*)(void* context, const unsigned char* pixels, int slot);

class MovieSource {
  public:
    MovieSource();
    ~MovieSource();
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;

    // File names are kept as the bytes the user gave: Linux file names are bytes, and a
    // round trip through wide characters could change a name that is not valid UTF-8.
    HRESULT Build(const char* fileName, bool loadAudio);
    void SetFrameCallback(FrameCallbackFunction function, void* context, int slot);

    int GetVideoWidth() const;
    int GetVideoHeight() const;
    double GetDuration() const;

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop(bool immediate);
    bool IsRunning() const;
    void SetLoop(bool loop);
    HRESULT SetPosition(double seconds);
    HRESULT GetPosition(double* seconds);
    HRESULT SetRate(double rate);
    HRESULT SetVolume(int volume);
    HRESULT Mute();
    bool PollEvents();

  private:
    bool running_ = false;
};
