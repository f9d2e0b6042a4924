#include "engine/FrameHandover.h"

#include <cstring>

void FrameHandover::Offer(const unsigned char* pixels, unsigned waitMs) {
    MovieFrame frame;
    frame.planes[0] = pixels;
    {
        platform::MutexLock lock(frameLock_);
        frame.strides[0] = frameBytes_;
    }
    Offer(frame, waitMs);
}

void FrameHandover::Offer(const MovieFrame& frame, unsigned waitMs) {
    // A release meant for an earlier frame (ReleaseWait sets the event whether or not a frame
    // waits) must not cut this frame's wait short: the first frame after a paused seek would
    // otherwise be withdrawn before any upload could take it.
    ReadyToUpdateTexture.Reset();
    {
        platform::MutexLock lock(frameLock_);
        pendingFrame_ = frame;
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
        if (frameReady_ && pendingFrame_.planes[0] == frame.planes[0]) {
            pendingFrame_ = MovieFrame{};
            frameReady_ = false;
            if (frameBytes_ > 0 && frame.planes[0] != nullptr) KeepLate(frame);
        }
        // A kept copy still waits for the GUI thread.
        if (!lateReady_) ReadyToUseTexture.Reset();
    }
}

// Tight planes, one after the other; an RGBA frame is the frame's bytes as they are.
void FrameHandover::KeepLate(const MovieFrame& frame) {
    lateFrame_ = frame;
    if (frame.pixels == FramePixels::Rgba) {
        late_.assign(frame.planes[0], frame.planes[0] + frameBytes_);
        lateFrame_.planes[0] = late_.data();
        lateReady_ = true;
        return;
    }
    const unsigned planes = PlaneCount(frame.pixels);
    std::size_t offsets[3] = {0, 0, 0}, total = 0;
    for (unsigned p = 0; p < planes; ++p) {
        offsets[p] = total;
        total += PlaneRowBytes(frame, p) * PlaneRows(frame, p);
    }
    late_.resize(total);
    for (unsigned p = 0; p < planes; ++p) {
        const std::size_t row = PlaneRowBytes(frame, p);
        unsigned char* to = late_.data() + offsets[p];
        for (unsigned y = 0; y < PlaneRows(frame, p); ++y)
            std::memcpy(to + y * row, frame.planes[p] + y * frame.strides[p], row);
        lateFrame_.planes[p] = to;
        lateFrame_.strides[p] = row;
    }
    lateReady_ = true;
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
    lateFrame_ = MovieFrame{};
    lateReady_ = false;
}

void FrameHandover::Clear() {
    platform::MutexLock lock(frameLock_);
    pendingFrame_ = MovieFrame{};
    frameReady_ = false;
    lateReady_ = false;
    ReadyToUseTexture.Reset();
}

bool FrameHandover::FrameReady() {
    platform::MutexLock lock(frameLock_);
    return frameReady_ || lateReady_;
}
