#include "engine/StereoEngine.h"

#include <GL/gl.h>

#include <cstring>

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

StereoEngine::~StereoEngine() {
    Playback& playback = parts_->playback;
    playback.ReleaseFrameWaits();
    for (SourceSlot& slot : playback.slots) {
        if (slot.movie) {
            slot.movie->Stop(false);
            slot.frames.ReleaseWait();
            slot.movie.reset();
        }
    }
}

void StereoEngine::SetBaseDirectory(const char* path) {
    CopyFixed(parts_->BaseDirectory, path ? path : "");
}

const char* StereoEngine::GetBaseDirectory() const {
    return parts_->BaseDirectory;
}

void StereoEngine::SetQuadBufferAvailable(bool available) {
    parts_->view.QuadBufferAvailable = available;
}

bool StereoEngine::GetQuadBufferAvailable() const {
    return parts_->view.QuadBufferAvailable;
}

void StereoEngine::InitGL() {
    if (parts_->GLInitialised) return;
    parts_->GLInitialised = true;
    ++parts_->generation;  // a new context holds none of the frames composed before
    const ViewSettings& view = parts_->view;

    glClearColor(view.BaseColor.r, view.BaseColor.g, view.BaseColor.b, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    parts_->textures = TextureSupportOf(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                        reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    parts_->compositor.OnePass = QueryOnePassSupport();
    parts_->compositor.MixAllowed =
        GLRendererIsSoftware(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    EngineOps(*this).LoadArtwork();

    // OpenSource overwrites the slot's name, so reopen from copies.
    for (unsigned i = 0; i < 2; ++i) {
        char name[kMaxPath];
        CopyFixed(name, parts_->playback.slots[i].fileName);
        OpenSource(i, name, true);
    }

    const Playback& playback = parts_->playback;
    SetFormat(view.Format);
    SetStereoType(view.StereoType);
    SetBaseColor(view.BaseColor.r, view.BaseColor.g, view.BaseColor.b);
    SetSpeed(playback.Speed);
    SetForceSync(playback.ForceSync);
    SetLoop(playback.Loop);
    SetVolume(playback.Volume);

    OverlayState& overlay = parts_->overlay;
    overlay.statisticsGlyphs.Clear();
    overlay.playControlGlyphs.Clear();
    parts_->earlyFonts.Take(overlay.StatisticsFontFace, overlay.StatisticsFontHeight,
                            overlay.statisticsGlyphs, overlay.playControlGlyphs);
    platform::CompileFontLists(overlay.statisticsGlyphs, kStatisticsListBase);
    platform::CompileFontLists(overlay.playControlGlyphs, kPlayControlListBase);
    overlay.FontListsBuilt = true;
}

void StereoEngine::PrepareFonts() {
    const OverlayState& overlay = parts_->overlay;
    parts_->earlyFonts.Start(overlay.StatisticsFontFace, overlay.StatisticsFontHeight);
}

void StereoEngine::ReleaseGL() {
    Playback& playback = parts_->playback;
    playback.ReleaseFrameWaits();
    for (SourceSlot& slot : playback.slots) {
        if (slot.movie) {
            slot.frames.ReleaseWait();
            slot.movie.reset();
        }
        slot.frames.Clear();
    }
    if (parts_->GLInitialised) {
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
        parts_->compositor.EyeProgramAsked = false;
    }
    parts_->textures = {};
    parts_->compositor.OnePass = {};
    parts_->GLInitialised = false;
    parts_->shownValid = false;
}

void StereoEngine::Resize(int width, int height) {
    ViewSettings& view = parts_->view;
    view.ViewportWidth = width;
    view.ViewportHeight = height;
    if (MethodIsStencilled(view.StereoType)) parts_->compositor.PatternDirty = true;
}

// The halving is a shift, the doubling of a split method follows it.
unsigned StereoEngine::GetClientWidth() const {
    const ViewSettings& view = parts_->view;
    unsigned width = parts_->playback.slots[0].sourceWidth;
    if (view.Format == EnumFormat::HorizontallyCombined) width >>= 1;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    return plan != nullptr ? width * plan->ClientWidthFactor() : width;
}

unsigned StereoEngine::GetClientHeight() const {
    const ViewSettings& view = parts_->view;
    unsigned height = parts_->playback.slots[0].sourceHeight;
    if (view.Format == EnumFormat::VerticallyCombined) height >>= 1;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    return plan != nullptr ? height * plan->ClientHeightFactor() : height;
}

void StereoEngine::SetFormat(std::int32_t format) {
    parts_->view.Format = format;
}

std::int32_t StereoEngine::GetFormat() const {
    return parts_->view.Format;
}

// The cycles go row by row and wrap round.
void StereoEngine::CycleFormat() {
    const std::int32_t format = GetFormat();
    if (FindFormatRow(format) == nullptr) return;
    SetFormat((format + 1) % kFormatCount);
}

void StereoEngine::SetStereoType(std::int32_t type) {
    parts_->view.StereoType = type;
    if (MethodIsStencilled(type)) parts_->compositor.PatternDirty = true;
}

std::int32_t StereoEngine::GetStereoType() const {
    return parts_->view.StereoType;
}

// A method that needs the quad buffer is passed over where the context has none.
void StereoEngine::CycleStereoType() {
    std::int32_t type = GetStereoType();
    if (FindMethodRow(type) == nullptr) return;
    do {
        type = (type + 1) % kStereoTypeCount;
    } while (FindMethodPlan(type)->quadBuffer && !GetQuadBufferAvailable());
    SetStereoType(type);
}

void StereoEngine::SetEyeColor(unsigned eye, float r, float g, float b) {
    if (eye >= 2) return;
    parts_->view.EyeColors[eye] = {r, g, b};
}

void StereoEngine::GetEyeColor(unsigned eye, float& r, float& g, float& b) const {
    if (eye >= 2) {
        r = g = b = 0.0f;
        return;
    }
    Split(parts_->view.EyeColors[eye], r, g, b);
}

void StereoEngine::SetSwap(bool swap) {
    parts_->view.Swap = swap;
}

bool StereoEngine::GetSwap() const {
    return parts_->view.Swap;
}

void StereoEngine::SetOffset(float offset) {
    parts_->view.Offset = offset;
}

float StereoEngine::GetOffset() const {
    return parts_->view.Offset;
}

void StereoEngine::SetPanX(float x) {
    parts_->PanX = x;
}

float StereoEngine::GetPanX() const {
    return parts_->PanX;
}

void StereoEngine::SetPanY(float y) {
    parts_->PanY = y;
}

float StereoEngine::GetPanY() const {
    return parts_->PanY;
}

void StereoEngine::SetZoom(float zoom) {
    parts_->Zoom = zoom;
}

float StereoEngine::GetZoom() const {
    return parts_->Zoom;
}

void StereoEngine::SetKeepAspectRatio(bool keep) {
    parts_->KeepAspectRatio = keep;
}

bool StereoEngine::GetKeepAspectRatio() const {
    return parts_->KeepAspectRatio;
}

void StereoEngine::SetTransition(bool on) {
    parts_->Transition = on;
}

bool StereoEngine::GetTransition() const {
    return parts_->Transition;
}

void StereoEngine::SetPlayOnLoad(bool on) {
    parts_->PlayOnLoad = on;
}

bool StereoEngine::GetPlayOnLoad() const {
    return parts_->PlayOnLoad;
}

void StereoEngine::SetBaseColor(float r, float g, float b) {
    parts_->view.BaseColor = {r, g, b};
}

void StereoEngine::GetBaseColor(float& r, float& g, float& b) const {
    Split(parts_->view.BaseColor, r, g, b);
}

void StereoEngine::SetStatistics(bool on) {
    parts_->overlay.Statistics = on;
    parts_->overlay.FramesPerSecond = 0.0f;
}

bool StereoEngine::GetStatistics() const {
    return parts_->overlay.Statistics;
}

const char* StereoEngine::GetStatisticsFontName() const {
    return parts_->overlay.StatisticsFontFace;
}

int StereoEngine::GetStatisticsFontHeight() const {
    return parts_->overlay.StatisticsFontHeight;
}

void StereoEngine::SetStatisticsColor(float r, float g, float b) {
    parts_->overlay.StatisticsColor = {r, g, b};
}

void StereoEngine::GetStatisticsColor(float& r, float& g, float& b) const {
    Split(parts_->overlay.StatisticsColor, r, g, b);
}

void StereoEngine::SetPlayControl(std::int32_t mode) {
    parts_->overlay.PlayControl = mode;
}

std::int32_t StereoEngine::GetPlayControl() const {
    return parts_->overlay.PlayControl;
}

void StereoEngine::SetSpeed(double speed) {
    parts_->playback.SetSpeed(speed);
}

double StereoEngine::GetSpeed() const {
    return parts_->playback.Speed;
}

void StereoEngine::SetLoop(bool loop) {
    parts_->playback.SetLoop(loop);
}

bool StereoEngine::GetLoop() const {
    return parts_->playback.Loop;
}

void StereoEngine::SetVolume(int volume) {
    parts_->playback.SetVolume(volume);
}

int StereoEngine::GetVolume() const {
    return parts_->playback.Volume;
}

void StereoEngine::Mute() {
    parts_->playback.Mute();
}

void StereoEngine::SetForceSync(bool on) {
    parts_->playback.ForceSync = on;
}

bool StereoEngine::GetForceSync() const {
    return parts_->playback.ForceSync;
}

void StereoEngine::Play() {
    parts_->playback.Play();
}

void StereoEngine::Pause() {
    parts_->playback.Pause();
}

void StereoEngine::Stop() {
    parts_->playback.Stop();
}

bool StereoEngine::IsPlaying(unsigned slot) const {
    return parts_->playback.IsPlaying(slot);
}

void StereoEngine::SetPosition(double seconds) {
    parts_->playback.SetPosition(seconds);
}

double StereoEngine::GetPosition() const {
    return parts_->playback.GetPosition();
}
