// The hand-over of one slot's movie frames from the media framework's streaming thread to the
// GUI thread. The streaming thread offers the renderer's own buffer and waits (bounded) until
// the GUI thread has uploaded it; a live frame is never copied.
//
// Contract:
// - Ownership: one per slot, owned by the engine's slot; the pixels stay the frame sink's and
//   are read only between Offer's publication and its return.
// - Threads: Offer runs on the streaming thread only; Consume, SetFrameBytes and Clear on the
//   GUI thread only; ReleaseWait on any thread. The two events are the only other meeting
//   point, and a lock guards the pending frame.
// - Time: Offer waits at most 33 ms, the GUI thread's wait for either slot at most 16 ms, so a
//   missing frame never stalls either side for longer.
// - Before the GUI thread calls into the slot's movie (pause, stop, seek), it releases the
//   wait, since the movie's state change waits for the streaming thread in Offer.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/Event.h"

class FrameHandover {
  public:
    static constexpr unsigned kStreamingWaitMs = 33;

    // GUI thread, while no streaming thread runs for this slot: the size of one frame in bytes.
    void SetFrameBytes(std::size_t bytes);

    // Streaming thread: publish the frame, wait until it was uploaded or released, or at most
    // waitMs. A frame still pending then is withdrawn before the buffer goes back, and a copy
    // of it is kept for the next upload: a paused movie sends no other frame, so without the
    // copy one slow GUI frame would leave the picture stale after a paused seek.
    void Offer(const unsigned char* pixels, unsigned waitMs = kStreamingWaitMs);

    // GUI thread: if a frame is ready, call upload(pixels) while the buffer is guaranteed to
    // stay valid, then let the streaming thread go on. True when a frame was taken.
    template <typename Upload>
    bool Consume(Upload&& upload) {
        std::lock_guard lock(frameLock_);
        if (frameReady_) {
            if (pendingFrame_ != nullptr) upload(pendingFrame_);
            pendingFrame_ = nullptr;
            frameReady_ = false;
            lateReady_ = false;  // the live frame is newer
            ReadyToUpdateTexture.Set();
            return true;
        }
        if (!lateReady_) return false;
        upload(late_.data());
        lateReady_ = false;
        ReadyToUseTexture.Reset();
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
    std::size_t frameBytes_ = 0;
    std::vector<unsigned char> late_;  // the last withdrawn frame, kept for the next upload
    bool lateReady_ = false;
};
