// The engine's calling contract, checked in debug builds at its public entry points (see
// platform/Expect.h): every call comes from the engine's own thread, and those that do GL
// work find a GL context current. FrameCallback and ReleaseFrameWait belong to the movies'
// streaming threads and are not checked.
#pragma once

#include <thread>

#include "platform/Expect.h"

// The engine's thread: the one that made the engine, until InitGL first runs; from then on
// the one that ran it. A front end may make its engine on one thread and hand it to the GUI
// thread that makes the window, but the engine never moves again once its GL is up.
class EngineThread {
  public:
    void ClaimAtInitGL() {
        if (claimed_) return;
        owner_ = std::this_thread::get_id();
        claimed_ = true;
    }
    bool IsCurrent() const { return owner_ == std::this_thread::get_id(); }

  private:
    std::thread::id owner_ = std::this_thread::get_id();
    bool claimed_ = false;
};

// Whether the calling thread has a GL context current.
bool GLContextIsCurrent();

#define DUOVUE_EXPECT_ENGINE_THREAD()                                                        \
    DUOVUE_EXPECT(parts_->thread.IsCurrent(),                                                \
                  "StereoEngine called from a thread other than the one that made it or "    \
                  "first called InitGL: a worker or timer thread must hand its work to the " \
                  "GUI thread; only the movies' frame sinks call FrameCallback and "         \
                  "ReleaseFrameWait from their own")
// `needed`: whether this call does GL work (most do only once InitGL has run).
#define DUOVUE_EXPECT_GL_CONTEXT(needed)                                                 \
    DUOVUE_EXPECT(!(needed) || GLContextIsCurrent(),                                     \
                  "no GL context is current on this thread: make the window's context "  \
                  "current around InitGL, DrawFrame, OpenSource, SetStatisticsFont and " \
                  "ReleaseGL once GL is up (a front end that shares its thread with "    \
                  "other GL users makes it current around each call)")
