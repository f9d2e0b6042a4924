#include "engine/FrameHandover.h"

void FrameHandover::Offer(const unsigned char* pixels, unsigned waitMs) {
    // A release meant for an earlier frame (ReleaseWait sets the event whether or not a frame
    // waits) must not cut this frame's wait short: the first frame after a paused seek would
    // otherwise be withdrawn before any upload could take it.
    ReadyToUpdateTexture.Reset();
    {
        std::lock_guard lock(frameLock_);
        pendingFrame_ = pixels;
        frameReady_ = true;
    }
    ReadyToUseTexture.Set();
    ReadyToUpdateTexture.Wait(waitMs);
    {
        // An upload in progress holds the lock, so this waits for it rather than letting the
        // renderer take the buffer back mid-read.
        std::lock_guard lock(frameLock_);
        if (pendingFrame_ == pixels) {
            pendingFrame_ = nullptr;
            frameReady_ = false;
        }
    }
    ReadyToUseTexture.Reset();
}

void FrameHandover::Clear() {
    std::lock_guard lock(frameLock_);
    pendingFrame_ = nullptr;
    frameReady_ = false;
}

bool FrameHandover::FrameReady() {
    std::lock_guard lock(frameLock_);
    return frameReady_;
}
