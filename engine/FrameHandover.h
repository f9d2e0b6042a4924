// The hand-over of one slot's movie frames from the media framework's streaming thread to the
// GUI thread. The streaming thread offers the renderer's own buffer and waits (bounded) until
// the GUI thread has uploaded it; a live frame is never copied.
//
// Contract:
// - Ownership: one per slot, owned by the engine's slot; the pixels (RGBA rows or the
//   decoder's planes, FrameCallbacks.h) stay the frame sink's and are read only between
//   Offer's publication and its return.
// - Threads: Offer runs on the streaming thread only; Consume, SetFrameBytes and Clear on the
//   GUI thread only; ReleaseWait and SetArrivalNotice on any thread. The two events are the
//   only other meeting point, and frameLock_ guards the pending frame and the kept copy
//   (the fields below say so in terms clang's thread-safety analysis checks).
// - Time: Offer waits at most 33 ms, the GUI thread's wait for either slot at most what its
//   front end allows (16 ms by default, none in a host's thread, and none at all while no
//   movie plays), so a missing frame never stalls either side for longer.
// - Before the GUI thread calls into the slot's movie (pause, stop, seek), it releases the
//   wait, since the movie's state change waits for the streaming thread in Offer.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/FrameCallbacks.h"
#include "platform/Event.h"
#include "platform/ThreadAnnotations.h"

class FrameHandover {
  public:
    static constexpr unsigned kStreamingWaitMs = 33;

    // GUI thread, while no streaming thread runs for this slot: the size of one RGBA frame in
    // bytes; 0 keeps no copies at all. Planar frames are copied by their own planes' sizes.
    void SetFrameBytes(std::size_t bytes) EXCLUDES(frameLock_);

    // Streaming thread: publish the frame, wait until it was uploaded or released, or at most
    // waitMs. A frame still pending then is withdrawn before the buffer goes back, and a copy
    // of it is kept for the next upload: a paused movie sends no other frame, so without the
    // copy one slow GUI frame would leave the picture stale after a paused seek.
    void Offer(const MovieFrame& frame, unsigned waitMs = kStreamingWaitMs) EXCLUDES(frameLock_);
    // The same for tight RGBA rows of the size SetFrameBytes gave.
    void Offer(const unsigned char* pixels, unsigned waitMs = kStreamingWaitMs)
        EXCLUDES(frameLock_);

    // GUI thread: if a frame is ready, call upload(frame) while its buffer is guaranteed to
    // stay valid, then let the streaming thread go on. True when a frame was taken.
    template <typename Upload>
    bool Consume(Upload&& upload) EXCLUDES(frameLock_) {
        platform::MutexLock lock(frameLock_);
        if (frameReady_) {
            if (pendingFrame_.planes[0] != nullptr)
                upload(static_cast<const MovieFrame&>(pendingFrame_));
            pendingFrame_ = MovieFrame{};
            frameReady_ = false;
            lateReady_ = false;  // the live frame is newer
            ReadyToUpdateTexture.Set();
            return true;
        }
        if (!lateReady_) return false;
        upload(static_cast<const MovieFrame&>(lateFrame_));
        lateReady_ = false;
        ReadyToUseTexture.Reset();
        return true;
    }

    // Called on the streaming thread as soon as a frame waits for its upload, so that a GUI
    // thread that does not wait for frames can take it at once; quick and thread-safe, and never
    // calling back into the hand-over. Any thread; once this returns with another notice (or
    // none), the old one is not running and is not called again.
    using ArrivalNotice = void (*)(void* context);
    void SetArrivalNotice(ArrivalNotice notice, void* context) EXCLUDES(noticeLock_);

    // GUI thread: a waiting streaming thread returns at once (before any call into the graph,
    // which may wait for that thread).
    void ReleaseWait() { ReadyToUpdateTexture.Set(); }

    // GUI thread, once the slot's movie is gone: forget any frame.
    void Clear() EXCLUDES(frameLock_);

    bool FrameReady() EXCLUDES(frameLock_);

    // Both events lock themselves: any thread may set, reset or wait on them. Neither is ever
    // waited on with frameLock_ held.
    // Signalled while a frame waits for upload.
    platform::Event ReadyToUseTexture{true, false};
    // Signalled by the GUI thread: the frame was uploaded or the wait released.
    platform::Event ReadyToUpdateTexture{false, false};

  private:
    // Taken only around the notice, never with frameLock_ held.
    platform::Mutex noticeLock_;
    ArrivalNotice notice_ GUARDED_BY(noticeLock_) = nullptr;
    void* noticeContext_ GUARDED_BY(noticeLock_) = nullptr;
    platform::Mutex frameLock_;
    // The streaming thread's buffer while it waits in Offer; its pixels are read through these
    // planes only with the lock held, and Offer takes the lock before the buffer goes back.
    MovieFrame pendingFrame_ GUARDED_BY(frameLock_);
    bool frameReady_ GUARDED_BY(frameLock_) = false;
    std::size_t frameBytes_ GUARDED_BY(frameLock_) = 0;
    // The last withdrawn frame, kept for the next upload: written by the streaming thread,
    // read by the GUI thread.
    std::vector<unsigned char> late_ GUARDED_BY(frameLock_);
    MovieFrame lateFrame_ GUARDED_BY(frameLock_);  // its planes point into late_
    bool lateReady_ GUARDED_BY(frameLock_) = false;

    void KeepLate(const MovieFrame& frame) REQUIRES(frameLock_);
};
