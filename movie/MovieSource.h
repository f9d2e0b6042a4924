// One movie pipeline for one eye slot.
//
// Contract:
// - Ownership: the engine creates one per slot that opens a movie, owns it alone and destroys
//   it to close the movie; destruction stops the pipeline and waits for its threads.
// - Threads: every operation runs on the GUI thread. The pipeline's streaming threads only
//   ever enter the frame callback and the frame release (FrameCallbacks.h), which must be set
//   before Build; the callback's context must outlive the source.
// - Build leaves either a prerolled, stopped pipeline whose video ends in the frame sink, or
//   nothing at all (GetBuildFailure says why). Every other operation on a source that was
//   never built, or whose build failed, does nothing and reports failure where it reports.
// - A call that pauses, stops or seeks waits for the streaming thread; the frame release lets
//   a callback that waits for the GUI thread return first, so the engine must not hold a
//   frame's upload across such a call.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/FrameCallbacks.h"
#include "engine/SourceFailure.h"
#include "movie/MultiviewCaps.h"
#include "platform/Status.h"

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
class GLTextureRenderer;
struct BuildOutcome;
struct MovieBranches;

class MovieSource {
  public:
    MovieSource();
    ~MovieSource();
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;

    // File names are kept as the bytes the user gave: Linux file names are bytes, and a
    // round trip through wide characters could change a name that is not valid UTF-8.
    // Returns with the pipeline prerolled and stopped, or with nothing left at all.
    HRESULT Build(const char* fileName, bool loadAudio);
    void Teardown();
    // What the built movie's streams say of its stereo layout.
    const MovieLayout& GetLayout() const { return layout_; }
    // Why the last Build failed, in the user's terms; None after a successful one.
    SourceFailure GetBuildFailure() const { return failure_; }
    void SetFrameCallback(FrameCallbackFunction function, void* context, int slot);
    void SetFrameRelease(FrameReleaseFunction function);

    // Leave the value untouched when nothing was built.
    HRESULT GetVideoWidth(int* width) const;
    HRESULT GetVideoHeight(int* height) const;
    HRESULT GetDuration(double* seconds);
    // 0 when nothing was built or no video reached the sink.
    int GetVideoWidth() const;
    int GetVideoHeight() const;
    // Before Build: frames wider or taller than this are scaled down to fit, keeping their
    // proportions (0, the default: any size). The video size above stays the movie's own.
    void SetLargestFrame(int side) { largestFrame_ = side; }
    // The size of the frames handed to the frame callback; the video size unless scaled.
    int GetFrameWidth() const;
    int GetFrameHeight() const;
    double GetDuration();

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop(bool immediate);
    bool IsRunning() const { return running_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool GetLoop() const { return loop_; }
    HRESULT SetPosition(double seconds);
    HRESULT GetPosition(double* seconds);
    HRESULT SetRate(double rate);
    HRESULT SetVolume(int volume);
    HRESULT GetVolume(int* volume) const;
    HRESULT Mute();
    bool PollEvents();

    // Benchmarks: present frames as fast as they decode instead of at their time.
    void SetFreeRunning(bool on);

  private:
    HRESULT Fail(SourceFailure reason = SourceFailure::CannotPlay);
    // The steps of Build, in order; each leaves what it made for Teardown to release.
    BuildOutcome CreatePipeline(const char* fileName);
    BuildOutcome AddFrameSink();
    BuildOutcome AddFileSource(const char* fileName, GstElement*& source);
    BuildOutcome AddDecoder(GstElement* source, bool loadAudio);
    BuildOutcome Preroll(bool loadAudio);
    void FinishBuild(bool video);
    static HRESULT RenderCode(bool loadAudio);
    static BuildOutcome RenderFailure(bool loadAudio, HRESULT code,
                                      SourceFailure reason = SourceFailure::CannotPlay,
                                      std::optional<std::string> note = {});
    HRESULT StartPlaying();
    HRESULT Seek(double seconds);
    bool WaitForPreroll(unsigned milliseconds);
    void ResumeWhenPrerolled();
    void HandleBuildMessage(void* message);

    // The pipeline stands for the graph and its control, position and seeking sides; the bus
    // carries its events; the volume element is its audio side and exists only with sound.
    GstElement* pipeline_ = nullptr;
    GstBus* bus_ = nullptr;
    GstElement* volume_ = nullptr;
    GstElement* rendererFilter_ = nullptr;
    std::unique_ptr<GLTextureRenderer> renderer_;
    FrameCallbackFunction callback_ = nullptr;
    FrameReleaseFunction release_ = nullptr;
    void* context_ = nullptr;
    int slot_ = 0;
    bool running_ = false;
    bool loop_ = true;
    // No running-object table exists on this platform, so nothing is registered for outside
    // inspection tools and no registration token is kept.

    std::unique_ptr<MovieBranches> branches_;
    unsigned long long origin_ = 0;  // stream time of the first frame, nanoseconds
    double rate_ = 1.0;
    double duration_ = 0.0;
    double lastPosition_ = 0.0;
    bool playing_ = false;        // the pipeline was asked to play
    bool resumePending_ = false;  // play again once the seek in progress has prerolled
    unsigned long long pausedRunningTime_ = 0;  // nanoseconds of running time at the last pause
    bool freeRunning_ = false;
    SourceFailure failure_ = SourceFailure::None;
    MovieLayout layout_;
    int largestFrame_ = 0;
    // What Build found and chose: the renderer's own size follows the frames it is given.
    int videoWidth_ = 0, videoHeight_ = 0, frameWidth_ = 0, frameHeight_ = 0;
};
