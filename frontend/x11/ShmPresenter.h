// The processor's frames into a front end's X window through the X server: a shared-memory
// image of the window's size (MIT-SHM), or a plain one sent over the connection where the
// server has no shared memory for this client. Made again when the window's size changes.
// Every front end has its window on X (GLUT's, or a toolkit's GdkWindow), so they share this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CpuPresenter.h"

// Xlib's own name for its connection, declared here so that its header stays out.
struct _XDisplay;

class ShmPresenter : public CpuPresenter {
  public:
    // The window of the GL context current on this thread, as the console has it from GLUT;
    // with none, every Frame is none.
    ShmPresenter();
    // A window on the caller's own connection, which stays open while the presenter lives;
    // the caller presents no frame once the window is gone (the server would answer the put
    // with an error). With no display or window, every Frame is none. `program` names the
    // front end in the trace's line on how frames go out.
    ShmPresenter(const char* program, _XDisplay* display, unsigned long window);
    ~ShmPresenter() override;
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    CpuFrame Frame(unsigned width, unsigned height) override;
    void Present() override;

    // Whether the image lives in memory shared with the server (after the first Frame).
    bool Shared() const { return shared_; }
    // The window's pixels as the server holds them, RGB top row first.
    bool ReadWindow(std::string& rgb, unsigned& width, unsigned& height);

  private:
    // The X side, off this header: Xlib's macros would clash with the engine's names.
    struct X;
    void Open(_XDisplay* display, unsigned long window);
    void Make(unsigned width, unsigned height);
    void Release();
    std::unique_ptr<X> x_;
    bool shared_ = false;
    std::string program_;
};
