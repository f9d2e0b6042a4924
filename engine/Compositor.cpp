#include <GL/gl.h>

#include "engine/StereoEngine.h"

void StereoEngine::DrawFrame() {
    if (!GLInitialised) {
        // No upload will come: no streaming thread may wait for one.
        for (SourceSlot& slot : slots) slot.frames.ReleaseWait();
        return;
    }
    UploadFrames();

    glViewport(0, 0, ViewportWidth, ViewportHeight);
    glClearColor(BaseColor.r, BaseColor.g, BaseColor.b, 0.0f);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT);

    for (SourceSlot& slot : slots)
        if (slot.movie) slot.movie->PollEvents();
    UpdateTiming();
    DrawOverlay();
}

void StereoEngine::BuildStencilPattern() {
    PatternDirty = false;
}
