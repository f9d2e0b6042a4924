/*
 * Implements the engine's lifecycle, settings accessors and playback commands over one Parts
 * object, which holds the view, playback, overlay and compositor state. Settings are stored
 * whether or not a context is up. InitGL turns that state into GL objects and reopens both
 * sources; ReleaseGL gives the objects back but keeps the settings and file names, so that InitGL
 * can run again in a new context. Setters do not draw: where a change affects the stencil pattern,
 * they mark it dirty for a later rebuild.
 */
#include "engine/StereoEngine.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/EngineContract.h"
#include "engine/EngineOps.h"
#include "engine/EngineParts.h"
#include "engine/EyeProgramGL.h"
#include "engine/FixedString.h"
#include "engine/GLStrings.h"
#include "engine/MethodTable.h"
#include "engine/OnePassGL.h"
#include "engine/PresentationMethods.h"
#include "platform/GLFont.h"

namespace {

void Split(const Color& c, float& r, float& g, float& b) {
    r = c.r;
    g = c.g;
    b = c.b;
}

}  // namespace

StereoEngine::StereoEngine() : parts_(std::make_unique<Parts>()) {
    StartImageHelper();
}

// Makes no direct GL call, because the context may already be gone; the GL objects are given back
// in ReleaseGL. The frame waits are released before any movie is stopped, since a streaming thread
// may be waiting for an upload that will not come any more.
StereoEngine::~StereoEngine() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    Playback& playback = parts_->playback;
    playback.ReleaseFrameWaits();
    for (SourceSlot& slot : playback.slots) {
        if (slot.movie) {
            slot.movie->Stop(false);
            // The movie was still running after the first release, so its slot is released once
            // more just before the movie goes.
            slot.frames.ReleaseWait();
            slot.movie.reset();
        }
    }
}

void StereoEngine::SetBaseDirectory(const char* path) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    // A null path is stored as an empty string, so GetBaseDirectory has a string to return either
    // way.
    CopyFixed(parts_->BaseDirectory, path ? path : "");
}

const char* StereoEngine::GetBaseDirectory() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    // Points into the engine's own storage: the text changes with the next SetBaseDirectory and is
    // gone with the engine.
    return parts_->BaseDirectory;
}

void StereoEngine::SetQuadBufferAvailable(bool available) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    // The front end reports this and nothing here probes for it. CycleStereoType honours it, while
    // SetStereoType takes a quad-buffer method regardless.
    parts_->view.QuadBufferAvailable = available;
}

bool StereoEngine::GetQuadBufferAvailable() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->view.QuadBufferAvailable;
}

void StereoEngine::InitGL() {
    // Must precede the thread check: the first InitGL may come from a thread other than the one
    // that built the engine, and that thread then becomes the engine's.
    parts_->thread.ClaimAtInitGL();
    DUOVUE_EXPECT_ENGINE_THREAD();
    DUOVUE_EXPECT_GL_CONTEXT(true);
    // A repeated call while GL is up changes nothing more; ReleaseGL clears the flag, so the next
    // context gets the full set-up.
    if (parts_->GLInitialised) return;
    // Set before the work below, so that OpenSource and the other calls made from here already
    // find GL marked as up.
    parts_->GLInitialised = true;
    ++parts_->generation;  // a new context holds none of the frames composed before
    const ViewSettings& view = parts_->view;

    glClearColor(view.BaseColor.r, view.BaseColor.g, view.BaseColor.b, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    // Lets pixel rows follow one another without padding. With GL's default of 4, a row of 5
    // pixels at 3 bytes each would be read as 16 bytes instead of 15, and the picture would come
    // out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Under GL's default winding, a polygon must run counter-clockwise on the screen or it is not
    // drawn.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The support flags describe this one context, so they are read while it is current, and
    // ReleaseGL resets the texture and one-pass ones.
    parts_->textures = TextureSupportOf(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                        reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    parts_->compositor.OnePass = QueryOnePassSupport();
    parts_->compositor.MixAllowed =
        GLRendererIsSoftware(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    EngineOps(*this).LoadArtwork();
    // Comes after the support queries above, so the choice is made with this context's abilities
    // already recorded.
    EngineOps(*this).ChooseCompositorAtInit();

    // OpenSource overwrites the slot's name, so reopen from copies.
    for (unsigned i = 0; i < 2; ++i) {
        char name[kMaxPath];
        CopyFixed(name, parts_->playback.slots[i].fileName);
        // The result is not used: a failed open leaves the rest of the set-up to go on, and the
        // front end learns of it through GetOpenFailure and the events.
        OpenSource(i, name, true);
    }

    const Playback& playback = parts_->playback;
    // Each setter gets back the value already stored, so only the side effects count:
    // SetStereoType marks a stencilled method's pattern dirty, and SetSpeed and SetVolume reach
    // the movies opened just above, which is why these calls follow the loop.
    SetFormat(view.Format);
    SetStereoType(view.StereoType);
    SetBaseColor(view.BaseColor.r, view.BaseColor.g, view.BaseColor.b);
    SetSpeed(playback.Speed);
    SetForceSync(playback.ForceSync);
    SetVolume(playback.Volume);

    OverlayState& overlay = parts_->overlay;
    overlay.statisticsGlyphs.Clear();
    overlay.playControlGlyphs.Clear();
    // The font as set now is passed along, so glyphs prepared for an earlier face or height do not
    // end up in the lists.
    parts_->earlyFonts.Take(overlay.StatisticsFontFace, overlay.StatisticsFontHeight,
                            overlay.statisticsGlyphs, overlay.playControlGlyphs);
    // Display lists belong to the context, so this half of the font work has to wait for InitGL
    // even when PrepareFonts has done the rasterising.
    platform::CompileFontLists(overlay.statisticsGlyphs, kStatisticsListBase);
    platform::CompileFontLists(overlay.playControlGlyphs, kPlayControlListBase);
    overlay.FontListsBuilt = true;
}

// Needs no context: it only starts the work for the current font, and InitGL collects the glyphs
// with Take.
void StereoEngine::PrepareFonts() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    const OverlayState& overlay = parts_->overlay;
    parts_->earlyFonts.Start(overlay.StatisticsFontFace, overlay.StatisticsFontHeight);
}

// Also works when GL is not up: the movies and frames still go, and the block of GL deletions is
// skipped. The slots keep their file names, from which a later InitGL reopens them.
void StereoEngine::ReleaseGL() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    DUOVUE_EXPECT_GL_CONTEXT(parts_->GLInitialised);
    Playback& playback = parts_->playback;
    playback.ReleaseFrameWaits();
    for (SourceSlot& slot : playback.slots) {
        if (slot.movie) {
            slot.frames.ReleaseWait();
            slot.movie.reset();
        }
        // Follows the movie's end, so that no frame it still delivers is left behind in the slot.
        slot.frames.Clear();
    }
    if (parts_->GLInitialised) {
        // Texture names have to be given back here, while their context is current, because
        // TextureId's destructor does not delete them.
        for (SourceSlot& slot : playback.slots) {
            slot.texture.Delete();
            slot.spareTexture.Delete();
        }
        OverlayState& overlay = parts_->overlay;
        if (overlay.FontListsBuilt) {
            platform::DeleteFontLists(kStatisticsListBase);
            platform::DeleteFontLists(kPlayControlListBase);
            overlay.statisticsGlyphs.Clear();
            overlay.playControlGlyphs.Clear();
            overlay.FontListsBuilt = false;
        }
        overlay.ArtworkTexture.Delete();
        parts_->compositor.Pattern.Delete();
        ReleaseMixedEyes(parts_->compositor);
        DeleteEyeProgram(parts_->compositor.Interleaver);
        // Cleared together with the program, which was tied to this context, so that the next
        // context can ask for its own.
        parts_->compositor.EyeProgramAsked = false;
        DeleteDuboisProgram(parts_->compositor.Matrices);
        parts_->compositor.DuboisProgramAsked = false;
    }
    parts_->textures = {};
    parts_->compositor.OnePass = {};
    parts_->GLInitialised = false;
    parts_->shownValid = false;
}

void StereoEngine::Resize(int width, int height) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    DUOVUE_EXPECT_GL_CONTEXT(parts_->GLInitialised);
    ViewSettings& view = parts_->view;
    view.ViewportWidth = width;
    view.ViewportHeight = height;
    // The pattern depends on the viewport's size. Other methods need no mark, because
    // SetStereoType sets it on every switch to a stencilled one.
    if (MethodIsStencilled(view.StereoType)) parts_->compositor.PatternDirty = true;
}

// The halving is a shift, the doubling of a split method follows it.
unsigned StereoEngine::GetClientWidth() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    const ViewSettings& view = parts_->view;
    // Only slot 0 counts; the right eye's source has no say in the window's size.
    unsigned width = parts_->playback.slots[0].sourceWidth;
    // Halving drops an odd pixel: a side-by-side source 1921 wide gives 960, and a method with a
    // width factor of 2 then asks for 1920.
    if (view.Format == EnumFormat::HorizontallyCombined) width >>= 1;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    // SetStereoType stores unknown types too; one without a plan leaves the width unscaled.
    return plan != nullptr ? width * plan->ClientWidthFactor() : width;
}

unsigned StereoEngine::GetClientHeight() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    const ViewSettings& view = parts_->view;
    unsigned height = parts_->playback.slots[0].sourceHeight;
    // Only the stacked layout halves the height: 2160 rows become 1080, while a side-by-side
    // source keeps all 2160.
    if (view.Format == EnumFormat::VerticallyCombined) height >>= 1;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    return plan != nullptr ? height * plan->ClientHeightFactor() : height;
}

void StereoEngine::SetFormat(std::int32_t format) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->view.Format = format;
}

std::int32_t StereoEngine::GetFormat() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->view.Format;
}

// The cycles go row by row and wrap round.
void StereoEngine::CycleFormat() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    const std::int32_t format = GetFormat();
    // SetFormat accepts any number, so a format without a row can be stored; cycling leaves it as
    // it is.
    if (FindFormatRow(format) == nullptr) return;
    SetFormat((format + 1) % kFormatCount);
}

void StereoEngine::SetStereoType(std::int32_t type) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->view.StereoType = type;
    // Marked even when the type stays the same. InitGL relies on this, passing the stored type so
    // that the new context gets a pattern.
    if (MethodIsStencilled(type)) parts_->compositor.PatternDirty = true;
}

std::int32_t StereoEngine::GetStereoType() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->view.StereoType;
}

// A method that needs the quad buffer is passed over where the context has none.
void StereoEngine::CycleStereoType() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    std::int32_t type = GetStereoType();
    if (FindMethodRow(type) == nullptr) return;
    // Every number below kStereoTypeCount must have a plan, because the result is dereferenced
    // unchecked, and at least one plan must do without the quad buffer for the loop to end where
    // there is none. If no other type qualifies, the search comes back round to the type it
    // started from.
    do {
        type = (type + 1) % kStereoTypeCount;
    } while (FindMethodPlan(type)->quadBuffer && !GetQuadBufferAvailable());
    SetStereoType(type);
}

void StereoEngine::SetEyeColor(unsigned eye, float r, float g, float b) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    if (eye >= 2) return;
    parts_->view.EyeColors[eye] = {r, g, b};
}

void StereoEngine::GetEyeColor(unsigned eye, float& r, float& g, float& b) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    if (eye >= 2) {
        // The outputs are written for a bad index too, so the caller does not read unset
        // variables.
        r = g = b = 0.0f;
        return;
    }
    Split(parts_->view.EyeColors[eye], r, g, b);
}

void StereoEngine::SetSwap(bool swap) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    // The slots stay as they are: slot 0 keeps its source, and the client size is still measured
    // from it.
    parts_->view.Swap = swap;
}

bool StereoEngine::GetSwap() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->view.Swap;
}

void StereoEngine::SetOffset(float offset) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->view.Offset = offset;
}

float StereoEngine::GetOffset() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->view.Offset;
}

void StereoEngine::SetPanX(float x) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->PanX = x;
}

float StereoEngine::GetPanX() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->PanX;
}

void StereoEngine::SetPanY(float y) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->PanY = y;
}

float StereoEngine::GetPanY() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->PanY;
}

void StereoEngine::SetZoom(float zoom) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->Zoom = zoom;
}

float StereoEngine::GetZoom() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->Zoom;
}

void StereoEngine::SetKeepAspectRatio(bool keep) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->KeepAspectRatio = keep;
}

bool StereoEngine::GetKeepAspectRatio() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->KeepAspectRatio;
}

void StereoEngine::SetTransition(bool on) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->Transition = on;
}

bool StereoEngine::GetTransition() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->Transition;
}

void StereoEngine::SetPlayOnLoad(bool on) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->PlayOnLoad = on;
}

bool StereoEngine::GetPlayOnLoad() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->PlayOnLoad;
}

void StereoEngine::SetAnaglyphMethod(std::int32_t method) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->view.AnaglyphMethod = method;
}

std::int32_t StereoEngine::GetAnaglyphMethod() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->view.AnaglyphMethod;
}

void StereoEngine::SetScreenAligned(bool on) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    ViewSettings& view = parts_->view;
    // Taken before the flag changes, because PhaseOnScreen works from the settings as they stand;
    // comparing both phases avoids a rebuild when the switch makes no difference.
    const PatternPhase before = PhaseOnScreen(view);
    view.ScreenAligned = on;
    if (MethodIsStencilled(view.StereoType) && !(PhaseOnScreen(view) == before))
        parts_->compositor.PatternDirty = true;
}

bool StereoEngine::GetScreenAligned() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->view.ScreenAligned;
}

// Only a move to the other parity changes the pattern; it then builds again, which also
// makes the next frame compose.
void StereoEngine::SetScreenOrigin(int x, int y) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    ViewSettings& view = parts_->view;
    const PatternPhase before = PhaseOnScreen(view);
    // Nothing in these setters takes this back: once told, the origin counts as known.
    view.ScreenOriginKnown = true;
    view.ScreenX = x;
    view.ScreenY = y;
    // Going from x = 100 to 102 keeps the parity and so the pattern; going to 101 can change it.
    // This spares a rebuild on many steps of a window drag.
    if (MethodIsStencilled(view.StereoType) && !(PhaseOnScreen(view) == before))
        parts_->compositor.PatternDirty = true;
}

void StereoEngine::SetBaseColor(float r, float g, float b) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    // Only stored, with no glClearColor call, so it needs no current context.
    parts_->view.BaseColor = {r, g, b};
}

void StereoEngine::GetBaseColor(float& r, float& g, float& b) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    Split(parts_->view.BaseColor, r, g, b);
}

void StereoEngine::SetStatistics(bool on) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->overlay.Statistics = on;
    // Starts the reading afresh, so that a rate measured before the switch is not shown as the
    // current one.
    parts_->overlay.FramesPerSecond = 0.0f;
}

bool StereoEngine::GetStatistics() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->overlay.Statistics;
}

const char* StereoEngine::GetStatisticsFontName() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->overlay.StatisticsFontFace;
}

int StereoEngine::GetStatisticsFontHeight() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->overlay.StatisticsFontHeight;
}

void StereoEngine::SetStatisticsColor(float r, float g, float b) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->overlay.StatisticsColor = {r, g, b};
}

void StereoEngine::GetStatisticsColor(float& r, float& g, float& b) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    Split(parts_->overlay.StatisticsColor, r, g, b);
}

void StereoEngine::SetPlayControl(std::int32_t mode) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->overlay.PlayControl = mode;
}

std::int32_t StereoEngine::GetPlayControl() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->overlay.PlayControl;
}

void StereoEngine::SetSpeed(double speed) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.SetSpeed(speed);
}

double StereoEngine::GetSpeed() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->playback.Speed;
}

void StereoEngine::SetLoop(bool loop) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.SetLoop(loop);
}

bool StereoEngine::GetLoop() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->playback.Loop;
}

void StereoEngine::SetVolume(int volume) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.SetVolume(volume);
}

int StereoEngine::GetVolume() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->playback.Volume;
}

void StereoEngine::Mute() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.Mute();
}

void StereoEngine::SetForceSync(bool on) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    // Unlike speed, loop and volume, this goes straight into the field, and no movie is told of it
    // here.
    parts_->playback.ForceSync = on;
}

bool StereoEngine::GetForceSync() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->playback.ForceSync;
}

void StereoEngine::Play() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.Play();
    // Comes after the command, as in Pause, Stop and SetPosition, so that the wait concerns the
    // frame that the command brings.
    parts_->AwaitMovieFrame();
}

void StereoEngine::Pause() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.Pause();
    parts_->AwaitMovieFrame();
}

void StereoEngine::Stop() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.Stop();
    parts_->AwaitMovieFrame();
}

bool StereoEngine::IsPlaying(unsigned slot) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    // The index is passed on unchecked, so Playback has to answer false for 2 or more, as the
    // header promises.
    return parts_->playback.IsPlaying(slot);
}

void StereoEngine::SetPosition(double seconds) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->playback.SetPosition(seconds);
    // A seek in a paused movie still brings a new frame; the wait keeps NextTickIn asking for
    // ticks until it can be shown.
    parts_->AwaitMovieFrame();
}

double StereoEngine::GetPosition() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->playback.GetPosition();
}
