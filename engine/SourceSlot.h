// One eye's source inside the engine: a still image or a movie turned into one GL texture.
#pragma once

#include <memory>
#include <mutex>

#include "engine/Types.h"
#include "movie/MovieSource.h"
#include "platform/Event.h"

struct SourceSlot {
    std::unique_ptr<MovieSource> movie;
    platform::Event ReadyToUseTexture{true, false};      // a frame waits for upload
    platform::Event ReadyToUpdateTexture{false, false};  // the frame was uploaded or released
    char fileName[kMaxPath] = "none";
    unsigned texture = 0;
    unsigned sourceWidth = 0, sourceHeight = 0;
    unsigned textureWidth = 16, textureHeight = 16;
    // The part of the texture the picture covers, from texel (0, 0). Equal to the source size,
    // except for a picture larger than the largest texture, which is scaled down to fit.
    unsigned usedWidth = 0, usedHeight = 0;
    bool loadAudio = true;
    double duration = 0.0;

    // The pending frame belongs to the renderer's buffer. The upload holds frameLock while it
    // reads the buffer, and a streaming thread whose wait ran out withdraws its frame under the
    // same lock, so the GUI thread never reads a buffer that was handed back.
    std::mutex frameLock;
    const unsigned char* pendingFrame = nullptr;
    bool frameReady = false;
};
