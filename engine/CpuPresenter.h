// Where a frame composed on the processor goes: a front end that has a way to put pixels into
// its window (shared memory with the X server, say) hands the engine one of these. Free of
// any window system.
#pragma once

#include "engine/CpuCompose.h"

class CpuPresenter {
  public:
    virtual ~CpuPresenter() = default;
    // The pixels of a frame of the window's size to compose into, kept from the frame before
    // while the size stays (a fade draws over them); none (null pixels) where no frame can be
    // had, and the frame then goes through the GL.
    virtual CpuFrame Frame(unsigned width, unsigned height) = 0;
    // Puts the frame last asked for into the window.
    virtual void Present() = 0;
};
