/*
 * Decides whether a draw shrinks its texture and sets the bound texture's filters to suit, making
 * mipmaps only when a minified draw needs them. The caller binds the texture first and keeps its
 * TextureLevels between draws.
 */
#define GL_GLEXT_PROTOTYPES
#include "engine/TextureLevels.h"

#include <GL/gl.h>
#include <GL/glext.h>

bool MinifiedAlong(float pixels, float texels) {
    constexpr float kSlack = 1e-3f;
    // For 1000 pixels, 1000.5 texels stay within the slack, while 1002 count as minified.
    return texels > pixels * (1.0f + kSlack);
}

void ChooseSampling(Sampling sampling, bool levelsSupported, TextureLevels& levels,
                    std::uint32_t generation, LevelsDue* stillDue) {
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    if (sampling == Sampling::TexelForTexel) {
        minFilter = magFilter = GL_NEAREST;
    } else if (sampling == Sampling::Minified && levelsSupported) {
        const bool current = levels.made && levels.generation == generation;
        if (!current && stillDue != nullptr && !stillDue->makeNow) {
            // The filter stays linear here, because a mipmap filter on a texture without its
            // levels leaves it incomplete.
            stillDue->owed = true;
        } else {
            if (!current) {
                glGenerateMipmap(GL_TEXTURE_2D);
                levels.made = true;
                levels.generation = generation;
            }
            minFilter = GL_LINEAR_MIPMAP_LINEAR;
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}
