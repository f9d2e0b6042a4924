// GL state that one step of drawing changes: set through here, and put back in reverse order
// when the step's scope ends, so that no way out of a step leaves its state behind. Holds a
// handful of changes and allocates nothing, as drawing a frame must not. GUI thread, with the
// engine's context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>

class ScopedGLState {
  public:
    ScopedGLState() = default;
    ~ScopedGLState();
    ScopedGLState(const ScopedGLState&) = delete;
    ScopedGLState& operator=(const ScopedGLState&) = delete;

    // Switches the capability on or off for the step; one switched on here is off after it.
    void Switch(GLenum capability, bool on);
    // The blend function for the step; after it, the engine's usual source-alpha blend.
    void BlendFunc(GLenum source, GLenum destination);
    // Saves attribute groups for the step.
    void PushAttrib(GLbitfield mask);
    void PushClientAttrib(GLbitfield mask);
    // Saves the pixel-unpack state and sets GL's initial one for the step: what a texture
    // upload left behind must not reshape data that is packed the plain way.
    void PushInitialUnpack();
    // Saves the mode's matrix, leaving that mode current; after the step the matrix is back
    // and the model-view mode current. PushIdentity also starts the step from the identity.
    void PushMatrix(GLenum mode);
    void PushIdentity(GLenum mode);

  private:
    enum class Undo : std::uint8_t { Disable, BlendFunc, PopAttrib, PopClientAttrib, PopMatrix };
    struct Change {
        Undo undo;
        GLenum value;
    };
    void Remember(Undo undo, GLenum value);

    static constexpr int kMostChanges = 8;
    Change changes_[kMostChanges]{};
    int count_ = 0;
};
