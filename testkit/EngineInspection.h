// The tests' view of an engine's inner state: textures, movies, the compositor's and the
// overlay's state between frames. Front ends have no use for any of it and do not include
// this header; it is built into the tests' support library only.
#pragma once

#include "engine/StereoEngine.h"

class MoviePlayback;

// The engine names it a friend; it reads and, for the fade, sets what it shows.
class EngineInspection {
  public:
    explicit EngineInspection(StereoEngine& engine) : engine_(engine) {}

    unsigned GetTexture(unsigned slot) const;
    unsigned GetTextureWidth(unsigned slot) const;
    unsigned GetTextureHeight(unsigned slot) const;
    // Whether sources get textures of their own size; setting it picks the other storage in
    // the same context, for sources opened afterwards.
    bool GetAnySizeTextures() const;
    void SetAnySizeTextures(bool anySize);
    // Whether a picture drawn smaller than its texels is read from smaller levels the context
    // makes; off, it is read linearly from its own texels alone.
    bool GetTextureLevels() const;
    void SetTextureLevels(bool levels);
    bool GetLoadAudio(unsigned slot) const;
    bool HasMovie(unsigned slot) const;
    MoviePlayback* GetMovie(unsigned slot) const;
    int GetViewportWidth() const;
    int GetViewportHeight() const;
    bool IsGLInitialised() const;
    bool IsPatternDirty() const;
    float GetTransitionLevel() const;
    void SetTransitionLevel(float level);
    float GetFramesPerSecond() const;
    float GetPlayControlAlpha() const;
    bool IsPointerOverControl() const;
    int GetKnobPosition() const;
    float GetHoverOffset(unsigned which) const;
    unsigned GetArtworkTexture() const;
    // Off, every method draws its eyes pass by pass as a context without combiners does.
    void SetOnePassAllowed(bool allowed);
    unsigned GetEyeQuads() const;
    // Off, the one pass keeps to the texture combiners, as a context without programs does.
    void SetProgramAllowed(bool allowed);
    bool WereEyesDrawnByProgram() const;
    // The anaglyph of a combined picture mixed at its texels: on by InitGL where the renderer
    // is a software one; off, the one pass reads both eyes.
    void SetMixAllowed(bool allowed);
    bool IsMixAllowed() const;
    bool WereEyesMixed() const;
    // The last frame's anaglyph went through the least-squares matrices.
    bool WereEyesDrawnByMatrices() const;
    unsigned GetMixedReadBacks() const;
    bool HoldsMixedEyes() const;  // the mixed texture exists
    void SetMixedTexelLimit(std::size_t texels);
    // Whether the context gives the engine its interleaving program (made now if no frame has
    // needed it yet); HasMadeEyeProgram tells whether one has been made, without making it.
    bool HasEyeProgram() const;
    bool HasMadeEyeProgram() const;
    bool WereEyesDrawnInOnePass() const;

  private:
    StereoEngine& engine_;
};

inline EngineInspection Inspect(StereoEngine& engine) {
    return EngineInspection(engine);
}
