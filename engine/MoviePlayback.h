// One movie as the engine drives it: what a slot that opens a movie calls on it. The movie
// pipeline (movie/) implements it and defines CreateMoviePlayback; the engine knows nothing of
// the pipeline behind it, and its headers pull in no media framework.
//
// Contract:
// - Ownership: the engine makes one per slot that opens a movie, owns it alone and destroys
//   it to close the movie; destruction stops the pipeline and waits for its threads.
// - Threads: every operation runs on the GUI thread. The pipeline's streaming threads only
//   ever enter the frame callback and the frame release (FrameCallbacks.h), which must be set
//   before the first frame is wanted; their context must outlive the movie.
// - Build leaves either a prerolled, stopped movie whose frames go to the frame callback, or
//   nothing at all (GetBuildFailure says why). Every other operation on a movie that was never
//   built, or whose build failed, does nothing and reports failure where it reports.
// - A call that pauses, stops or seeks waits for the streaming thread; the frame release lets
//   a callback that waits for the GUI thread return first, so the engine must not hold a
//   frame's upload across such a call.
// - Results are the platform's status codes: S_OK, E_FAIL for no movie, E_INVALIDARG for a
//   value out of range, E_NOTIMPL for sound asked of a movie without any.
#pragma once

#include <memory>
#include <string>

#include "engine/FrameCallbacks.h"
#include "engine/MovieLayout.h"
#include "engine/SourceFailure.h"
#include "platform/Status.h"

// Asked on the GUI thread, from PollEvents, when the movie reaches the end of its stream:
// true to start again from the beginning, false to stop on the last frame. The movie keeps
// no loop setting of its own; without a query it stops.
using LoopQueryFunction = bool (*)(void* context);

// What one PollEvents call found, for the engine to pass on to its front end.
struct MovieEvent {
    enum class Kind {
        Nothing,  // no event, or one that changes nothing the engine reports
        Ended,    // the end of the stream, and the loop query said stop: the movie stopped
        Failed,   // the pipeline posted an error: the movie stopped and stays stopped
    };
    Kind kind = Kind::Nothing;
    SourceFailure failure = SourceFailure::None;  // why, for Failed
    std::string detail;                           // the media framework's words, for Failed
};

class MoviePlayback {
  public:
    virtual ~MoviePlayback() = default;

    // File names are kept as the bytes the user gave: Linux file names are bytes, and a
    // round trip through wide characters could change a name that is not valid UTF-8.
    virtual HRESULT Build(const char* fileName, bool loadAudio) = 0;
    // Why the last Build failed, in the user's terms; None after a successful one.
    virtual SourceFailure GetBuildFailure() const = 0;
    virtual const MovieLayout& GetLayout() const = 0;
    // Before Build: frames wider or taller than this are scaled down to fit, keeping their
    // proportions (0, the default: any size). The video size stays the movie's own.
    virtual void SetLargestFrame(int side) = 0;
    // Before Build: frames in I420 of limited range and a BT.601 or BT.709 matrix come as the
    // decoder's planes (FrameCallbacks.h), for an engine that converts them where it needs
    // them; every other frame still comes as RGBA. Off by default.
    virtual void SetPlanarFrames(bool on) = 0;
    // 0 when nothing was built or no video reached the sink.
    virtual int GetVideoWidth() const = 0;
    virtual int GetVideoHeight() const = 0;
    // The size of the frames handed to the frame callback; the video size unless scaled.
    virtual int GetFrameWidth() const = 0;
    virtual int GetFrameHeight() const = 0;
    virtual double GetDuration() = 0;

    virtual void SetFrameCallback(FrameCallbackFunction function, void* context, int slot) = 0;
    virtual void SetFrameRelease(FrameReleaseFunction function) = 0;
    virtual void SetLoopQuery(LoopQueryFunction function, void* context) = 0;
    // Benchmarks: present frames as fast as they decode instead of at their time.
    virtual void SetFreeRunning(bool on) = 0;

    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // A stopped movie stays cued on its current frame; `immediate` skips the wait for it.
    virtual HRESULT Stop(bool immediate) = 0;
    virtual bool IsRunning() const = 0;
    virtual HRESULT SetPosition(double seconds) = 0;
    virtual HRESULT GetPosition(double* seconds) = 0;
    virtual HRESULT SetRate(double rate) = 0;
    // Hundredths of a decibel of attenuation, -10000 (silence) to 0.
    virtual HRESULT SetVolume(int volume) = 0;
    virtual HRESULT Mute() = 0;
    // Handles at most one pending event of the pipeline (the end of the stream asks the loop
    // query) and says in `happened` what it was; returns whether the movie still runs. After
    // an error the movie has stopped: Run does nothing and later errors are not reported
    // again, until the next Build.
    virtual bool PollEvents(MovieEvent& happened) = 0;
    bool PollEvents() {
        MovieEvent ignored;
        return PollEvents(ignored);
    }
};

// Defined by the movie pipeline. Never null.
std::unique_ptr<MoviePlayback> CreateMoviePlayback();
