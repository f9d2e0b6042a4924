// The processor's frames into the GLUT window through the X server: a shared-memory image of
// the window's size (MIT-SHM), or a plain one sent over the connection where the server has no
// shared memory for this client. Made again when the window's size changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CpuPresenter.h"

class ShmPresenter : public CpuPresenter {
  public:
    // The window of the context current on this thread; with no context, every Frame is none.
    ShmPresenter();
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
    void Make(unsigned width, unsigned height);
    void Release();
    std::unique_ptr<X> x_;
    bool shared_ = false;
};
