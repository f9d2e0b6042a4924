// The engine's private operations, off its public header: the steps of opening a source, of
// composing a frame and of drawing the overlay. An EngineOps is a view of one engine, made
// where a public operation takes a step (EngineOps(*this).ComposeFrame()) and gone with it;
// it holds nothing of its own. Its parts_ is the engine's, so that a step reads the engine's
// state as the engine's own members do, and `engine` is the way to the public operations.
// Only the engine's own files see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/EngineParts.h"
#include "engine/StereoEngine.h"
#include "engine/TickNeed.h"

struct CpuFrame;
namespace overlay {
struct StatisticsSnapshot;
}
struct FrameFingerprint;
struct FrameGeometry;
struct OnePassPlan;
struct QuadPart;
struct ImageTypeEntry;
struct MethodPlan;
struct MixedEyesLayout;
struct MixedSource;
struct MovieEvent;

class EngineOps {
  public:
    explicit EngineOps(StereoEngine& e) : engine(e), parts_(e.parts_.get()) {}

    // Sources.cpp
    bool LoadImageSource(unsigned slot, const char* fileName);
    bool OpenMovie(unsigned slot, const char* fileName);
    struct SlotUpload;
    // Decodes a picture file's bytes and hands its rows to `upload`.
    bool DecodeInto(const ImageTypeEntry& type, const std::vector<unsigned char>& bytes,
                    SlotUpload& upload);
    // A multi-picture pair straight into the texture, half by half. NotStreamable when it must
    // be composed first (pictures to turn, or of different sizes, or no pair at all).
    enum class PairStream { Streamed, NotStreamable, FirstOverran, SecondFailed };
    PairStream StreamPair(const unsigned char* data, std::size_t size, SlotUpload& upload);
    // Makes the slot's texture; coveredWidth x coveredHeight texels from the corner are left for
    // the caller's picture, everything else takes the base colour.
    void CreateSourceTexture(unsigned slot, unsigned coveredWidth = 0, unsigned coveredHeight = 0);
    // Into the bound texture: the rectangle, in the colour packed as the bytes R, G, B, A.
    void FillTexels(unsigned x, unsigned y, unsigned width, unsigned height, std::uint32_t fill);
    void CloseSlot(unsigned slot);
    // EngineEvents.cpp: the front end's events. A failed open tells its slot's reason; a
    // movie's event stops a movie that failed.
    void ReportOpenFailure(unsigned slot, const char* fileName);
    void TakeMovieEvent(unsigned slot, MovieEvent& happened);
    bool UploadFrames();  // true when a frame went into a texture

    // Compositor.cpp: the steps of DrawFrame
    void ComposeEyes(const MethodPlan* plan, bool fading);
    bool DrawEyesPassByPass(const MethodPlan& plan, const FrameGeometry& geometry, float alpha,
                            float clipX0, float clipX1);
    bool ComposeEyesInOnePass(const MethodPlan& plan, const FrameGeometry& geometry, float alpha,
                              bool fading);
    bool DrawEyesByProgram(const OnePassPlan& onePass, const QuadPart (&parts)[2]);
    bool DrawEyesMixed(const QuadPart (&parts)[2]);
    void MixFrameEyes(const unsigned char* pixels, unsigned width = 0, unsigned height = 0);
    void LoadMixedEyes(const MixedSource& drawn, const MixedSource& other,
                       const MixedEyesLayout& layout, const unsigned (&slots)[2]);
    void ComposeFrame();
    FrameFingerprint TakeFingerprint();
    // What decides whether the picture can change without a call (TickNeed.h); with
    // compareFingerprint, also whether the next tick would compose.
    ticks::TickInputs GatherTickInputs(bool compareFingerprint);
    void PollMovies();
    void AdvanceClock();
    void RunDownFade();
    void BuildStencilPattern();

    // CpuPath.cpp: frames composed on the processor
    void ChooseCompositorAtInit();
    // A movie frame handed over for the slot, kept for the processor beside its upload.
    void KeepFrameForCpu(unsigned slot, const unsigned char* pixels);
    // A movie frame handed over as the decoder's planes: kept as planes or converted for the
    // processor, and uploaded only once the GL draws it (UploadOwedFrames, before any GL
    // frame), converted then if it was kept as planes.
    void TakePlanarFrame(unsigned slot, const MovieFrame& frame);
    void ConvertPlanarFrame(unsigned slot, const MovieFrame& frame);
    const CpuPath::Planes* CpuPlanesOf(unsigned slot);
    void UploadOwedFrames();
    // A still just uploaded whole into the slot's texture, kept for the processor as the
    // texture holds it, in place of a copy read back from the texture.
    // False where no frame goes to the processor, and nothing was kept.
    bool KeepStillForCpu(unsigned slot, const DecodedImage& image);
    const CpuPath::Texels& CpuTexelsOf(unsigned slot);
    // Composes and presents the frame on the processor where it may go that way.
    bool ComposeOnCpuPath(bool fading);

    // CpuOverlayPath.cpp: the overlay drawn into a frame composed on the processor
    void DrawOverlayOnCpu(const CpuFrame& frame);

    // Overlay.cpp
    void LoadArtwork();
    void UpdateTiming(std::uint32_t now);
    void CountComposedFrame();
    void DrawOverlay();
    void DrawStatistics(int x, int y, unsigned slot);
    // What a slot's panel shows this frame; the shown name goes into `shownName`.
    void TakeStatisticsSnapshot(unsigned slot, overlay::StatisticsSnapshot& snapshot,
                                char (&shownName)[kMaxPath]);
    void DrawPlayControl(int x, int y, int width, int height);
    void PrintLine(int x, int y, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    StereoEngine& engine;
    StereoEngine::Parts* const parts_;
};
