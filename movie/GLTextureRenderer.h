// The decisions of the frame sink at the end of every movie pipeline: which media type it
// accepts, which frame size it records, and what it does with a sample. They work on our own
// small media-type and sample records, so they can be checked without a pipeline; FrameSink.cpp
// maps GStreamer's caps and buffers onto these records.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/FrameCallbacks.h"
#include "platform/Status.h"
#include "platform/ThreadAnnotations.h"

enum class MajorType { Video, Audio, Other };
// RGBA32: bytes red, green, blue, alpha; the others as the platform names them (RGB24 is
// blue, green, red; RGB32 blue, green, red, unused). YUV420: I420, the planes the
// sink hands on as they are; YUV: any other YUV.
enum class SubType { RGB24, RGB32, RGBA32, YUV420, YUV, Other };

// Frames reach the engine as 8-bit red, green, blue, alpha, rows bottom first and tight
// (FrameCallbacks.h): the texel layout the GL copies into an RGBA texture as it is, where any
// other order is reordered on the GUI thread, at several times the cost of the copy. The
// pipeline's converter, which runs on threads of its own, produces it instead.
// VideoInfo: uncompressed frames in system memory, described by width and height.
enum class FormatType { VideoInfo, Other };

struct MediaType {
    MajorType majorType = MajorType::Other;
    SubType subType = SubType::Other;
    FormatType formatType = FormatType::Other;
    int width = 0;
    int height = 0;  // negative: rows stored top row first
};

// An RGBA frame's tight, bottom-first rows in `buffer` (the renderer's media type gives the
// size), or any frame described whole by `frame`, which then counts.
struct MediaSample {
    const unsigned char* buffer = nullptr;
    const MovieFrame* frame = nullptr;
};

class GLTextureRenderer {
  public:
    // Construction cannot fail short of memory; the result code is always success.
    explicit GLTextureRenderer(HRESULT* result = nullptr);
    GLTextureRenderer(const GLTextureRenderer&) = delete;
    GLTextureRenderer& operator=(const GLTextureRenderer&) = delete;

    // Any thread: reads nothing but the type.
    HRESULT CheckMediaType(const MediaType* type) const;
    // Streaming thread, as the caps arrive.
    HRESULT SetMediaType(const MediaType* type) EXCLUDES(mutex_);
    // Streaming thread: hands the sample's own buffer to the frame callback, synchronously.
    HRESULT DoRenderSample(const MediaSample* sample) EXCLUDES(mutex_);

    // GUI thread, while a streaming thread may be presenting.
    void SetFrameCallback(FrameCallbackFunction function, void* context, int slot) EXCLUDES(mutex_);
    void SetFrameRelease(FrameReleaseFunction function) EXCLUDES(mutex_);
    // Lets a callback that waits for the GUI thread return at once; does nothing when no
    // frame is being handed over, so that no stale release cuts the next frame's wait short.
    // From another thread it returns once the callback has let go of its frame (or after
    // 100 ms at the most).
    void ReleaseFrame() EXCLUDES(mutex_);
    bool IsPresenting() const { return presenting_.load(); }

    // GUI thread.
    int GetVideoWidth() const EXCLUDES(mutex_);
    int GetVideoHeight() const EXCLUDES(mutex_);

  private:
    struct Callback {
        FrameCallbackFunction function = nullptr;
        FrameReleaseFunction release = nullptr;
        void* context = nullptr;
        int slot = 0;
    };
    Callback CurrentCallback() const EXCLUDES(mutex_);

    // The GUI thread sets the callback and reads the size while a streaming thread may be
    // presenting, so both are guarded; the lock is never held across the callback itself.
    mutable platform::Mutex mutex_;
    int videoWidth_ GUARDED_BY(mutex_) = 0;
    int videoHeight_ GUARDED_BY(mutex_) = 0;
    Callback callback_ GUARDED_BY(mutex_);
    // Written by the presenting streaming thread, read by any thread that releases the frame:
    // atomic, no lock.
    std::atomic<bool> presenting_{false};
    std::atomic<std::thread::id> presentingThread_{};
    std::atomic<std::uint64_t> presentedFrame_{0};  // counts the frames handed to the callback
};
