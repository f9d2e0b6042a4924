/*
 * Each call makes its GL change at once and then records in a small array how to undo it. The
 * destructor works through that array from the newest entry to the oldest, which keeps the nested
 * GL stacks matched.
 */
#include "engine/ScopedGLState.h"

#include <cstdlib>

ScopedGLState::~ScopedGLState() {
    while (count_ > 0) {
        const Change& change = changes_[--count_];
        switch (change.undo) {
            case Undo::Disable:
                glDisable(change.value);
                break;
            case Undo::BlendFunc:
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case Undo::PopAttrib:
                glPopAttrib();
                break;
            case Undo::PopClientAttrib:
                glPopClientAttrib();
                break;
            case Undo::PopMatrix:
                // glPopMatrix acts on the current mode's stack, so the recorded mode has to be
                // selected first.
                glMatrixMode(change.value);
                glPopMatrix();
                glMatrixMode(GL_MODELVIEW);
                break;
        }
    }
}

// A step that changes more than the scope can hold is a fault in the engine, not in its input.
void ScopedGLState::Remember(Undo undo, GLenum value) {
    // Tested before the write: with eight changes held, a ninth would land past the array.
    if (count_ == kMostChanges) std::abort();
    changes_[count_++] = {undo, value};
}

void ScopedGLState::Switch(GLenum capability, bool on) {
    if (!on) {
        // Nothing is recorded here, so a capability switched off stays off after the scope.
        glDisable(capability);
        return;
    }
    glEnable(capability);
    Remember(Undo::Disable, capability);
}

void ScopedGLState::BlendFunc(GLenum source, GLenum destination) {
    glBlendFunc(source, destination);
    Remember(Undo::BlendFunc, 0);
}

void ScopedGLState::PushAttrib(GLbitfield mask) {
    glPushAttrib(mask);
    Remember(Undo::PopAttrib, 0);
}

void ScopedGLState::PushClientAttrib(GLbitfield mask) {
    glPushClientAttrib(mask);
    Remember(Undo::PopClientAttrib, 0);
}

void ScopedGLState::PushInitialUnpack() {
    // The push comes first; after the calls below it would save the changed values.
    PushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
}

void ScopedGLState::PushMatrix(GLenum mode) {
    glMatrixMode(mode);
    glPushMatrix();
    Remember(Undo::PopMatrix, mode);
}

void ScopedGLState::PushIdentity(GLenum mode) {
    PushMatrix(mode);
    // Overwrites only the pushed copy, so the one recorded pop is enough.
    glLoadIdentity();
}
