#include <GL/gl.h>
#include <IL/il.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/StereoEngine.h"
#include "platform/GLFont.h"
#include "platform/WorkingDirectory.h"

void StereoEngine::LoadArtwork() {
    platform::ScopedWorkingDirectory directory(BaseDirectory);
    ILuint image = ilGenImage();
    ilBindImage(image);
    if (ilLoadImage("gui.png") == IL_TRUE && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE) {
        if (ArtworkTexture != 0 && glIsTexture(ArtworkTexture))
            glDeleteTextures(1, &ArtworkTexture);
        glGenTextures(1, &ArtworkTexture);
        glBindTexture(GL_TEXTURE_2D, ArtworkTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ilGetInteger(IL_IMAGE_WIDTH),
                     ilGetInteger(IL_IMAGE_HEIGHT), 0, GL_RGBA, GL_UNSIGNED_BYTE, ilGetData());
    }
    ilDeleteImages(1, &image);
}

void StereoEngine::SetStatisticsFont(const char* face, int height) {
    std::strncpy(StatisticsFontFace, face ? face : "", kMaxFaceName - 1);
    StatisticsFontFace[kMaxFaceName - 1] = '\0';
    StatisticsFontHeight = height;
    if (!GLInitialised) return;
    platform::DeleteFontLists(1000);
    platform::BuildFontLists(StatisticsFontFace, StatisticsFontHeight, 1000);
}

void StereoEngine::UpdateTiming() {}
void StereoEngine::DrawOverlay() {}
void StereoEngine::DrawStatistics(int, int, unsigned) {}
void StereoEngine::DrawPlayControl(int, int, int, int) {}

void StereoEngine::PrintLine(int x, int y, int line, const char* format, ...) {
    char text[kMaxTextLine];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    glRasterPos2i(x + 4, y + line * StatisticsFontHeight);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
}

void StereoEngine::MouseMove(int, int, bool) {}
void StereoEngine::MouseUp(int, int) {}
