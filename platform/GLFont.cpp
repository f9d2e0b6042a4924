#include "platform/GLFont.h"

#include <GL/gl.h>

namespace platform {

// Placeholder until the FreeType rasteriser lands: the lists exist but draw nothing.
bool BuildFontLists(const char*, int, unsigned listBase) {
    for (unsigned i = 0; i < 255; ++i) {
        glNewList(listBase + i, GL_COMPILE);
        glEndList();
    }
    return false;
}

void DeleteFontLists(unsigned listBase) {
    if (glIsList(listBase)) glDeleteLists(listBase, 255);
}

}  // namespace platform
