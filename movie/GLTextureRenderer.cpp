#include "movie/GLTextureRenderer.h"

#include <cstdlib>

GLTextureRenderer::GLTextureRenderer(HRESULT* result) {
    if (result) *result = S_OK;
}

HRESULT GLTextureRenderer::CheckMediaType(const MediaType* type) const {
    if (type == nullptr) return E_POINTER;
    // The layout is checked before the kind of data: without a frame description even 24-bit
    // video cannot be taken.
    if (type->formatType != FormatType::VideoInfo) return E_INVALIDARG;
    if (type->majorType == MajorType::Video && type->subType == SubType::RGB24) return S_OK;
    return E_FAIL;
}

HRESULT GLTextureRenderer::SetMediaType(const MediaType* type) {
    if (type == nullptr) return E_POINTER;
    std::lock_guard lock(mutex_);
    videoWidth_ = type->width;
    videoHeight_ = std::abs(type->height);
    return S_OK;
}

GLTextureRenderer::Callback GLTextureRenderer::CurrentCallback() const {
    std::lock_guard lock(mutex_);
    return callback_;
}

HRESULT GLTextureRenderer::DoRenderSample(const MediaSample* sample) {
    if (sample == nullptr) return E_POINTER;
    Callback callback = CurrentCallback();
    if (callback.function == nullptr) return S_OK;  // nobody to show it to yet: dropped
    presenting_.store(true);
    callback.function(callback.context, sample->buffer, callback.slot);
    presenting_.store(false);
    return S_OK;
}

void GLTextureRenderer::SetFrameCallback(FrameCallbackFunction function, void* context, int slot) {
    std::lock_guard lock(mutex_);
    callback_.function = function;
    callback_.context = context;
    callback_.slot = slot;
}

void GLTextureRenderer::SetFrameRelease(FrameReleaseFunction function) {
    std::lock_guard lock(mutex_);
    callback_.release = function;
}

void GLTextureRenderer::ReleaseFrame() {
    if (!presenting_.load()) return;
    Callback callback = CurrentCallback();
    if (callback.release) callback.release(callback.context, callback.slot);
}

int GLTextureRenderer::GetVideoWidth() const {
    std::lock_guard lock(mutex_);
    return videoWidth_;
}

int GLTextureRenderer::GetVideoHeight() const {
    std::lock_guard lock(mutex_);
    return videoHeight_;
}
