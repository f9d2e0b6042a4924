#include "movie/MovieSource.h"

#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "movie/BuildErrors.h"
#include "movie/BuildOutcome.h"
#include "movie/FrameSink.h"
#include "movie/GLTextureRenderer.h"
#include "movie/MovieBranches.h"
#include "movie/PlaybackErrors.h"
#include "movie/SharedClock.h"
#include "platform/RegularFile.h"
#include "platform/Trace.h"

namespace {

// Building reads the file's headers and decodes the first frame; a file that takes longer
// than this is given up rather than left hanging.
constexpr GstClockTime kBuildTimeout = 10 * GST_SECOND;
// Waits for a seek or state change to finish decoding its first frame.
constexpr unsigned kPrerollWaitMs = 3000;
// The latest position asked of a movie whose length is not known yet: far beyond any movie,
// and still within the clock's nanoseconds.
constexpr double kLatestPosition = 1e9;
constexpr GstClockTime kPrerollPoll = 5 * GST_MSECOND;

constexpr GstMessageType kBuildMessages = GstMessageType(
    GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_WARNING | GST_MESSAGE_ELEMENT);
constexpr GstMessageType kPlaybackMessages = GstMessageType(
    GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_WARNING | GST_MESSAGE_CLOCK_LOST);

bool InitialiseGStreamer() {
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        initialised = gst_init_check(nullptr, nullptr, &error);
        if (!initialised) platform::Trace("GStreamer: %s", error ? error->message : "no init");
        if (error) g_error_free(error);
    });
    return initialised;
}

std::string AbsolutePath(const char* name) {
    if (name[0] == '/') return name;
    char directory[4096];
    if (getcwd(directory, sizeof directory) == nullptr) return name;
    return std::string(directory) + "/" + name;
}

GstClockTime ToClockTime(double seconds) {
    if (seconds <= 0.0) return 0;
    return GstClockTime(std::llround(seconds * GST_SECOND));
}

double ToSeconds(gint64 time) {
    return double(time) / GST_SECOND;
}

}  // namespace

MovieSource::MovieSource() = default;

MovieSource::~MovieSource() {
    Teardown();
}

void MovieSource::Teardown() {
    if (pipeline_ != nullptr) {
        // Leaving the playing states makes the sink release a frame callback that waits.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        // A sink that never got a video stream was held back from the pipeline's state.
        if (rendererFilter_) gst_element_set_state(rendererFilter_, GST_STATE_NULL);
    }
    if (bus_) gst_object_unref(bus_);
    if (pipeline_) gst_object_unref(pipeline_);
    if (rendererFilter_) gst_object_unref(rendererFilter_);
    bus_ = nullptr;
    pipeline_ = nullptr;
    rendererFilter_ = nullptr;
    videoWidth_ = videoHeight_ = frameWidth_ = frameHeight_ = 0;
    volume_ = nullptr;
    branches_.reset();
    callback_ = nullptr;
    running_ = false;
    failed_ = false;
    playing_ = false;
    resumePending_ = false;
    pausedRunningTime_ = 0;
    origin_ = 0;
    duration_ = 0.0;
    lastPosition_ = 0.0;
    rate_ = 1.0;
    layout_ = {};
}

HRESULT MovieSource::Fail(SourceFailure reason) {
    Teardown();
    failure_ = reason;
    return E_FAIL;
}

// Building goes step by step, each step either done or the one outcome that tells why not;
// the diagnostic line and the reason the engine reports are both made from that outcome.
HRESULT MovieSource::Build(const char* fileName, bool loadAudio) {
    Teardown();
    failure_ = SourceFailure::CannotPlay;
    BuildOutcome outcome = CreatePipeline(fileName);
    GstElement* source = nullptr;
    if (!outcome.Failed()) outcome = AddFrameSink();
    if (!outcome.Failed()) outcome = AddFileSource(fileName, source);
    if (!outcome.Failed()) outcome = AddDecoder(source, loadAudio);
    if (!outcome.Failed()) outcome = Preroll(loadAudio);
    if (outcome.step == BuildOutcome::Step::Setup) return E_FAIL;
    if (outcome.Failed()) {
        platform::Trace("%s", DescribeBuildOutcome(outcome).c_str());
        return Fail(outcome.reason);
    }
    failure_ = SourceFailure::None;
    return S_OK;
}

BuildOutcome MovieSource::CreatePipeline(const char* fileName) {
    const BuildOutcome setupFailed =
        BuildOutcome::Failure(BuildOutcome::Step::Setup, MovieError::Failed);
    if (fileName == nullptr || !InitialiseGStreamer()) return setupFailed;
    pipeline_ = gst_pipeline_new(nullptr);
    if (pipeline_ == nullptr) return setupFailed;
    gst_object_ref_sink(pipeline_);
    bus_ = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    // Every movie runs on one clock, and the base time is ours to give (see StartPlaying).
    GstClock* clock = ObtainSharedClock();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_), clock);
    gst_object_unref(clock);
    gst_element_set_start_time(pipeline_, GST_CLOCK_TIME_NONE);
    // No running-object table exists here: the pipeline is not registered anywhere.
    return BuildOutcome::Built();
}

BuildOutcome MovieSource::AddFrameSink() {
    HRESULT hr = S_OK;
    renderer_.reset(new (std::nothrow) GLTextureRenderer(&hr));
    if (renderer_ && SUCCEEDED(hr))
        rendererFilter_ = CreateFrameSink(renderer_.get(), "GLTextureRenderer");
    if (!renderer_ || FAILED(hr) || rendererFilter_ == nullptr)
        return BuildOutcome::Failure(BuildOutcome::Step::Renderer,
                                     FAILED(hr) ? MovieError::Failed : MovieError::OutOfMemory);
    gst_object_ref_sink(rendererFilter_);
    // Nobody asks for the last frame, and keeping it would hold one more whole frame.
    g_object_set(rendererFilter_, "enable-last-sample", FALSE, nullptr);
    renderer_->SetFrameCallback(callback_, context_, slot_);
    renderer_->SetFrameRelease(release_);
    if (freeRunning_) g_object_set(rendererFilter_, "sync", FALSE, "qos", FALSE, nullptr);

    // The sink joins the pipeline's state only once a video stream reaches it: a sink that
    // waits for a frame that never comes would keep a file without video from prerolling.
    gst_element_set_locked_state(rendererFilter_, TRUE);
    // The bin takes a reference of its own (the sink is no longer floating); ours stays for
    // Teardown, also when the bin refuses it. One more here would keep every sink alive.
    if (!gst_bin_add(GST_BIN(pipeline_), rendererFilter_))
        return BuildOutcome::Failure(BuildOutcome::Step::RendererJoin, MovieError::Failed);
    return BuildOutcome::Built();
}

BuildOutcome MovieSource::AddFileSource(const char* fileName, GstElement*& source) {
    source = gst_element_factory_make("filesrc", "SOURCE");
    if (source == nullptr)
        return BuildOutcome::Failure(BuildOutcome::Step::SourceFilter, MovieError::NotFound);
    // Only regular files are read: the file source would wait for ever on a pipe that nobody
    // writes to, and read a device without end. A missing name is the source's to report.
    const std::string path = AbsolutePath(fileName);
    if (platform::KindOfPath(path.c_str()) == platform::PathKind::Other) {
        gst_object_unref(gst_object_ref_sink(source));
        source = nullptr;
        return BuildOutcome::Failure(BuildOutcome::Step::SourceFilter, MovieError::Failed,
                                     SourceFailure::NotRegularFile, "not a regular file");
    }
    g_object_set(source, "location", path.c_str(), nullptr);
    gst_bin_add(GST_BIN(pipeline_), source);
    GstPad* output = gst_element_get_static_pad(source, "src");
    if (output == nullptr)
        return BuildOutcome::Failure(BuildOutcome::Step::OutputPin, MovieError::NotFound);
    gst_object_unref(output);
    return BuildOutcome::Built();
}

// The decoder picks demuxer and decoders from the file; the branches behind it are linked as
// its streams appear. Without sound, audio streams stay unlinked and the movie plays silent.
BuildOutcome MovieSource::AddDecoder(GstElement* source, bool loadAudio) {
    if (!loadAudio) {
        GstPad* input = gst_element_get_static_pad(rendererFilter_, "sink");
        if (input == nullptr)
            return BuildOutcome::Failure(BuildOutcome::Step::InputPin, MovieError::NotFound);
        gst_object_unref(input);
    }
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    if (decoder == nullptr) return RenderFailure(loadAudio, RenderError(loadAudio));
    gst_bin_add(GST_BIN(pipeline_), decoder);
    gst_element_link(source, decoder);
    branches_ = std::make_unique<MovieBranches>();
    branches_->pipeline = pipeline_;
    branches_->frameSink = rendererFilter_;
    branches_->loadAudio = loadAudio;
    branches_->planarFrames = planarFrames_;
    branches_->Attach(decoder);
    return BuildOutcome::Built();
}

MovieError MovieSource::RenderError(bool loadAudio) {
    return loadAudio ? MovieError::CannotRender : MovieError::CannotConnect;
}

BuildOutcome MovieSource::RenderFailure(bool loadAudio, MovieError error, SourceFailure reason,
                                        std::optional<std::string> note) {
    return BuildOutcome::Failure(
        loadAudio ? BuildOutcome::Step::Render : BuildOutcome::Step::Connect, error, reason,
        std::move(note));
}

// Building is synchronous: wait, bounded, until the first frame is decoded or it fails.
BuildOutcome MovieSource::Preroll(bool loadAudio) {
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    GError* error = nullptr;
    bool prerolled = false, timedOut = false, missingPlugin = false;
    GstClockTime deadline = gst_util_get_timestamp() + kBuildTimeout;
    while (!prerolled && error == nullptr) {
        GstClockTime now = gst_util_get_timestamp();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        {
            // A still picture posts nothing useful (a huge one keeps the decoder busy until
            // the time-out): stop as soon as the type is known. Once every stream is shown
            // and none could be linked, nothing will come either: a video whose frames the
            // chain refused (a FLIC declaring 0 x 0 or 65535 x 65535) never prerolls, and
            // would hold the open for the whole time-out.
            std::lock_guard lock(branches_->mutex);
            if (branches_->stillPicture) break;
            const bool linked = branches_->videoLinked || (loadAudio && branches_->audioLinked);
            if (branches_->allStreamsShown && !linked) break;
        }
        constexpr GstClockTime kSlice = 50 * GST_MSECOND;
        GstMessage* message =
            gst_bus_timed_pop_filtered(bus_, std::min(deadline - now, kSlice), kBuildMessages);
        if (message == nullptr) continue;
        switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ASYNC_DONE:
                prerolled = GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_);
                break;
            case GST_MESSAGE_ERROR: {
                gchar* detail = nullptr;
                gst_message_parse_error(message, &error, &detail);
                platform::Trace("GStreamer: %s (%s)", error->message, detail ? detail : "");
                g_free(detail);
                break;
            }
            case GST_MESSAGE_WARNING: {
                GError* warning = nullptr;
                gst_message_parse_warning(message, &warning, nullptr);
                platform::Trace("GStreamer warning: %s", warning->message);
                g_error_free(warning);
                break;
            }
            default:
                if (gst_is_missing_plugin_message(message)) {
                    gchar* what = gst_missing_plugin_message_get_description(message);
                    platform::Trace("GStreamer: missing %s", what);
                    missingPlugin = true;
                    g_free(what);
                }
                break;
        }
        gst_message_unref(message);
    }

    bool usable = false, stillPicture = false, video = false, videoRefused = false;
    {
        std::lock_guard lock(branches_->mutex);
        stillPicture = branches_->stillPicture;
        videoRefused = branches_->videoRefused;
        video = branches_->videoLinked;
        usable = video || (loadAudio && branches_->audioLinked);
        if (branches_->volume) volume_ = branches_->volume;
        layout_ = branches_->layout;
    }
    if (stillPicture) {
        if (error) g_error_free(error);
        return BuildOutcome::Failure(BuildOutcome::Step::SourceFilter, MovieError::NotFound,
                                     SourceFailure::DamagedPicture, "a still picture");
    }
    if (error != nullptr) {
        const BuildFailure failure = ClassifyBuildError(error);
        // The failure line carries GStreamer's own words, so one line tells the whole story.
        std::string words = error->message != nullptr ? error->message : "";
        g_error_free(error);
        const SourceFailure reason = missingPlugin && failure.reason == SourceFailure::CannotPlay
                                         ? SourceFailure::NoDecoder
                                         : failure.reason;
        if (failure.step == BuildStep::SourceFilter)
            return BuildOutcome::Failure(BuildOutcome::Step::SourceFilter, failure.error, reason,
                                         std::move(words));
        return RenderFailure(loadAudio, RenderError(loadAudio), reason, std::move(words));
    }
    if (timedOut) return RenderFailure(loadAudio, MovieError::TimedOut, SourceFailure::TimedOut);
    if (!usable && videoRefused)
        return RenderFailure(loadAudio, RenderError(loadAudio), SourceFailure::CannotPlay,
                             "its video frames cannot be shown");
    if (!usable)
        return RenderFailure(
            loadAudio, RenderError(loadAudio),
            missingPlugin ? SourceFailure::NoDecoder : SourceFailure::NoVideoStream);
    FinishBuild(video);
    return BuildOutcome::Built();
}

// Later frames keep the size the movie opened with. Without video the unused sink leaves the
// pipeline, whose stream could not end otherwise; our own reference still answers for the
// frame size.
void MovieSource::FinishBuild(bool video) {
    videoWidth_ = frameWidth_ = renderer_->GetVideoWidth();
    videoHeight_ = frameHeight_ = renderer_->GetVideoHeight();
    // A frame larger than the largest texture could never be uploaded: it is scaled down
    // to fit, as pictures are.
    if (video && largestFrame_ > 0 &&
        (videoWidth_ > largestFrame_ || videoHeight_ > largestFrame_)) {
        const double scale =
            std::min(double(largestFrame_) / videoWidth_, double(largestFrame_) / videoHeight_);
        frameWidth_ = std::clamp(int(videoWidth_ * scale), 1, largestFrame_);
        frameHeight_ = std::clamp(int(videoHeight_ * scale), 1, largestFrame_);
        platform::Trace("Frames of %dx%d are scaled to %dx%d to fit the largest texture",
                        videoWidth_, videoHeight_, frameWidth_, frameHeight_);
    }
    if (video)
        branches_->PinVideoSize(frameWidth_, frameHeight_);
    else
        branches_->DropFrameSink();

    origin_ = branches_->Origin();
    gint64 duration = 0;
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0)
        duration_ = ToSeconds(duration);
}

void MovieSource::SetFrameCallback(FrameCallbackFunction function, void* context, int slot) {
    callback_ = function;
    context_ = context;
    slot_ = slot;
    if (rendererFilter_) renderer_->SetFrameCallback(function, context, slot);
}

void MovieSource::SetFrameRelease(FrameReleaseFunction function) {
    release_ = function;
    if (rendererFilter_) renderer_->SetFrameRelease(function);
}

void MovieSource::SetLoopQuery(LoopQueryFunction function, void* context) {
    loopQuery_ = function;
    loopContext_ = context;
}

void MovieSource::SetFreeRunning(bool on) {
    freeRunning_ = on;
    if (rendererFilter_) g_object_set(rendererFilter_, "sync", !on, "qos", !on, nullptr);
}

HRESULT MovieSource::GetVideoWidth(int* width) const {
    if (width && rendererFilter_)
        *width = videoWidth_ > 0 ? videoWidth_ : renderer_->GetVideoWidth();
    return S_OK;
}

HRESULT MovieSource::GetVideoHeight(int* height) const {
    if (height && rendererFilter_)
        *height = videoHeight_ > 0 ? videoHeight_ : renderer_->GetVideoHeight();
    return S_OK;
}

int MovieSource::GetFrameWidth() const {
    return rendererFilter_ ? (frameWidth_ > 0 ? frameWidth_ : renderer_->GetVideoWidth()) : 0;
}

int MovieSource::GetFrameHeight() const {
    return rendererFilter_ ? (frameHeight_ > 0 ? frameHeight_ : renderer_->GetVideoHeight()) : 0;
}

int MovieSource::GetVideoWidth() const {
    int width = 0;
    GetVideoWidth(&width);
    return width;
}

int MovieSource::GetVideoHeight() const {
    int height = 0;
    GetVideoHeight(&height);
    return height;
}

HRESULT MovieSource::GetDuration(double* seconds) {
    if (pipeline_ == nullptr) return E_FAIL;
    if (seconds == nullptr) return E_POINTER;
    gint64 duration = 0;
    // Some demuxers learn the length only while playing; keep the best value known.
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0)
        duration_ = ToSeconds(duration);
    *seconds = duration_;
    return S_OK;
}

double MovieSource::GetDuration() {
    double seconds = 0.0;
    GetDuration(&seconds);
    return seconds;
}

// Both movies of a pair run on the shared clock; giving them the same base time makes their
// running times, and so their frames, line up. The pipeline's own choice would be the clock's
// time at the moment each one happens to finish its state change.
HRESULT MovieSource::StartPlaying() {
    GstClockTime start = NextStartInstant();
    GstClockTime base = start > pausedRunningTime_ ? start - pausedRunningTime_ : 0;
    gst_element_set_base_time(pipeline_, base);
    playing_ = true;
    resumePending_ = false;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    return S_OK;
}

// Runs on the GUI thread, which the frame callback may be waiting for: release it while
// waiting, or the first frame of the seek would hold the wait for its full time.
bool MovieSource::WaitForPreroll(unsigned milliseconds) {
    GstClockTime deadline = gst_util_get_timestamp() + GstClockTime(milliseconds) * GST_MSECOND;
    for (;;) {
        renderer_->ReleaseFrame();
        GstState state, pending;
        GstStateChangeReturn result =
            gst_element_get_state(pipeline_, &state, &pending, kPrerollPoll);
        if (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL)
            return true;
        if (result == GST_STATE_CHANGE_FAILURE) return false;
        if (gst_util_get_timestamp() >= deadline) return false;
    }
}

void MovieSource::ResumeWhenPrerolled() {
    if (!resumePending_ || pipeline_ == nullptr) return;
    GstState state, pending;
    GstStateChangeReturn result = gst_element_get_state(pipeline_, &state, &pending, 0);
    if (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_FAILURE) StartPlaying();
}

HRESULT MovieSource::Run() {
    // A pipeline that failed stays where it stopped: running it again would only show the
    // frame it holds and call that playing.
    if (failed_) return E_FAIL;
    running_ = true;
    if (pipeline_ == nullptr) return E_FAIL;
    if (playing_) return S_OK;
    WaitForPreroll(kPrerollWaitMs);
    return StartPlaying();
}

HRESULT MovieSource::Pause() {
    running_ = false;
    if (pipeline_ == nullptr) return E_FAIL;
    if (playing_) {
        double position = 0.0;
        GetPosition(&position);
        GstClock* clock = ObtainSharedClock();
        GstClockTime now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        GstClockTime base = gst_element_get_base_time(pipeline_);
        pausedRunningTime_ = now > base ? now - base : 0;
        playing_ = false;
    }
    resumePending_ = false;
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    return S_OK;
}

// A stopped movie stays cued on its current frame, so that it shows that frame and can be
// seeked; only the running flag tells it from a paused one.
HRESULT MovieSource::Stop(bool immediate) {
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
    if (!immediate) WaitForPreroll(kPrerollWaitMs);
    return S_OK;
}

HRESULT MovieSource::Seek(double seconds) {
    auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    guint32 seqnum = gst_util_seqnum_next();
    GstClockTime target = branches_->PrepareSeek(origin_ + ToClockTime(seconds), seqnum);
    GstEvent* seek = gst_event_new_seek(rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, target,
                                        GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    gst_event_set_seqnum(seek, seqnum);
    if (!gst_element_send_event(pipeline_, seek)) return E_FAIL;
    return S_OK;
}

HRESULT MovieSource::SetPosition(double seconds) {
    if (pipeline_ == nullptr) return E_FAIL;
    if (std::isnan(seconds)) return E_INVALIDARG;
    // A position outside the movie means the nearest end of it, and reads back as that.
    const double duration = GetDuration();
    seconds = std::clamp(seconds, 0.0, duration > 0.0 ? duration : kLatestPosition);
    // A flushing seek starts the running time again from 0. A playing movie is paused for
    // the seek and resumed with a fresh base time once the new position has decoded.
    bool wasPlaying = playing_ || resumePending_;
    bool wasRunning = running_;
    if (playing_) Pause();
    running_ = wasRunning;
    HRESULT hr = Seek(seconds);
    if (SUCCEEDED(hr)) {
        pausedRunningTime_ = 0;
        lastPosition_ = seconds;
    }
    resumePending_ = wasPlaying;
    return hr;
}

HRESULT MovieSource::GetPosition(double* seconds) {
    if (pipeline_ == nullptr) return E_FAIL;
    if (seconds == nullptr) return E_POINTER;
    ResumeWhenPrerolled();
    gint64 position = 0;
    // Only a playing pipeline knows its position from the clock; a paused one would answer
    // with the end of the frame it holds. And while a seek decodes its first frame there is
    // no position to ask. Either way the position of the last seek or pause stands.
    if (playing_ && gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) &&
        position >= 0)
        lastPosition_ = ToSeconds(std::max<gint64>(0, position - gint64(origin_)));
    // The clock may run a little past the last frame before the end of the stream is seen.
    if (duration_ > 0.0) lastPosition_ = std::min(lastPosition_, duration_);
    *seconds = lastPosition_;
    return S_OK;
}

HRESULT MovieSource::SetRate(double rate) {
    if (pipeline_ == nullptr) return E_FAIL;
    if (!(rate > 0.0) || std::isinf(rate)) return E_INVALIDARG;
    if (rate == rate_) return S_OK;
    double position = 0.0;
    GetPosition(&position);
    double previous = rate_;
    rate_ = rate;
    HRESULT hr = SetPosition(position);
    if (FAILED(hr)) rate_ = previous;
    return hr;
}

HRESULT MovieSource::SetVolume(int volume) {
    if (pipeline_ == nullptr) return E_FAIL;
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    if (volume_ == nullptr) return E_NOTIMPL;  // no sound in this movie
    // Hundredths of a decibel of attenuation; -10000 is silence, not merely -100 dB.
    double linear = volume <= -10000 ? 0.0 : std::pow(10.0, volume / 2000.0);
    g_object_set(volume_, "volume", linear, nullptr);
    return S_OK;
}

HRESULT MovieSource::GetVolume(int* volume) const {
    if (pipeline_ == nullptr) return E_FAIL;
    if (volume == nullptr) return E_POINTER;
    if (volume_ == nullptr) return E_NOTIMPL;
    double linear = 1.0;
    g_object_get(volume_, "volume", &linear, nullptr);
    *volume = linear <= 0.0 ? -10000 : int(std::lround(2000.0 * std::log10(linear)));
    return S_OK;
}

HRESULT MovieSource::Mute() {
    return SetVolume(-10000);
}

bool MovieSource::PollEvents(MovieEvent& happened) {
    happened = {};
    if (bus_ == nullptr) return false;
    ResumeWhenPrerolled();
    // Messages of other kinds before the first wanted one are dropped with it.
    GstMessage* message = gst_bus_pop_filtered(bus_, kPlaybackMessages);
    if (message == nullptr) return running_;
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            // Whoever plays the movie decides, at the end itself: the setting is theirs alone.
            if (loopQuery_ != nullptr && loopQuery_(loopContext_)) {
                SetPosition(0.0);
            } else if (running_) {
                running_ = false;  // the pipeline stays playing and shows the last frame
                happened.kind = MovieEvent::Kind::Ended;
            }
            break;
        case GST_MESSAGE_ERROR:
            TakePlaybackError(message, happened);
            break;
        case GST_MESSAGE_WARNING: {
            GError* warning = nullptr;
            gst_message_parse_warning(message, &warning, nullptr);
            platform::Trace("GStreamer: %s", warning ? warning->message : "");
            if (warning) g_error_free(warning);
            break;
        }
        default:
            break;
    }
    gst_message_unref(message);
    return running_;
}

// The pipeline's streaming has stopped for good: the movie stops with it, and only its first
// error is reported (an error is often followed by more from the elements it took along).
void MovieSource::TakePlaybackError(GstMessage* message, MovieEvent& happened) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const std::string words = error && error->message ? error->message : "";
    platform::Trace("GStreamer: %s (%s)", words.c_str(), debug ? debug : "");
    const bool first = !failed_;
    if (first) {
        happened.kind = MovieEvent::Kind::Failed;
        happened.failure = ClassifyPlaybackError(error);
        happened.detail = words;
    }
    failed_ = true;
    running_ = false;
    if (error) g_error_free(error);
    g_free(debug);
}

std::unique_ptr<MoviePlayback> CreateMoviePlayback() {
    return std::make_unique<MovieSource>();
}
