#include "engine/FrameHandover.h"

void FrameHandover::Offer(const unsigned char* pixels, unsigned waitMs) {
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
