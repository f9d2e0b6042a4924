// The stereo engine: the two eye sources, every viewing and playback setting, the GL objects
// it creates in the front end's rendering context, and the timing state of the picture.
//
// Call order for every front end:
//   1. construct;
//   2. SetBaseDirectory (the folder of the program or module; the console leaves it empty);
//   2a. optionally PrepareFonts, once the statistics font is set, so that they are ready by 3;
//   3. create a double-buffered RGBA rendering context with a stencil buffer (and stereo
//      buffers where the display has them: then SetQuadBufferAvailable(true)), make it current
//      and call InitGL; names given to OpenSource before InitGL are opened by it;
//   4. Resize on every change of the client size;
//   5. on every tick DrawFrame, then swap the buffers when it says it composed a frame;
//   6. MouseMove for pointer movement and left-button presses, MouseUp for releases;
//   7. ReleaseGL while the context still exists, then delete the engine.
// Every GL call needs the front end's context current; a front end that shares its thread
// with other GL users makes it current around each call that draws or opens a source.
//
// Threads: everything here runs on the front end's GUI thread, the one whose context is
// current, except FrameCallback and ReleaseFrameWait, which the movies' frame sinks call on
// their streaming threads (see FrameCallbacks.h). The GUI thread is the one that made the
// engine, or the one that first called InitGL; debug builds check every entry point for it,
// and those that do GL work for a current context (EngineContract.h), and abort on a breach.
//
// The engine shows no messages; it reports through results (OpenSource, GetOpenFailure) and
// through its events (PollEvent, EngineEvent.h), which front ends take on every tick: a failed
// open, a movie that stopped at its end, and a movie whose pipeline failed while it played,
// which the engine then stops. Failures of the other calls it passes on to movies it ignores.
//
// Slot and eye indices: 0 is the left eye, 1 the right; 2 or more names no slot (getters give
// 0, 0.0, false or "", setters and actions do nothing). Every setting is reached through its
// Set and Get accessors, and setters store what they are given, unchecked. SettingsTable.h lists
// every stored or switchable setting for front ends that walk them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/CompositorChoice.h"
#include "engine/EngineEvent.h"
#include "engine/FrameCallbacks.h"
#include "engine/SourceFailure.h"
#include "engine/Types.h"

class CpuPresenter;
class EngineInspection;  // the tests' view of the engine's inner state
class EngineOps;         // the engine's private operations (EngineOps.h)

class StereoEngine {
  public:
    StereoEngine();
    ~StereoEngine();
    StereoEngine(const StereoEngine&) = delete;
    StereoEngine& operator=(const StereoEngine&) = delete;

    void SetBaseDirectory(const char* path);
    const char* GetBaseDirectory() const;
    void SetQuadBufferAvailable(bool available);
    bool GetQuadBufferAvailable() const;

    // GL lifecycle
    // Optional, before InitGL: rasterises the overlay's fonts (the statistics font as set by
    // now) on a thread of its own while the front end makes its window and context, and
    // InitGL only turns them into lists. A later change of the statistics font is honoured.
    void PrepareFonts();
    void InitGL();
    void ReleaseGL();
    void Resize(int width, int height);
    // One tick: uploads the movies' new frames, moves the clock, fades and movies on, and
    // composes the picture. True when it composed a frame for the front end to swap in.
    bool DrawFrame();
    // With this on, a tick whose picture would come out as the one composed last (no new
    // frame, setting, fade, pointer effect or size) composes nothing and returns false; the
    // front end then leaves the shown frame as it is. Off by default: a front end that swaps
    // after every tick needs every tick composed.
    void SetComposeOnlyChanges(bool on);
    // The way out for frames composed on the processor (CpuPresenter.h), where InitGL chose
    // that compositor (CompositorChoice.h): a frame with nothing drawn over the eyes then goes
    // through the presenter and not into the GL's back buffer. Null (the default): every
    // frame on the GL. The presenter outlives its use here.
    void SetCpuPresenter(CpuPresenter* presenter);
    // Whether the frame DrawFrame composed last went out through the presenter: the front end
    // then has no back buffer to swap.
    bool PresentedOnCpu() const;
    // The compositor InitGL chose.
    CompositorKind GetCompositorKind() const;
    // The next tick composes whatever changed: for an expose, or a read-back of the picture.
    void Invalidate();
    // Milliseconds until the picture may change without a call into the engine: 0 when the
    // next tick would compose (a setting changed, a movie frame waits), the tick interval while
    // something moves (a playing movie, a fade, the play control's fade, the wait for a frame a
    // seek asked for), the time until the statistics' frame rate changes, or ticks::kNone
    // (TickNeed.h) when only a call, an input event or a movie's frame can change it; 0 also
    // while an event waits for PollEvent (a paused movie's pipeline is asked for news here). A
    // front end stops its repeating timer on kNone, asks again after every event it handles,
    // and keeps a slow watch that asks now and then.
    int NextTickIn();
    // The longest a tick waits for the next frame of a playing movie, which paces a front end
    // that ticks as fast as it can; a tick never waits while no movie plays. 16 ms by default;
    // a front end on another program's thread takes 0: the frame that is there, or none.
    void SetFrameWait(unsigned milliseconds);
    // Called on a movie's streaming thread as soon as one of its frames waits for upload (null:
    // none), for a front end that does not wait for frames to tick at once; it must be quick
    // and thread-safe and must not call the engine. Once this returns, the old one is not
    // running and is not called again.
    void SetFrameArrival(void (*notice)(void* context), void* context);

    // The window size that shows slot 0's picture 1:1 in the current layout and method.
    unsigned GetClientWidth() const;
    unsigned GetClientHeight() const;

    // Sources
    bool OpenSource(unsigned slot, const char* fileName, bool loadAudio);
    const char* GetFileName(unsigned slot) const;
    unsigned GetSourceWidth(unsigned slot) const;
    unsigned GetSourceHeight(unsigned slot) const;
    double GetSourceDuration(unsigned slot) const;
    // Why the slot's last OpenSource failed; None after one that succeeded.
    SourceFailure GetOpenFailure(unsigned slot) const;
    // Why the slot's movie stopped on an error while it played; None while it has had none,
    // and for a slot without a movie.
    SourceFailure GetMovieFailure(unsigned slot) const;
    // The frame sinks' way in (FrameCallbacks.h): a decoded frame for the slot, and the
    // release of a streaming thread that waits for its upload.
    static void FrameCallback(void* context, const MovieFrame& frame, int slot);
    static void ReleaseFrameWait(void* context, int slot);

    // Settings
    void SetFormat(std::int32_t format);
    std::int32_t GetFormat() const;
    void CycleFormat();
    void SetStereoType(std::int32_t type);
    std::int32_t GetStereoType() const;
    void CycleStereoType();
    void SetEyeColor(unsigned eye, float r, float g, float b);
    void GetEyeColor(unsigned eye, float& r, float& g, float& b) const;
    void SetSwap(bool swap);
    bool GetSwap() const;
    void SetOffset(float offset);
    float GetOffset() const;
    // Pan, zoom, aspect, fade and play-on-load are plain values without side effects.
    void SetPanX(float x);
    float GetPanX() const;
    void SetPanY(float y);
    float GetPanY() const;
    void SetZoom(float zoom);
    float GetZoom() const;
    void SetKeepAspectRatio(bool keep);
    bool GetKeepAspectRatio() const;
    void SetTransition(bool on);
    bool GetTransition() const;
    void SetPlayOnLoad(bool on);
    bool GetPlayOnLoad() const;
    // 0 the colour masks, 1 the least-squares matrices (AnaglyphMatrices.h); any other value
    // is kept and drawn as the masks.
    void SetAnaglyphMethod(std::int32_t method);
    std::int32_t GetAnaglyphMethod() const;
    // On, the interleaves keep the left eye on the screen's even rows (columns) wherever the
    // window is; off, on the window's own.
    void SetScreenAligned(bool on);
    bool GetScreenAligned() const;
    // Where the window's top-left pixel is on the screen (X's coordinates, y downwards). Front
    // ends tell it at the start and whenever the window moves.
    void SetScreenOrigin(int x, int y);
    void SetBaseColor(float r, float g, float b);
    void GetBaseColor(float& r, float& g, float& b) const;
    void SetStatistics(bool on);
    bool GetStatistics() const;
    // Rebuilds the statistics font at once when GL is up, otherwise at InitGL.
    void SetStatisticsFont(const char* face, int height);
    const char* GetStatisticsFontName() const;
    int GetStatisticsFontHeight() const;
    void SetStatisticsColor(float r, float g, float b);
    void GetStatisticsColor(float& r, float& g, float& b) const;
    void SetPlayControl(std::int32_t mode);
    std::int32_t GetPlayControl() const;

    // Playback: setters store first, then pass the value to every open movie.
    void SetSpeed(double speed);
    double GetSpeed() const;
    void SetLoop(bool loop);
    bool GetLoop() const;
    void SetVolume(int volume);
    int GetVolume() const;
    void Mute();
    void SetForceSync(bool on);
    bool GetForceSync() const;
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying(unsigned slot) const;
    void SetPosition(double seconds);
    double GetPosition() const;

    // Mouse on the play control (client pixels, y downwards)
    void MouseMove(int x, int y, bool leftButtonDown);
    void MouseUp(int x, int y);

    // Events, oldest first: the next one into `event`, or false when none is waiting. The
    // queue holds the newest kEngineEventCapacity; older ones unread are dropped.
    bool PollEvent(EngineEvent& event);
    // How many events were dropped unread since the engine was made.
    std::uint64_t GetDroppedEventCount() const;

  private:
    friend class EngineInspection;
    friend class EngineOps;
    struct Parts;  // EngineParts.h
    std::unique_ptr<Parts> parts_;
};
