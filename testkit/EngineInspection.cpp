/*
 * Gives tests direct access to the live state of an engine's parts: the playback slots, texture
 * options, view, compositor and overlay. The object holds only a reference to the engine, so a
 * getter reports the value at the moment of the call and a setter writes straight into the field
 * the engine itself uses. Nothing is copied or restored, so a test that changes a switch has to
 * set it back itself if later steps depend on it. The engine must outlive its inspection.
 */
#include "testkit/EngineInspection.h"

#include "engine/EngineParts.h"

// Slots are 0 and 1; a higher number gives 0 instead of reading past them, and the size getters
// below do the same. The texture name stays owned by the slot, so callers must not delete it.
unsigned EngineInspection::GetTexture(unsigned slot) const {
    return slot < 2 ? engine_.parts_->playback.slots[slot].texture.get() : 0;
}

unsigned EngineInspection::GetTextureWidth(unsigned slot) const {
    return slot < 2 ? engine_.parts_->playback.slots[slot].textureWidth : 0;
}

unsigned EngineInspection::GetTextureHeight(unsigned slot) const {
    return slot < 2 ? engine_.parts_->playback.slots[slot].textureHeight : 0;
}

bool EngineInspection::GetAnySizeTextures() const {
    return engine_.parts_->textures.anySize;
}

void EngineInspection::SetAnySizeTextures(bool anySize) {
    engine_.parts_->textures.anySize = anySize;
}

bool EngineInspection::GetTextureLevels() const {
    return engine_.parts_->textures.levels;
}

void EngineInspection::SetTextureLevels(bool levels) {
    engine_.parts_->textures.levels = levels;
}

// False stands both for a slot out of range and for one whose flag is off.
bool EngineInspection::GetLoadAudio(unsigned slot) const {
    return slot < 2 && engine_.parts_->playback.slots[slot].loadAudio;
}

// Hands the slot on unchecked, leaving the answer for every number to the playback part's own
// HasMovie.
bool EngineInspection::HasMovie(unsigned slot) const {
    return engine_.parts_->playback.HasMovie(slot);
}

// The pointer is borrowed: the slot keeps ownership, so don't delete it or hold it once the slot's
// movie may have changed.
MoviePlayback* EngineInspection::GetMovie(unsigned slot) const {
    return slot < 2 ? engine_.parts_->playback.slots[slot].movie.get() : nullptr;
}

int EngineInspection::GetViewportWidth() const {
    return engine_.parts_->view.ViewportWidth;
}

int EngineInspection::GetViewportHeight() const {
    return engine_.parts_->view.ViewportHeight;
}

bool EngineInspection::IsGLInitialised() const {
    return engine_.parts_->GLInitialised;
}

bool EngineInspection::IsPatternDirty() const {
    return engine_.parts_->compositor.PatternDirty;
}

float EngineInspection::GetTransitionLevel() const {
    return engine_.parts_->compositor.TransitionLevel;
}

void EngineInspection::SetTransitionLevel(float level) {
    engine_.parts_->compositor.TransitionLevel = level;
}

float EngineInspection::GetFramesPerSecond() const {
    return engine_.parts_->overlay.FramesPerSecond;
}

float EngineInspection::GetPlayControlAlpha() const {
    return engine_.parts_->overlay.PlayControlAlpha;
}

bool EngineInspection::IsPointerOverControl() const {
    return engine_.parts_->overlay.PointerOverControl;
}

int EngineInspection::GetKnobPosition() const {
    return engine_.parts_->overlay.KnobPosition;
}

// Three offsets exist, 0 to 2; a higher index gives 0.0, which can't be told from an offset that
// is really zero.
float EngineInspection::GetHoverOffset(unsigned which) const {
    return which < 3 ? engine_.parts_->overlay.HoverOffsets[which] : 0.0f;
}

unsigned EngineInspection::GetArtworkTexture() const {
    return engine_.parts_->overlay.ArtworkTexture.get();
}

void EngineInspection::SetOnePassAllowed(bool allowed) {
    engine_.parts_->compositor.OnePassAllowed = allowed;
}

unsigned EngineInspection::GetEyeQuads() const {
    return engine_.parts_->compositor.EyeQuads;
}

void EngineInspection::SetProgramAllowed(bool allowed) {
    engine_.parts_->compositor.ProgramAllowed = allowed;
}

void EngineInspection::SetMixAllowed(bool allowed) {
    engine_.parts_->compositor.MixAllowed = allowed;
}

bool EngineInspection::IsMixAllowed() const {
    return engine_.parts_->compositor.MixAllowed;
}

unsigned EngineInspection::GetMixedReadBacks() const {
    return engine_.parts_->compositor.MixedReadBacks;
}

void EngineInspection::SetMixedTexelLimit(std::size_t texels) {
    engine_.parts_->compositor.MixedTexelLimit = texels;
}

bool EngineInspection::HoldsMixedEyes() const {
    return engine_.parts_->compositor.Mixed.Exists();
}

bool EngineInspection::WereEyesMixed() const {
    return engine_.parts_->compositor.EyesMixed;
}

bool EngineInspection::WereEyesDrawnByMatrices() const {
    return engine_.parts_->compositor.EyesByMatrices;
}

bool EngineInspection::WereEyesDrawnByProgram() const {
    return engine_.parts_->compositor.EyesByProgram;
}

// Asks through EyeProgramOf, which may build the program during this call, so the GL context
// should be current.
bool EngineInspection::HasEyeProgram() const {
    return EyeProgramOf(engine_.parts_->compositor).program != 0;
}

// Reads the stored program directly and so builds nothing. To learn whether drawing made one, ask
// this before HasEyeProgram, which would change the answer.
bool EngineInspection::HasMadeEyeProgram() const {
    return engine_.parts_->compositor.Interleaver.program != 0;
}

bool EngineInspection::WereEyesDrawnInOnePass() const {
    return engine_.parts_->compositor.EyesInOnePass;
}
