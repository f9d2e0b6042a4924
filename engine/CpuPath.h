// The engine's state for frames composed on the processor (CpuCompose.h): the compositor
// chosen at InitGL, the front end's presenter, and a copy of each slot's texels in the
// texture's layout, as the processor cannot read the GL's textures.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/CompositorChoice.h"
#include "engine/FrameCallbacks.h"

class CpuPresenter;

struct CpuPath {
    CompositorKind kind = CompositorKind::GL;
    CpuPresenter* presenter = nullptr;
    bool presented = false;  // the frame last composed went out through the presenter
    int toldWhy = -1;        // the reason last traced for a frame's compositor, -1 for none

    // A slot's texels as its texture holds them (fill included), valid for one generation of
    // the slot's texels.
    struct Texels {
        std::vector<std::uint32_t> words;
        unsigned width = 0, height = 0;
        std::uint32_t generation = 0;
        bool valid = false;
        // A still's texels were composed through all their taps (the GL's smaller levels):
        // until then a minified still is read linear and owes the engine a filtered frame.
        bool filtered = false;
        std::uint32_t filteredGeneration = 0;
    };
    Texels slots[2];

    // A slot's last planar movie frame, copied from the hand-over (whose buffer goes back to
    // the decoder once taken) for the processor to sample as it is: the planes are half the
    // bytes of the RGBA texels and only the texels a frame reads get converted. Valid for one
    // generation of the slot's texels, and only while the frame covers the whole texture.
    struct Planes {
        std::vector<std::uint8_t> bytes;
        MovieFrame frame;  // its planes point into bytes, rows tight
        std::uint32_t generation = 0;
        bool valid = false;
    };
    Planes planes[2];

    // A planar movie frame went into the slot's texels or planes but not yet into its texture.
    bool uploadOwed[2] = {false, false};
};
