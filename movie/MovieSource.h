// One movie pipeline for one eye slot: the engine's MoviePlayback on GStreamer.
//
// The contract is MoviePlayback's (engine/MoviePlayback.h). Besides it, for the tests and the
// benchmarks that drive a pipeline alone: the size and length reported through their status
// codes, the volume read back, and Teardown, which every Build starts with.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/MoviePlayback.h"
#include "movie/MovieError.h"

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;
class GLTextureRenderer;
struct BuildOutcome;
struct MovieBranches;

class MovieSource final : public MoviePlayback {
  public:
    MovieSource();
    ~MovieSource() override;
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;

    // Returns with the pipeline prerolled and stopped, or with nothing left at all.
    HRESULT Build(const char* fileName, bool loadAudio) override;
    void Teardown();
    // What the built movie's streams say of its stereo layout.
    const MovieLayout& GetLayout() const override { return layout_; }
    SourceFailure GetBuildFailure() const override { return failure_; }
    void SetFrameCallback(FrameCallbackFunction function, void* context, int slot) override;
    void SetFrameRelease(FrameReleaseFunction function) override;
    // Kept across builds, like the frame release.
    void SetLoopQuery(LoopQueryFunction function, void* context) override;

    // Leave the value untouched when nothing was built.
    HRESULT GetVideoWidth(int* width) const;
    HRESULT GetVideoHeight(int* height) const;
    HRESULT GetDuration(double* seconds);
    int GetVideoWidth() const override;
    int GetVideoHeight() const override;
    void SetLargestFrame(int side) override { largestFrame_ = side; }
    void SetPlanarFrames(bool on) override { planarFrames_ = on; }
    int GetFrameWidth() const override;
    int GetFrameHeight() const override;
    double GetDuration() override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop(bool immediate) override;
    bool IsRunning() const override { return running_; }
    HRESULT SetPosition(double seconds) override;
    HRESULT GetPosition(double* seconds) override;
    HRESULT SetRate(double rate) override;
    HRESULT SetVolume(int volume) override;
    HRESULT GetVolume(int* volume) const;
    HRESULT Mute() override;
    using MoviePlayback::PollEvents;
    bool PollEvents(MovieEvent& happened) override;

    void SetFreeRunning(bool on) override;

  private:
    HRESULT Fail(SourceFailure reason = SourceFailure::CannotPlay);
    // The steps of Build, in order; each leaves what it made for Teardown to release.
    BuildOutcome CreatePipeline(const char* fileName);
    BuildOutcome AddFrameSink();
    BuildOutcome AddFileSource(const char* fileName, GstElement*& source);
    BuildOutcome AddDecoder(GstElement* source, bool loadAudio);
    BuildOutcome Preroll(bool loadAudio);
    void FinishBuild(bool video);
    static MovieError RenderError(bool loadAudio);
    static BuildOutcome RenderFailure(bool loadAudio, MovieError error,
                                      SourceFailure reason = SourceFailure::CannotPlay,
                                      std::optional<std::string> note = {});
    HRESULT StartPlaying();
    HRESULT Seek(double seconds);
    bool WaitForPreroll(unsigned milliseconds);
    void ResumeWhenPrerolled();
    void HandleBuildMessage(void* message);
    void TakePlaybackError(GstMessage* message, MovieEvent& happened);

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
    LoopQueryFunction loopQuery_ = nullptr;
    void* loopContext_ = nullptr;
    bool running_ = false;
    bool failed_ = false;  // the pipeline posted an error while playing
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
    bool planarFrames_ = false;
    // What Build found and chose: the renderer's own size follows the frames it is given.
    int videoWidth_ = 0, videoHeight_ = 0, frameWidth_ = 0, frameHeight_ = 0;
};
