#include "engine/EngineContract.h"

// Apart from the engine's other files: the GLX header brings Xlib's macros along.
#include <GL/glx.h>

bool GLContextIsCurrent() {
    return glXGetCurrentContext() != nullptr;
}
