// The hand-over of one slot's movie frames from the media framework's streaming thread to the
// GUI thread. The streaming thread offers the renderer's own buffer and waits (bounded) until
// the GUI thread has uploaded it; no frame is ever copied.
#pragma once

#include <mutex>

#include "platform/Event.h"

class FrameHandover {
  public:
    static constexpr unsigned kStreamingWaitMs = 33;

    // Streaming thread: publish the frame, wait until it was uploaded or released, or at most
    // waitMs; a frame still pending then is withdrawn before the buffer goes back.
    void Offer(const unsigned char* pixels, unsigned waitMs = kStreamingWaitMs);

    // GUI thread: if a frame is ready, call upload(pixels) while the buffer is guaranteed to
    // stay valid, then let the streaming thread go on. True when a frame was taken.
    template <typename Upload>
    bool Consume(Upload&& upload) {
        std::lock_guard lock(frameLock_);
        if (!frameReady_) return false;
        if (pendingFrame_ != nullptr) upload(pendingFrame_);
        pendingFrame_ = nullptr;
        frameReady_ = false;
        ReadyToUpdateTexture.Set();
        return true;
    }

    // GUI thread: a waiting streaming thread returns at once (before any call into the graph,
    // which may wait for that thread).
    void ReleaseWait() { ReadyToUpdateTexture.Set(); }

    // GUI thread, once the slot's movie is gone: forget any frame.
    void Clear();

    bool FrameReady();

    // Signalled while a frame waits for upload.
    platform::Event ReadyToUseTexture{true, false};
    // Signalled by the GUI thread: the frame was uploaded or the wait released.
    platform::Event ReadyToUpdateTexture{false, false};

  private:
    std::mutex frameLock_;
    const unsigned char* pendingFrame_ = nullptr;
    bool frameReady_ = false;
};
