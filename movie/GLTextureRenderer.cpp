#include "movie/GLTextureRenderer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

GLTextureRenderer::GLTextureRenderer(HRESULT* result) {
    if (result) *result = S_OK;
}

HRESULT GLTextureRenderer::CheckMediaType(const MediaType* type) const {
    if (type == nullptr) return E_POINTER;
    // The layout is checked before the kind of data: without a frame description even RGBA
    // video cannot be taken.
    if (type->formatType != FormatType::VideoInfo) return E_INVALIDARG;
    if (type->majorType == MajorType::Video &&
        (type->subType == SubType::RGBA32 || type->subType == SubType::YUV420))
        return S_OK;
    return E_FAIL;
}

HRESULT GLTextureRenderer::SetMediaType(const MediaType* type) {
    if (type == nullptr) return E_POINTER;
    platform::MutexLock lock(mutex_);
    videoWidth_ = type->width;
    videoHeight_ = std::abs(type->height);
    return S_OK;
}

GLTextureRenderer::Callback GLTextureRenderer::CurrentCallback() const {
    platform::MutexLock lock(mutex_);
    return callback_;
}

HRESULT GLTextureRenderer::DoRenderSample(const MediaSample* sample) {
    if (sample == nullptr) return E_POINTER;
    Callback callback = CurrentCallback();
    if (callback.function == nullptr) return S_OK;  // nobody to show it to yet: dropped
    MovieFrame rgba;
    if (sample->frame == nullptr) {
        platform::MutexLock lock(mutex_);
        rgba.width = unsigned(videoWidth_);
        rgba.height = unsigned(videoHeight_);
    }
    rgba.planes[0] = sample->buffer;
    rgba.strides[0] = std::size_t(rgba.width) * kFrameBytesPerPixel;
    const MovieFrame& frame = sample->frame != nullptr ? *sample->frame : rgba;
    presentingThread_.store(std::this_thread::get_id());
    presentedFrame_.fetch_add(1);
    presenting_.store(true);
    callback.function(callback.context, frame, callback.slot);
    presenting_.store(false);
    return S_OK;
}

void GLTextureRenderer::SetFrameCallback(FrameCallbackFunction function, void* context, int slot) {
    platform::MutexLock lock(mutex_);
    callback_.function = function;
    callback_.context = context;
    callback_.slot = slot;
}

void GLTextureRenderer::SetFrameRelease(FrameReleaseFunction function) {
    platform::MutexLock lock(mutex_);
    callback_.release = function;
}

void GLTextureRenderer::ReleaseFrame() {
    if (!presenting_.load()) return;
    Callback callback = CurrentCallback();
    if (!callback.release) return;
    const std::uint64_t frame = presentedFrame_.load();
    callback.release(callback.context, callback.slot);
    if (presentingThread_.load() == std::this_thread::get_id()) return;
    // The callback may have taken the frame but not yet begun to wait; its wait starts by
    // clearing earlier releases, and this one would be lost. So the release is repeated while
    // the callback still holds that same frame (never a later one, which may be rendered while
    // a pause waits here), for no longer than its own longest wait.
    auto holdsTheFrame = [&] { return presenting_.load() && presentedFrame_.load() == frame; };
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(100);
    while (holdsTheFrame() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (holdsTheFrame()) callback.release(callback.context, callback.slot);
    }
}

int GLTextureRenderer::GetVideoWidth() const {
    platform::MutexLock lock(mutex_);
    return videoWidth_;
}

int GLTextureRenderer::GetVideoHeight() const {
    platform::MutexLock lock(mutex_);
    return videoHeight_;
}
