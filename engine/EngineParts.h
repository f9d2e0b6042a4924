// The engine's private state, in the parts that own it. Only the engine's own files and its
// test seam (EngineInspection.h) see it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/CompositorState.h"
#include "engine/CpuPath.h"
#include "engine/EarlyFonts.h"
#include "engine/EngineContract.h"
#include "engine/EventQueue.h"
#include "engine/FrameFingerprint.h"
#include "engine/ImageDecoder.h"
#include "engine/OverlayState.h"
#include "engine/Playback.h"
#include "engine/SettingRows.h"
#include "engine/StereoEngine.h"
#include "engine/TextureSupport.h"
#include "engine/ViewSettings.h"
#include "platform/Clock.h"

struct StereoEngine::Parts {
    // Plain values without side effects, read and written through the engine's accessors.
    char BaseDirectory[kMaxPath] = "";
    float PanX = DefaultAs<float>(SettingId::PanX), PanY = DefaultAs<float>(SettingId::PanY);
    float Zoom = DefaultAs<float>(SettingId::Zoom);
    bool KeepAspectRatio = DefaultAs<bool>(SettingId::KeepAspectRatio);
    bool Transition = DefaultAs<bool>(SettingId::Transition);
    bool PlayOnLoad = DefaultAs<bool>(SettingId::PlayOnLoad);

    ViewSettings view;
    Playback playback;
    OverlayState overlay;
    EarlyFonts earlyFonts;  // the overlay fonts rasterised ahead of InitGL
    CompositorState compositor;
    CpuPath cpuPath;  // frames composed on the processor
    bool GLInitialised = false;
    TextureSupport textures;  // asked of the context at InitGL
    // Bumped by whatever changes the picture outside the fingerprint's fields.
    std::uint64_t generation = 0;
    bool composeOnlyChanges = false;
    bool shownValid = false;  // `shown` describes the frame last composed
    FrameFingerprint shown;
    bool lastFrameComposed = false;  // whether the last DrawFrame composed
    EventQueue events;               // for the front end's PollEvent
    EngineThread thread;             // the thread every entry point expects, in debug builds
    // One band of fill texels, kept between opens so that no open faults in fresh memory.
    std::vector<std::uint32_t> fillScratch;
    DecodedImage decodeScratch, pairScratch;
    // The longest a tick waits for a playing movie's next frame (SetFrameWait).
    unsigned frameWaitMs = kDefaultFrameWaitMs;
    // A call asked a movie for a frame of its own accord (a seek, a stop, an open): ticks go
    // on until one came, or for a while (TickNeed.h).
    bool frameAwaited = false;
    std::uint32_t frameAwaitedSince = 0;
    // The last DrawFrame left the picture at rest (nothing moved of itself), so the front end
    // may have stopped ticking since.
    bool rested = false;

    static constexpr unsigned kDefaultFrameWaitMs = 16;

    // A call that starts something moving (a fade, the play control's fade): after a rest the
    // time since the last frame passed with nothing to move, so the fade counts from now, not
    // from that frame, which may lie minutes back.
    void MotionStarts() {
        if (rested && compositor.LastFrameTime != 0)
            compositor.LastFrameTime = platform::MilliSeconds();
    }
    void AwaitMovieFrame() {
        if (!playback.HasMovie(0) && !playback.HasMovie(1)) return;
        frameAwaited = true;
        frameAwaitedSince = platform::MilliSeconds();
    }
};
