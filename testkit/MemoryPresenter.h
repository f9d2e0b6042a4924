// A presenter for the processor compositor whose window is memory: the frames it is given,
// BGRA words top row first, as a window's would be.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/CpuPresenter.h"

class MemoryPresenter : public CpuPresenter {
  public:
    CpuFrame Frame(unsigned width, unsigned height) override {
        // As a presenter gives none that cannot have a frame (its shared memory gone, say):
        // the engine then draws the frame on the GL.
        if (refuses) return {};
        if (width != width_ || height != height_) pixels.assign(std::size_t(width) * height, 0);
        width_ = width;
        height_ = height;
        return {pixels.data(), width, width, height};
    }
    void Present() override { ++presents; }
    unsigned Width() const { return width_; }
    unsigned Height() const { return height_; }
    std::vector<std::uint32_t> pixels;
    int presents = 0;
    bool refuses = false;

  private:
    unsigned width_ = 0, height_ = 0;
};
