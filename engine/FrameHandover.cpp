#include "engine/FrameHandover.h"

void FrameHandover::Offer(const unsigned char* pixels, unsigned waitMs) {
    // A release meant for an earlier frame (ReleaseWait sets the event whether or not a frame
    // waits) must not cut this frame's wait short: the first frame after a paused seek would
    // otherwise be withdrawn before any upload could take it.
    ReadyToUpdateTexture.Reset();
    {
        platform::MutexLock lock(frameLock_);
        pendingFrame_ = pixels;
        frameReady_ = true;
    }
    ReadyToUseTexture.Set();
    {
        platform::MutexLock lock(noticeLock_);
        if (notice_ != nullptr) notice_(noticeContext_);
    }
    ReadyToUpdateTexture.Wait(waitMs);
    {
        // An upload in progress holds the lock, so this waits for it rather than letting the
        // renderer take the buffer back mid-read.
        platform::MutexLock lock(frameLock_);
        if (pendingFrame_ == pixels) {
            pendingFrame_ = nullptr;
            frameReady_ = false;
            if (frameBytes_ > 0 && pixels != nullptr) {
                late_.assign(pixels, pixels + frameBytes_);
                lateReady_ = true;
            }
        }
        // A kept copy still waits for the GUI thread.
        if (!lateReady_) ReadyToUseTexture.Reset();
    }
}

void FrameHandover::SetArrivalNotice(ArrivalNotice notice, void* context) {
    platform::MutexLock lock(noticeLock_);
    notice_ = notice;
    noticeContext_ = context;
}

void FrameHandover::SetFrameBytes(std::size_t bytes) {
    platform::MutexLock lock(frameLock_);
    frameBytes_ = bytes;
    late_.clear();
    late_.shrink_to_fit();
    lateReady_ = false;
}

void FrameHandover::Clear() {
    platform::MutexLock lock(frameLock_);
    pendingFrame_ = nullptr;
    frameReady_ = false;
    lateReady_ = false;
    ReadyToUseTexture.Reset();
}

bool FrameHandover::FrameReady() {
    platform::MutexLock lock(frameLock_);
    return frameReady_ || lateReady_;
}
