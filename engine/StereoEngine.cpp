#include "engine/StereoEngine.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/FixedString.h"
#include "engine/ImageDecoder.h"
#include "engine/PresentationMethods.h"
#include "platform/GLFont.h"

namespace {

constexpr unsigned kStatisticsListBase = 1000;
constexpr unsigned kPlayControlListBase = 1500;

}  // namespace

StereoEngine::StereoEngine() {
    InitialiseImageLibrary();
    SetEyeColor(0, 1.0f, 0.0f, 0.0f);
    SetEyeColor(1, 0.0f, 0.0f, 1.0f);
}

StereoEngine::~StereoEngine() {
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots) {
        if (slot.movie) {
            slot.movie->Stop(false);
            slot.frames.ReleaseWait();
            slot.movie.reset();
        }
    }
}

void StereoEngine::SetBaseDirectory(const char* path) {
    CopyFixed(BaseDirectory, path ? path : "");
}

void StereoEngine::InitGL() {
    if (GLInitialised) return;
    GLInitialised = true;

    glClearColor(BaseColor.r, BaseColor.g, BaseColor.b, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    LoadArtwork();

    // OpenSource overwrites the slot's name, so reopen from copies.
    for (unsigned i = 0; i < 2; ++i) {
        char name[kMaxPath];
        CopyFixed(name, slots[i].fileName);
        OpenSource(i, name, true);
    }

    SetFormat(Format);
    SetStereoType(StereoType);
    SetBaseColor(BaseColor.r, BaseColor.g, BaseColor.b);
    SetSpeed(Speed);
    SetForceSync(ForceSync);
    SetLoop(Loop);
    SetVolume(Volume);

    platform::BuildFontLists(StatisticsFontFace, StatisticsFontHeight, kStatisticsListBase,
                             &statisticsGlyphs_);
    platform::BuildFontLists("System", 14, kPlayControlListBase, &playControlGlyphs_);
    FontListsBuilt = true;
}

void StereoEngine::ReleaseGL() {
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots) {
        if (slot.movie) {
            slot.frames.ReleaseWait();
            slot.movie.reset();
        }
        slot.frames.Clear();
    }
    if (GLInitialised) {
        for (SourceSlot& slot : slots) {
            for (unsigned* texture : {&slot.texture, &slot.spareTexture}) {
                if (*texture != 0 && glIsTexture(*texture)) glDeleteTextures(1, texture);
                *texture = 0;
            }
        }
        if (FontListsBuilt) {
            platform::DeleteFontLists(kStatisticsListBase);
            platform::DeleteFontLists(kPlayControlListBase);
            statisticsGlyphs_.Clear();
            playControlGlyphs_.Clear();
            FontListsBuilt = false;
        }
        if (ArtworkTexture != 0 && glIsTexture(ArtworkTexture))
            glDeleteTextures(1, &ArtworkTexture);
        ArtworkTexture = 0;
    }
    GLInitialised = false;
}

void StereoEngine::Resize(int width, int height) {
    ViewportWidth = width;
    ViewportHeight = height;
    if (MethodIsStencilled(StereoType)) PatternDirty = true;
}

// The halving is a shift, the doubling of a split method follows it.
unsigned StereoEngine::GetClientWidth() const {
    unsigned width = slots[0].sourceWidth;
    if (Format == HorizontallyCombined) width >>= 1;
    const MethodPlan* plan = FindMethodPlan(StereoType);
    return plan != nullptr ? width * plan->ClientWidthFactor() : width;
}

unsigned StereoEngine::GetClientHeight() const {
    unsigned height = slots[0].sourceHeight;
    if (Format == VerticallyCombined) height >>= 1;
    const MethodPlan* plan = FindMethodPlan(StereoType);
    return plan != nullptr ? height * plan->ClientHeightFactor() : height;
}

void StereoEngine::CycleFormat() {
    static constexpr std::int32_t next[kFormatCount] = {
        HorizontallyCombined, HorizontallyCombinedAndCompressed, VerticallyCombined,
        VerticallyCombinedAndCompressed, Separated};
    if (Format < 0 || Format >= kFormatCount) return;
    SetFormat(next[Format]);
}

void StereoEngine::SetStereoType(std::int32_t type) {
    StereoType = type;
    if (MethodIsStencilled(type)) PatternDirty = true;
}

void StereoEngine::CycleStereoType() {
    static constexpr std::int32_t next[kStereoTypeCount] = {RightOnly,
                                                            Anagryph,
                                                            HorizontallySplitted,
                                                            VerticallySplitted,
                                                            HorizontallyInterLeaved,
                                                            VerticallyInterLeaved,
                                                            Sharp3D,
                                                            QuadBuffer,
                                                            LeftOnly};
    if (StereoType < 0 || StereoType >= kStereoTypeCount) return;
    std::int32_t type = next[StereoType];
    if (type == QuadBuffer && !QuadBufferAvailable) type = LeftOnly;
    SetStereoType(type);
}

void StereoEngine::SetEyeColor(unsigned eye, float r, float g, float b) {
    if (eye >= 2) return;
    EyeColors[eye] = {r, g, b};
}

void StereoEngine::GetEyeColor(unsigned eye, float& r, float& g, float& b) const {
    if (eye >= 2) {
        r = g = b = 0.0f;
        return;
    }
    r = EyeColors[eye].r;
    g = EyeColors[eye].g;
    b = EyeColors[eye].b;
}

void StereoEngine::SetBaseColor(float r, float g, float b) {
    BaseColor = {r, g, b};
}

void StereoEngine::GetBaseColor(float& r, float& g, float& b) const {
    r = BaseColor.r;
    g = BaseColor.g;
    b = BaseColor.b;
}

void StereoEngine::SetStatistics(bool on) {
    Statistics = on;
    FramesPerSecond = 0.0f;
}

void StereoEngine::SetStatisticsColor(float r, float g, float b) {
    StatisticsColor = {r, g, b};
}

void StereoEngine::GetStatisticsColor(float& r, float& g, float& b) const {
    r = StatisticsColor.r;
    g = StatisticsColor.g;
    b = StatisticsColor.b;
}

// Playback. Every call into a movie first releases a streaming thread that may be waiting in
// FrameCallback, because pausing, stopping or seeking a graph waits for that thread.

void StereoEngine::SetSpeed(double speed) {
    Speed = speed;
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->SetRate(speed);
}

void StereoEngine::SetLoop(bool loop) {
    Loop = loop;
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->SetLoop(loop);
}

void StereoEngine::SetVolume(int volume) {
    Volume = volume;
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->SetVolume(volume);
}

void StereoEngine::Mute() {
    Volume = -10000;
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->Mute();
}

void StereoEngine::Play() {
    ReleaseFrameWaits();
    if (ForceSync) SetPosition(GetPosition());
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->Run();
}

void StereoEngine::Pause() {
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->Pause();
    if (ForceSync) SetPosition(GetPosition());
}

void StereoEngine::Stop() {
    ReleaseFrameWaits();
    SetPosition(0.0);
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->Stop(false);
    if (ForceSync) SetPosition(GetPosition());
}

// The two queries leave a waiting streaming thread alone: answering them never waits for it,
// and the play control asks them every frame, so a release here would withdraw a frame that
// arrived after the upload step (for a paused movie, its only one) before it could be shown.
bool StereoEngine::IsPlaying(unsigned slot) {
    if (slot >= 2 || !slots[slot].movie) return false;
    return slots[slot].movie->IsRunning();
}

void StereoEngine::SetPosition(double seconds) {
    ReleaseFrameWaits();
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->SetPosition(seconds);
}

double StereoEngine::GetPosition() {
    for (SourceSlot& slot : slots) {
        double position = 0.0;
        if (slot.movie && SUCCEEDED(slot.movie->GetPosition(&position))) return position;
    }
    return 0.0;
}
