// The statistics panel and the play control drawn over each eye's picture, the timing that
// feeds them, and the mouse on the control. The arithmetic lives in OverlayLayout,
// OverlayTiming and StatisticsLines; this file turns it into GL.
#include <GL/gl.h>
#include <IL/il.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/DrawBuffers.h"
#include "engine/EngineContract.h"
#include "engine/EngineOps.h"
#include "engine/EngineParts.h"
#include "engine/ImageDecoder.h"
#include "engine/ImageFile.h"
#include "engine/MethodPlanGL.h"
#include "engine/OverlayLayout.h"
#include "engine/OverlayTiming.h"
#include "engine/PresentationMethods.h"
#include "engine/ScopedGLState.h"
#include "engine/SettingsTable.h"
#include "engine/StatisticsLines.h"
#include "engine/StereoEngine.h"
#include "engine/TextureSize.h"
#include "platform/Clock.h"
#include "platform/FontCharacters.h"
#include "platform/GLFont.h"
#include "platform/NameFolder.h"
#include "platform/ProgramFolders.h"
#include "protocol/ImageCheck.h"

namespace {

// Corners top-left, bottom-left, bottom-right, top-right: counter-clockwise on screen with
// y downwards, so back-face culling keeps the quad.
void EmitQuad(int x0, int x1, int top, int bottom, const overlay::CellCoords& cell) {
    glTexCoord2f(cell.s0, cell.t0);
    glVertex2i(x0, top);
    glTexCoord2f(cell.s0, cell.t1);
    glVertex2i(x0, bottom);
    glTexCoord2f(cell.s1, cell.t1);
    glVertex2i(x1, bottom);
    glTexCoord2f(cell.s1, cell.t0);
    glVertex2i(x1, top);
}

}  // namespace

void EngineOps::LoadArtwork() {
    OverlayState& state = parts_->overlay;
    state.artwork = {};
    // Read and checked as any PNG picture is, so that a broken or hostile gui.png (or a pipe
    // of that name) means no artwork rather than a hang. The library would choose PNG by the
    // name, and only the PNG decoder is let near the file.
    std::vector<unsigned char> bytes;
    // The base directory first (a program's own folder, or the current one), then the data
    // folder of an install, so that an installed program run from anywhere finds it.
    if (!ReadImageFile(platform::ResolveName(parts_->BaseDirectory, "gui.png").c_str(), bytes) &&
        !ReadImageFile((platform::InstalledDataFolder() + "gui.png").c_str(), bytes))
        return;
    const ILenum type = IL_PNG;
    if (!ImageBytesLookComplete(type, bytes.data(), bytes.size())) return;
    // Decoded in the picture helper as every picture is: the image library is never loaded
    // into the player itself, which starts sooner without it and its forty-odd libraries.
    DecodedImage image;
    if (!DecodeArtwork(type, bytes.data(), bytes.size(), kLargestTexture, image)) return;
    // The cells are addressed from the image's top-left corner, so the top row goes up first;
    // the helper's rows come bottom row first.
    const std::size_t rowBytes = std::size_t(image.usedWidth) * 4;
    std::vector<unsigned char> topFirst(rowBytes * image.usedHeight);
    for (unsigned y = 0; y < image.usedHeight; ++y)
        std::memcpy(topFirst.data() + rowBytes * y,
                    image.Pixels() + rowBytes * (image.usedHeight - 1 - y), rowBytes);
    // The processor draws the control from the same texels.
    state.artwork.texels.resize(std::size_t(image.usedWidth) * image.usedHeight);
    std::memcpy(state.artwork.texels.data(), topFirst.data(), topFirst.size());
    state.artwork.width = image.usedWidth;
    state.artwork.height = image.usedHeight;
    state.ArtworkTexture.Generate();
    glBindTexture(GL_TEXTURE_2D, state.ArtworkTexture.get());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image.usedWidth), GLsizei(image.usedHeight), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, topFirst.data());
}

void StereoEngine::SetStatisticsFont(const char* face, int height) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    DUOVUE_EXPECT_GL_CONTEXT(parts_->GLInitialised);
    OverlayState& state = parts_->overlay;
    // The stored name itself may come back (to change only the height), so the copy must
    // allow the two to overlap.
    const char* name = face ? face : "";
    const std::size_t length = strnlen(name, kMaxFaceName - 1);
    std::memmove(state.StatisticsFontFace, name, length);
    state.StatisticsFontFace[length] = '\0';
    state.StatisticsFontHeight = height;
    ++parts_->generation;
    if (!parts_->GLInitialised) return;
    platform::DeleteFontLists(kStatisticsListBase);
    platform::BuildFontLists(state.StatisticsFontFace, state.StatisticsFontHeight,
                             kStatisticsListBase, &state.statisticsGlyphs);
}

// `now` and FrameElapsed come from DrawFrame's one reading of the clock for this frame.
void EngineOps::UpdateTiming(std::uint32_t now) {
    OverlayState& state = parts_->overlay;
    CompositorState& frame = parts_->compositor;
    if (frame.LastFrameTime != 0)
        state.PlayControlAlpha = overlay::FadePlayControl(
            state.PlayControlAlpha, state.PointerOverControl, frame.FrameElapsed);
    frame.LastFrameTime = now;
    overlay::FrameRateWindow{state.FrameRateWindowStart, state.FrameCount, state.FramesPerSecond}
        .Close(now, state.FrameRateInterval);
}

// The rate counts frames composed, not ticks: with frames composed only on change, the ticks
// between a movie's frames compose nothing and show nothing new.
void EngineOps::CountComposedFrame() {
    OverlayState& state = parts_->overlay;
    overlay::FrameRateWindow{state.FrameRateWindowStart, state.FrameCount, state.FramesPerSecond}
        .Count();
}

void EngineOps::DrawOverlay() {
    OverlayState& state = parts_->overlay;
    ViewSettings& view = parts_->view;
    if (!state.Statistics && state.PlayControl == EnumPlayControl::Hide) return;
    const int W = view.ViewportWidth, H = view.ViewportHeight;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    if (plan == nullptr) return;

    // Whatever the eye passes left behind (Sharp3D ends with only green writable, the quad
    // buffer on the right buffer) is put back after the overlay.
    ScopedGLState overlayState;
    overlayState.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT |
                            GL_STENCIL_BUFFER_BIT | GL_TEXTURE_BIT | GL_LIST_BIT | GL_VIEWPORT_BIT |
                            GL_TRANSFORM_BIT);
    // The overlay is meant to be read: it writes every channel, also in Sharp3D.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    overlayState.PushIdentity(GL_PROJECTION);
    glOrtho(0.0, W, H, 0.0, 0.0, 1.0);
    overlayState.PushIdentity(GL_MODELVIEW);
    glViewport(0, 0, W, H);
    glBindTexture(GL_TEXTURE_2D, state.ArtworkTexture.get());
    if (plan->Stencilled()) glEnable(GL_STENCIL_TEST);

    const unsigned rightSlot = view.Format == EnumFormat::Separated ? 1 : 0;
    const float eyeAlpha = parts_->Transition ? 1.0f - parts_->compositor.TransitionLevel : 1.0f;
    for (unsigned eye = 0; eye < 2; ++eye) {
        const overlay::EyePlacement place = overlay::PlaceEye(view.StereoType, eye, W, H);
        if (!place.drawn) continue;
        const EyePlan& eyePlan = plan->eyes[eye];
        if (plan->additive)
            glColor4f(view.EyeColors[eye].r, view.EyeColors[eye].g, view.EyeColors[eye].b,
                      eyeAlpha);
        ApplyStencil(eyePlan.overlayStencil);
        ApplyBuffer(eyePlan.buffer);
        DrawStatistics(place.panelX, place.panelY, eye == 0 ? 0 : rightSlot);
        DrawPlayControl(place.controlX, place.controlY, place.controlWidth, place.controlHeight);
    }
}

void EngineOps::DrawStatistics(int x, int y, unsigned slot) {
    OverlayState& state = parts_->overlay;
    if (!state.Statistics || slot >= 2) return;
    ScopedGLState panel;
    panel.PushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIST_BIT);
    // Bitmaps take the texture's colour while texturing is on.
    glDisable(GL_TEXTURE_2D);
    const MethodPlan* plan = FindMethodPlan(parts_->view.StereoType);
    if (plan != nullptr && plan->additive) {
        // The caller set the eye colour; the two eyes' panels add up where they overlap.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glColor4f(state.StatisticsColor.r, state.StatisticsColor.g, state.StatisticsColor.b, 1.0f);
    }
    glListBase(kStatisticsListBase);

    overlay::StatisticsSnapshot snapshot;
    char shownName[kMaxPath];
    TakeStatisticsSnapshot(slot, snapshot, shownName);

    // A left-out line moves the ones after it up.
    char text[kMaxTextLine];
    int line = 0;
    for (int index = 0; index < overlay::kStatisticsLineCount; ++index)
        if (overlay::FormatStatisticsLine(index, snapshot, text))
            PrintLine(x, y, ++line, "%s", text);
}

void EngineOps::TakeStatisticsSnapshot(unsigned slot, overlay::StatisticsSnapshot& snapshot,
                                       char (&shownName)[kMaxPath]) {
    OverlayState& state = parts_->overlay;
    const SourceSlot& source = parts_->playback.slots[slot];
    ShowSettingsInPanel(engine, snapshot);
    // The name's UTF-8 in the glyphs the lists hold.
    platform::ToFontCharacters(source.fileName, shownName, sizeof shownName);
    snapshot.fileName = shownName;
    snapshot.framesPerSecond = state.FramesPerSecond;
    snapshot.width = source.sourceWidth;
    snapshot.height = source.sourceHeight;
    // The panel asks the slot's own movie, without releasing the renderers first.
    if (source.movie) {
        double position = 0.0;
        if (SUCCEEDED(source.movie->GetPosition(&position))) snapshot.position = position;
    }
    snapshot.duration = engine.GetSourceDuration(slot);
    snapshot.playing = engine.IsPlaying(0);
    snapshot.loadAudio = source.loadAudio;
    // A movie that stopped on an error says why where its numbers stopped moving.
    if (source.movie && source.movieFailure != SourceFailure::None)
        snapshot.failure = SourceFailureReason(source.movieFailure);
}

void EngineOps::DrawPlayControl(int x, int y, int w, int h) {
    OverlayState& state = parts_->overlay;
    Playback& playback = parts_->playback;
    if (state.PlayControl == EnumPlayControl::Hide ||
        (!playback.HasMovie(0) && !playback.HasMovie(1)))
        return;
    ScopedGLState control;
    control.PushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIST_BIT);
    control.PushMatrix(GL_MODELVIEW);
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);

    const float alpha = overlay::DrawnControlAlpha(state.PlayControl, state.PlayControlAlpha);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);

    const bool playing = engine.IsPlaying(0);
    const double duration = engine.GetSourceDuration(0);
    const double position = engine.GetPosition();
    const int top = h - overlay::kBandHeight;
    glBegin(GL_QUADS);
    for (const overlay::ControlQuad& quad : overlay::kControlQuads) {
        float hover = overlay::HoverOffsetOf(state.HoverOffsets, quad.hover);
        EmitQuad(quad.left.At(w), quad.right.At(w), top, h,
                 overlay::CellTexCoords(quad, playing, hover));
    }
    state.KnobPosition = overlay::KnobPosition(position, duration, w);
    if (state.KnobPosition != overlay::kNoKnob) {
        const overlay::ControlQuad& knob = overlay::kKnobQuad;
        EmitQuad(state.KnobPosition + knob.left.At(w), state.KnobPosition + knob.right.At(w), top,
                 h,
                 overlay::CellTexCoords(knob, playing,
                                        overlay::HoverOffsetOf(state.HoverOffsets, knob.hover)));
    }
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    char text[overlay::kTimeTextSize];
    overlay::FormatPlayTime(text, position, duration);
    glListBase(kPlayControlListBase);
    PrintLine(w - 90, h - 11, 0, "%s", text);
}

void EngineOps::PrintLine(int x, int y, int line, const char* format, ...) {
    OverlayState& state = parts_->overlay;
    char text[kMaxTextLine];
    va_list args;
    va_start(args, format);
    overlay::FormatTextLineV(text, format, args);
    va_end(args);
    glRasterPos2i(x + 4, y + line * state.StatisticsFontHeight);
    // Our own lists are drawn from their glyph texture, which looks the same and is much
    // faster.
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    const platform::FontGlyphs* glyphs = base == kStatisticsListBase    ? &state.statisticsGlyphs
                                         : base == kPlayControlListBase ? &state.playControlGlyphs
                                                                        : nullptr;
    if (glyphs != nullptr && !glyphs->empty())
        glyphs->DrawCached(text, std::strlen(text));
    else
        glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
}

void StereoEngine::MouseMove(int x, int y, bool leftButtonDown) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->MotionStarts();
    OverlayState& state = parts_->overlay;
    ViewSettings& view = parts_->view;
    const overlay::EyeArea area =
        overlay::MapToEyeArea(view.StereoType, view.ViewportWidth, view.ViewportHeight, x, y);
    const overlay::PointerEffect effect = overlay::PointAt(area.x, area.y, area.width, area.height,
                                                           state.KnobPosition, leftButtonDown);
    for (int i = 0; i < 3; ++i) state.HoverOffsets[i] = effect.hover[i];
    if (effect.seeks) {
        const double duration = GetSourceDuration(0);
        if (duration > 0.0) SetPosition(duration * effect.seekFraction);
    }
    state.PointerOverControl = effect.overControl;
}

void StereoEngine::MouseUp(int x, int y) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    ViewSettings& view = parts_->view;
    const overlay::EyeArea area =
        overlay::MapToEyeArea(view.StereoType, view.ViewportWidth, view.ViewportHeight, x, y);
    switch (overlay::ReleaseAt(area.x, area.y, area.width, area.height)) {
        case overlay::Button::PlayPause:
            if (IsPlaying(0))
                Pause();
            else
                Play();
            break;
        case overlay::Button::Stop:
            Stop();
            break;
        case overlay::Button::None:
            break;
    }
}
