// The stereo engine: the two eye sources, every viewing and playback setting, the GL objects
// it creates in the front end's rendering context, and the timing state of the picture.
//
// Call order for every front end: construct; SetBaseDirectory; create a double-buffered RGBA
// context with a stencil buffer and make it current; InitGL; Resize on every size change;
// DrawFrame then swap on every tick; MouseMove / MouseUp; ReleaseGL while the context exists;
// delete. Everything runs on the GUI thread except FrameCallback.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ImageDecoder.h"
#include "engine/ImageTypes.h"
#include "engine/SourceSlot.h"
#include "engine/Types.h"
#include "platform/GLFont.h"

class StereoEngine {
  public:
    StereoEngine();
    virtual ~StereoEngine();
    StereoEngine(const StereoEngine&) = delete;
    StereoEngine& operator=(const StereoEngine&) = delete;

    // Plain values without side effects: read and written directly or through the accessors.
    char BaseDirectory[kMaxPath] = "";
    float PanX = 0.0f, PanY = 0.0f;
    float Zoom = 1.0f;
    bool KeepAspectRatio = true;
    bool Transition = false;
    bool PlayOnLoad = true;

    void SetBaseDirectory(const char* path);
    void SetQuadBufferAvailable(bool available) { QuadBufferAvailable = available; }
    bool GetQuadBufferAvailable() const { return QuadBufferAvailable; }

    // GL lifecycle
    void InitGL();
    void ReleaseGL();
    void Resize(int width, int height);
    void DrawFrame();
    bool IsGLInitialised() const { return GLInitialised; }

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
    static void FrameCallback(void* context, const unsigned char* pixels, int slot);
    // Lets a FrameCallback that waits for the upload return at once; a movie's sink calls it
    // when its pipeline flushes or stops.
    static void ReleaseFrameWait(void* context, int slot);

    // Settings
    void SetFormat(std::int32_t format) { Format = format; }
    std::int32_t GetFormat() const { return Format; }
    void CycleFormat();
    void SetStereoType(std::int32_t type);
    std::int32_t GetStereoType() const { return StereoType; }
    void CycleStereoType();
    void SetEyeColor(unsigned eye, float r, float g, float b);
    void GetEyeColor(unsigned eye, float& r, float& g, float& b) const;
    void SetSwap(bool swap) { Swap = swap; }
    bool GetSwap() const { return Swap; }
    void SetOffset(float offset) { Offset = offset; }
    float GetOffset() const { return Offset; }
    void SetPanX(float x) { PanX = x; }
    float GetPanX() const { return PanX; }
    void SetPanY(float y) { PanY = y; }
    float GetPanY() const { return PanY; }
    void SetZoom(float zoom) { Zoom = zoom; }
    float GetZoom() const { return Zoom; }
    void SetKeepAspectRatio(bool keep) { KeepAspectRatio = keep; }
    bool GetKeepAspectRatio() const { return KeepAspectRatio; }
    void SetTransition(bool on) { Transition = on; }
    bool GetTransition() const { return Transition; }
    void SetPlayOnLoad(bool on) { PlayOnLoad = on; }
    bool GetPlayOnLoad() const { return PlayOnLoad; }
    void SetBaseColor(float r, float g, float b);
    void GetBaseColor(float& r, float& g, float& b) const;
    void SetStatistics(bool on);
    bool GetStatistics() const { return Statistics; }
    void SetStatisticsFont(const char* face, int height);
    const char* GetStatisticsFontName() const { return StatisticsFontFace; }
    int GetStatisticsFontHeight() const { return StatisticsFontHeight; }
    void SetStatisticsColor(float r, float g, float b);
    void GetStatisticsColor(float& r, float& g, float& b) const;
    void SetPlayControl(std::int32_t mode) { PlayControl = mode; }
    std::int32_t GetPlayControl() const { return PlayControl; }

    // Playback
    void SetSpeed(double speed);
    double GetSpeed() const { return Speed; }
    void SetLoop(bool loop);
    bool GetLoop() const { return Loop; }
    void SetVolume(int volume);
    int GetVolume() const { return Volume; }
    void Mute();
    void SetForceSync(bool on) { ForceSync = on; }
    bool GetForceSync() const { return ForceSync; }
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying(unsigned slot);
    void SetPosition(double seconds);
    double GetPosition();

    // Mouse on the play control (client pixels, y downwards)
    void MouseMove(int x, int y, bool leftButtonDown);
    void MouseUp(int x, int y);

    // Inspection, for tests and the statistics of front ends.
    unsigned GetTexture(unsigned slot) const { return slot < 2 ? slots[slot].texture : 0; }
    unsigned GetTextureWidth(unsigned slot) const {
        return slot < 2 ? slots[slot].textureWidth : 0;
    }
    unsigned GetTextureHeight(unsigned slot) const {
        return slot < 2 ? slots[slot].textureHeight : 0;
    }
    bool GetLoadAudio(unsigned slot) const { return slot < 2 && slots[slot].loadAudio; }
    bool HasMovie(unsigned slot) const { return slot < 2 && slots[slot].movie != nullptr; }
    MovieSource* GetMovie(unsigned slot) const {
        return slot < 2 ? slots[slot].movie.get() : nullptr;
    }
    int GetViewportWidth() const { return ViewportWidth; }
    int GetViewportHeight() const { return ViewportHeight; }
    bool IsPatternDirty() const { return PatternDirty; }
    float GetTransitionLevel() const { return TransitionLevel; }
    void SetTransitionLevel(float level) { TransitionLevel = level; }
    float GetFramesPerSecond() const { return FramesPerSecond; }
    float GetPlayControlAlpha() const { return PlayControlAlpha; }
    bool IsPointerOverControl() const { return PointerOverControl; }
    int GetKnobPosition() const { return KnobPosition; }
    float GetHoverOffset(unsigned which) const { return which < 3 ? HoverOffsets[which] : 0.0f; }
    unsigned GetArtworkTexture() const { return ArtworkTexture; }

    static unsigned NextPowerOfTwo(unsigned n);

  private:
    // Sources.cpp
    bool LoadImageSource(unsigned slot, const char* fileName);
    bool OpenMovie(unsigned slot, const char* fileName);
    struct SlotUpload;
    // Decodes a picture file's bytes and hands its rows to `upload`.
    bool DecodeInto(const ImageTypeEntry& type, const std::vector<unsigned char>& bytes,
                    SlotUpload& upload);
    // A multi-picture pair straight into the texture, half by half; false when it must be
    // composed first (pictures to turn, or of different sizes) or is no pair.
    bool StreamPair(const unsigned char* data, std::size_t size, SlotUpload& upload);
    // Makes the slot's texture; coveredWidth x coveredHeight texels from the corner are left for
    // the caller's picture, everything else takes the base colour.
    void CreateSourceTexture(unsigned slot, unsigned coveredWidth = 0, unsigned coveredHeight = 0);
    void CloseSlot(unsigned slot);
    void ReleaseFrameWaits();
    void UploadFrames();

    // Compositor.cpp
    void BuildStencilPattern();

    // Overlay.cpp
    void LoadArtwork();
    void UpdateTiming(std::uint32_t now);
    void DrawOverlay();
    void DrawStatistics(int x, int y, unsigned slot);
    void DrawPlayControl(int x, int y, int width, int height);
    void PrintLine(int x, int y, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    int ViewportWidth = 640, ViewportHeight = 480;
    bool QuadBufferAvailable = false;
    SourceSlot slots[2];
    std::int32_t Format = Separated;
    std::int32_t StereoType = LeftOnly;
    Color EyeColors[2] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    bool Swap = false;
    float Offset = 0.0f;
    Color BaseColor = {0.0f, 0.0f, 0.0f};
    double Speed = 1.0;
    bool Loop = true;
    int Volume = 0;
    bool ForceSync = true;
    bool Statistics = false;
    char StatisticsFontFace[kMaxFaceName] = "Courier";
    int StatisticsFontHeight = 16;
    Color StatisticsColor = {1.0f, 1.0f, 1.0f};
    float FrameRateInterval = 0.5f;
    std::uint32_t FrameRateWindowStart = 0;
    int FrameCount = 0;
    float FramesPerSecond = 60.0f;
    std::int32_t PlayControl = Auto;
    unsigned ArtworkTexture = 0;
    float HoverOffsets[3] = {0.0f, 0.0f, 0.0f};  // play button, stop button, knob
    int KnobPosition = -1000;
    bool PointerOverControl = false;
    std::uint32_t LastFrameTime = 0;
    float FrameElapsed = 0.0f;  // seconds since the previous frame (0 on the first), for both fades
    float PlayControlAlpha = 0.0f;
    float TransitionLevel = 0.0f;
    bool PatternDirty = false;
    bool GLInitialised = false;
    bool FontListsBuilt = false;
    // Kept between opens so that large pictures do not fault in fresh memory every time.
    std::vector<std::uint32_t> fillScratch_;
    DecodedImage decodeScratch_, pairScratch_;
    // What the statistics and play-control lists hold, for drawing text without them.
    platform::FontGlyphs statisticsGlyphs_, playControlGlyphs_;
};
