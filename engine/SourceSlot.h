// One eye's source inside the engine: a still image or a movie turned into one GL texture.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/FrameHandover.h"
#include "engine/MoviePlayback.h"
#include "engine/SourceFailure.h"
#include "engine/TextureId.h"
#include "engine/TextureLevels.h"
#include "engine/Types.h"

struct SourceSlot {
    std::unique_ptr<MoviePlayback> movie;
    FrameHandover frames;  // the two events and the pending frame
    char fileName[kMaxPath] = "none";
    TextureId texture;
    // The texture of the last closed source, kept for the next one of the same size: making a
    // large texture costs far more than refilling one (the renderer allocates it afresh).
    TextureId spareTexture;
    unsigned spareWidth = 0, spareHeight = 0;
    // Where a texture may hold anything but its fill colour, and that colour: a spare whose
    // other texels already hold the colour wanted needs no refill around a picture that
    // covers at least the same corner.
    unsigned dirtyWidth = 0, dirtyHeight = 0, spareDirtyWidth = 0, spareDirtyHeight = 0;
    std::uint32_t fillColour = 0, spareFillColour = 0;
    unsigned sourceWidth = 0, sourceHeight = 0;
    unsigned textureWidth = 16, textureHeight = 16;
    // The part of the texture the picture covers, from texel (0, 0). Equal to the source size,
    // except for a picture larger than the largest texture, which is scaled down to fit.
    unsigned usedWidth = 0, usedHeight = 0;
    // Counts every change of the texture's texels, for what is derived from them.
    std::uint32_t texelsGeneration = 0;
    TextureLevels levels;  // of `texture`, made when it is first drawn minified
    bool loadAudio = true;
    double duration = 0.0;
    SourceFailure failure = SourceFailure::None;  // why the last open failed
    // Why the open movie stopped on an error while it played; None until it does.
    SourceFailure movieFailure = SourceFailure::None;
};
