#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/AnaglyphMatrices.h"
#include "engine/CompositorGeometry.h"
#include "engine/DrawBuffers.h"
#include "engine/EngineContract.h"
#include "engine/EngineOps.h"
#include "engine/EngineParts.h"
#include "engine/EyeProgramGL.h"
#include "engine/EyeTextureRects.h"
#include "engine/FrameFingerprint.h"
#include "engine/MethodPlanGL.h"
#include "engine/MixedEyes.h"
#include "engine/OnePassGL.h"
#include "engine/OnePassPlan.h"
#include "engine/OverlayLayout.h"
#include "engine/OverlayTiming.h"
#include "engine/PresentationMethods.h"
#include "engine/ScopedGLState.h"
#include "engine/SettingsTable.h"
#include "engine/StereoEngine.h"
#include "engine/TickNeed.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

// The part of an eye's quad in a range of x, with the part of its texture rect it shows.
struct QuadPart {
    QuadBounds quad;
    TextureRect rect;
    bool empty;
};

namespace {

constexpr float kFadePerSecond = 0.25f;

// A value that is no number is unequal even to itself, so a fingerprint holding one would
// never match the last and a still picture would be composed on every tick. For the
// comparison every such value is taken as negative infinity, which no setting means either.
SettingValue Comparable(SettingValue value) {
    const auto number = [](auto x) {
        return std::isnan(x) ? -std::numeric_limits<decltype(x)>::infinity() : x;
    };
    if (auto* f = std::get_if<float>(&value)) *f = number(*f);
    if (auto* d = std::get_if<double>(&value)) *d = number(*d);
    if (auto* c = std::get_if<Color>(&value)) *c = {number(c->r), number(c->g), number(c->b)};
    return value;
}

PictureExtent ExtentOf(const SourceSlot& slot) {
    return {slot.sourceWidth, slot.sourceHeight, slot.usedWidth,
            slot.usedHeight,  slot.textureWidth, slot.textureHeight};
}

// Marks the stipple's pixels in the stencil buffer over the whole window.
void DrawStipple(const std::uint8_t* stipple) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDrawBuffer(GL_NONE);
    glEnable(GL_STENCIL_TEST);
    {
        // The stipple is read through the pixel-unpack state, which texture uploads change.
        ScopedGLState unpack;
        unpack.PushInitialUnpack();
        glPolygonStipple(stipple);
    }
    glEnable(GL_POLYGON_STIPPLE);

    ScopedGLState window;
    window.PushIdentity(GL_PROJECTION);
    glOrtho(0.0, 1.0, 1.0, 0.0, 0.0, 1.0);
    window.PushIdentity(GL_MODELVIEW);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, 0.0f);
    glEnd();
}

constexpr float kNoClip = std::numeric_limits<float>::infinity();

TextureRect Scaled(const TextureRect& r, float s, float t) {
    return {r.s0 * s, r.t0 * t, r.s1 * s, r.t1 * t};
}

// An edge the range leaves alone keeps its own numbers, so that an unclipped quad is drawn as
// it is.
QuadPart ClipQuad(const QuadBounds& q, const TextureRect& r, float x0, float x1) {
    const float a = std::max(q.x0, x0), b = std::min(q.x1, x1);
    auto at = [&q, &r](float x) {
        if (x == q.x0) return r.s0;
        if (x == q.x1) return r.s1;
        return r.s0 + (r.s1 - r.s0) * ((x - q.x0) / (q.x1 - q.x0));
    };
    return {{a, q.y0, b, q.y1}, {at(a), r.t0, at(b), r.t1}, !(a < b)};
}

// Where an eye's picture comes from: separated pictures swap by exchanging the textures, each
// keeping its own slot's extents; combined pictures come from slot 0 alone.
struct EyeSource {
    const TextureRect* rect;  // nullptr for a layout without defined drawing
    unsigned slot;
};

// A slot whose picture failed to open while the other holds one: the pair is shown flat, the
// other's picture in both eyes, rather than with one eye dark.
bool StandsIn(const Playback& playback, unsigned slot) {
    const SourceSlot &broken = playback.slots[slot], &other = playback.slots[slot ^ 1u];
    return broken.failure != SourceFailure::None && !broken.texture.Exists() &&
           other.texture.Exists();
}

EyeSource SourceOfEye(const ViewSettings& view, const Playback& playback, unsigned eye) {
    unsigned slot = 0;
    if (view.Format == EnumFormat::Separated) {
        slot = eye ^ (view.Swap ? 1u : 0u);
        if (StandsIn(playback, slot)) slot ^= 1u;
    }
    return {FindEyeTextureRect(view.Format, eye, view.Swap), slot};
}

// Counter-clockwise on screen, which back-face culling requires.
void DrawQuad(const QuadBounds& q, const TextureRect& r, float s, float t) {
    glBegin(GL_QUADS);
    glTexCoord2f(r.s0 * s, r.t0 * t);
    glVertex2f(q.x0, q.y0);
    glTexCoord2f(r.s1 * s, r.t0 * t);
    glVertex2f(q.x1, q.y0);
    glTexCoord2f(r.s1 * s, r.t1 * t);
    glVertex2f(q.x1, q.y1);
    glTexCoord2f(r.s0 * s, r.t1 * t);
    glVertex2f(q.x0, q.y1);
    glEnd();
}

// Where each pixel's centre falls on a texel's centre (a picture drawn at its own size, on
// whole pixels and texels) nearest filtering gives the same pixels as linear, and the software
// renderer reads one texel a pixel instead of four: a quarter less processor time for a movie
// shown at its own size. Anything zoomed in or panned by a fraction keeps linear; anything with
// more texels than pixels along a side is minified, and read from smaller levels.
Sampling SamplingOf(const QuadBounds& q, const TextureRect& r, float zoom, float panX, float panY,
                    unsigned textureWidth, unsigned textureHeight) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    bool minified = false;
    auto aligned = [&minified](float device0, float device1, float pixels, float origin,
                               float coord0, float coord1, unsigned texels) {
        constexpr float kSlack = 1e-3f;
        const float window0 = origin + (device0 + 1.0f) * 0.5f * pixels;
        const float span = (device1 - device0) * 0.5f * pixels;
        const float texel0 = coord0 * float(texels);
        const float texelSpan = std::abs(coord1 - coord0) * float(texels);
        minified = minified || MinifiedAlong(std::abs(span), texelSpan);
        auto whole = [](float v) { return std::abs(v - std::round(v)) <= kSlack; };
        return std::abs(span - texelSpan) <= kSlack && whole(window0) && whole(texel0);
    };
    const bool alongX = aligned((q.x0 - panX) * zoom, (q.x1 - panX) * zoom, float(viewport[2]),
                                float(viewport[0]), r.s0, r.s1, textureWidth);
    const bool alongY = aligned((q.y0 + panY) * zoom, (q.y1 + panY) * zoom, float(viewport[3]),
                                float(viewport[1]), r.t0, r.t1, textureHeight);
    if (minified) return Sampling::Minified;
    return alongX && alongY ? Sampling::TexelForTexel : Sampling::Linear;
}

// The coarser of two eyes' samplings, for one draw that reads both.
Sampling Coarser(Sampling a, Sampling b) {
    return std::max(a, b);
}

// Where the two eyes are the same part of one texture moved by whole texels, the texel
// offset from the eye drawn to the other; mixed texels then filter exactly as both eyes do.
// None for a texture over `texelLimit`.
std::optional<MixedEyesLayout> MixedLayoutOf(const SourceSlot& slot, const TextureRect& drawn,
                                             const TextureRect& other, std::size_t texelLimit) {
    if (std::size_t(slot.textureWidth) * slot.textureHeight > texelLimit) return std::nullopt;
    const float width = float(slot.textureWidth), height = float(slot.textureHeight);
    auto whole = [](float texels, int& out) {
        constexpr float kSlack = 1e-3f;
        out = static_cast<int>(std::lround(texels));
        return std::abs(texels - float(out)) <= kSlack;
    };
    int dx = 0, dy = 0, dw = 0, dh = 0;
    if (!whole((other.s0 - drawn.s0) * width, dx) || !whole((other.t0 - drawn.t0) * height, dy) ||
        !whole(((other.s1 - other.s0) - (drawn.s1 - drawn.s0)) * width, dw) ||
        !whole(((other.t1 - other.t0) - (drawn.t1 - drawn.t0)) * height, dh) || dw != 0 || dh != 0)
        return std::nullopt;
    MixedEyesLayout layout;
    layout.width = slot.textureWidth;
    layout.height = slot.textureHeight;
    layout.dx = dx;
    layout.dy = dy;
    // Filtering reads from the texel before the first the quad covers to the one after the
    // last: the half texel beyond each edge reaches one further.
    auto part = [](float from, float to, unsigned size, int& first, unsigned& count) {
        const int begin = static_cast<int>(std::floor(std::min(from, to))) - 1;
        const int end = static_cast<int>(std::ceil(std::max(from, to))) + 1;
        if (end - begin >= static_cast<int>(size)) {
            first = 0;
            count = size;
        } else {
            first = begin;
            count = static_cast<unsigned>(end - begin);
        }
    };
    part(drawn.s0 * width, drawn.s1 * width, slot.textureWidth, layout.column0, layout.columns);
    part(drawn.t0 * height, drawn.t1 * height, slot.textureHeight, layout.row0, layout.rows);
    return layout;
}

// The one-pass pattern moved as the stencil is: texel (column, row) takes the unmoved
// pattern's texel (column + phase.x, row + phase.y), both counted modulo 2.
std::array<std::uint8_t, 16> PhasedTexels(const std::array<std::uint8_t, 16>& texels,
                                          PatternPhase phase) {
    std::array<std::uint8_t, 16> moved{};
    for (unsigned row = 0; row < 2; ++row)
        for (unsigned column = 0; column < 2; ++column)
            for (unsigned channel = 0; channel < 4; ++channel)
                moved[(row * 2 + column) * 4 + channel] =
                    texels[(((row + phase.y) % 2) * 2 + (column + phase.x) % 2) * 4 + channel];
    return moved;
}

// The matrices the anaglyph draws through, with the program that applies them; null where the
// settings ask for the masks, the colours have no matrices or the context has no shaders.
struct Matrices {
    const DuboisPair* pair = nullptr;
    const DuboisProgram* program = nullptr;
};

Matrices MatricesOf(CompositorState& state, const ViewSettings& view) {
    const DuboisPair* pair = ChosenDuboisPair(view.AnaglyphMethod, view.EyeColors);
    if (pair == nullptr) return {};
    const DuboisProgram& program = DuboisProgramOf(state);
    return {pair, program.program != 0 ? &program : nullptr};
}

// Still pictures put off making their levels; a movie's frames are drawn once each, so theirs
// are made when the frame is drawn minified.
LevelsDue* StillDue(CompositorState& state, const SourceSlot& slot) {
    return slot.movie ? nullptr : &state.StillLevels;
}

}  // namespace

// One frame: the movies' new pictures into their textures, the movies' events and the clock,
// then (unless the picture would come out as the last one) the eyes composed in the chosen
// method with the overlay over every eye, and the fade moved on. The clock runs before the
// composing so that the fingerprint holds the play control's fade and the frame rate as they
// are drawn; neither is read by the eyes.
bool StereoEngine::DrawFrame() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    DUOVUE_EXPECT_GL_CONTEXT(parts_->GLInitialised);
    EngineOps ops(*this);
    if (!parts_->GLInitialised) {
        // No upload will come: no streaming thread may wait for one.
        for (SourceSlot& slot : parts_->playback.slots) slot.frames.ReleaseWait();
        return false;
    }
    // With no movie open no frame can come. A tick never waits without a movie that plays:
    // a front end that ticks without pause paces itself, or better, stops ticking when
    // NextTickIn says nothing moves.
    const bool moviesOpen = parts_->playback.slots[0].movie || parts_->playback.slots[1].movie;
    if (moviesOpen && ops.UploadFrames()) ++parts_->generation;
    ops.PollMovies();
    ops.AdvanceClock();
    const FrameFingerprint now = ops.TakeFingerprint();
    // A fade draws each step over the one before, so no step may be left out.
    const bool fading = parts_->Transition && parts_->compositor.TransitionLevel > 0.0f;
    // A still drawn without its smaller levels is drawn again with them, once nothing else
    // changes: a picture still taking its size or place is not held up by them.
    const bool owed = std::exchange(parts_->compositor.StillLevels.owed, false);
    const bool settled = parts_->shownValid && !fading && !parts_->compositor.PatternDirty;
    const bool steady = settled && !owed;
    parts_->compositor.StillLevels.makeNow = owed && settled && now == parts_->shown;
    const bool same = steady && now == parts_->shown;
    const bool compose = !parts_->composeOnlyChanges || !same;
    // A frame composed only to show the panel's new frame rate is left out of the rate:
    // counted, it would change the rate again, and a still picture would never rest.
    FrameFingerprint rateAsShown = now;
    rateAsShown.framesPerSecond = parts_->shown.framesPerSecond;
    const bool rateOnly = parts_->composeOnlyChanges && steady && rateAsShown == parts_->shown;
    if (compose) {
        ops.ComposeFrame();
        if (!rateOnly) ops.CountComposedFrame();
        parts_->shown = now;
        parts_->shownValid = true;
    }
    ops.RunDownFade();
    parts_->lastFrameComposed = compose;
    // What was composed is what is shown: only what moves of itself keeps the picture busy.
    parts_->rested = ticks::NextTickIn(ops.GatherTickInputs(false)) == ticks::kNone;
    return compose;
}

ticks::TickInputs EngineOps::GatherTickInputs(bool compareFingerprint) {
    Playback& playback = parts_->playback;
    const OverlayState& overlay = parts_->overlay;
    ticks::TickInputs in;
    in.moviePlaying = playback.IsPlaying(0) || playback.IsPlaying(1);
    if (in.moviePlaying) return in;  // nothing else can make the answer sooner than a tick
    in.framePending =
        playback.slots[0].frames.FrameReady() || playback.slots[1].frames.FrameReady();
    in.fading = parts_->Transition && parts_->compositor.TransitionLevel > 0.0f;
    in.pictureChanged = parts_->compositor.StillLevels.owed;
    const bool control = overlay.PlayControl == EnumPlayControl::Auto &&
                         (playback.HasMovie(0) || playback.HasMovie(1));
    const float target = overlay.PointerOverControl ? 1.0f : 0.0f;
    in.controlFading = control && overlay.PlayControlAlpha != target;
    const std::uint32_t now = platform::MilliSeconds();
    if (parts_->frameAwaited && (playback.HasMovie(0) || playback.HasMovie(1))) {
        const std::uint32_t waited = now - parts_->frameAwaitedSince;
        if (waited < ticks::kAwaitFrameMs) in.awaitingFrameMs = ticks::kAwaitFrameMs - waited;
    }
    // The window closes on the first tick after its interval: with frames counted in it, or
    // a rate shown that an empty window would bring down to nothing, the panel changes then.
    if (overlay.Statistics &&
        (overlay.FrameCount > 0 || overlay::ShownFrameRate(overlay.FramesPerSecond) != 0)) {
        const std::int64_t length = static_cast<std::uint32_t>(now - overlay.FrameRateWindowStart);
        const std::int64_t due = static_cast<std::int64_t>(overlay.FrameRateInterval * 1000.0f) + 1;
        in.rateWindowMs = std::max<std::int64_t>(0, due - length);
    }
    if (compareFingerprint)
        in.pictureChanged = in.pictureChanged || !parts_->shownValid ||
                            parts_->compositor.PatternDirty ||
                            !(TakeFingerprint() == parts_->shown);
    return in;
}

int StereoEngine::NextTickIn() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    if (!parts_->GLInitialised) return ticks::kNone;
    // A front end that composes every tick keeps no picture to compare with: every tick may
    // be a change, so it never rests.
    if (!parts_->composeOnlyChanges) return ticks::kNow;
    EngineOps ops(*this);
    // A stopped or paused movie's pipeline may still post news (an error after its end): it is
    // taken here, where a resting front end's watch asks, and told on the tick it brings.
    Playback& playback = parts_->playback;
    if ((playback.HasMovie(0) || playback.HasMovie(1)) && !playback.IsPlaying(0) &&
        !playback.IsPlaying(1))
        ops.PollMovies();
    ticks::TickInputs in = ops.GatherTickInputs(true);
    in.pictureChanged |= parts_->events.Size() > 0;
    return ticks::NextTickIn(in);
}

void StereoEngine::SetFrameWait(unsigned milliseconds) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->frameWaitMs = milliseconds;
}

void StereoEngine::SetFrameArrival(void (*notice)(void* context), void* context) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    for (SourceSlot& slot : parts_->playback.slots) slot.frames.SetArrivalNotice(notice, context);
}

void EngineOps::ComposeFrame() {
    const MethodPlan* plan = FindMethodPlan(parts_->view.StereoType);
    const bool additive = plan != nullptr && plan->additive;
    const bool fading = parts_->Transition && parts_->compositor.TransitionLevel > 0.0f;
    if (ComposeOnCpuPath(fading)) return;
    UploadOwedFrames();
    // The eyes and the overlay draw with the method's blending and stencil test.
    ScopedGLState frame;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    frame.Switch(GL_BLEND, additive || fading);
    if (additive) frame.BlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    frame.Switch(GL_STENCIL_TEST, plan != nullptr && plan->Stencilled());

    ComposeEyes(plan, fading);
    DrawOverlay();
}

void StereoEngine::SetComposeOnlyChanges(bool on) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->composeOnlyChanges = on;
}

void StereoEngine::Invalidate() {
    DUOVUE_EXPECT_ENGINE_THREAD();
    ++parts_->generation;
}

FrameFingerprint EngineOps::TakeFingerprint() {
    const ViewSettings& view = parts_->view;
    const OverlayState& overlay = parts_->overlay;
    Playback& playback = parts_->playback;
    FrameFingerprint f;
    f.generation = parts_->generation;
    f.viewportWidth = view.ViewportWidth;
    f.viewportHeight = view.ViewportHeight;
    for (const SettingRow& row : SettingRows())
        f.settings[static_cast<int>(row.id)] = Comparable(row.get(engine));
    if (parts_->Transition) f.transitionLevel = parts_->compositor.TransitionLevel;

    const bool control = overlay.PlayControl != EnumPlayControl::Hide &&
                         (playback.HasMovie(0) || playback.HasMovie(1));
    if (overlay.Statistics) f.framesPerSecond = overlay::ShownFrameRate(overlay.FramesPerSecond);
    if (control) {
        f.controlAlpha = overlay::DrawnControlAlpha(overlay.PlayControl, overlay.PlayControlAlpha);
        for (int i = 0; i < 3; ++i) f.hoverOffsets[i] = overlay.HoverOffsets[i];
    }
    // A control faded out to nothing shows neither the position nor the play state.
    if (control && f.controlAlpha > 0.0f) {
        const double position = playback.GetPosition(), duration = engine.GetSourceDuration(0);
        int width = 0;
        for (unsigned eye = 0; eye < 2; ++eye)
            width = std::max(width, overlay::PlaceEye(view.StereoType, eye, view.ViewportWidth,
                                                      view.ViewportHeight)
                                        .controlWidth);
        f.knob = overlay::KnobPosition(position, duration, width);
        f.playSeconds = static_cast<int>(position);
        f.durationSeconds = static_cast<int>(duration);
        f.playing = playback.IsPlaying(0);
    }
    if (overlay.Statistics) {
        // Asked of the movies directly, as the panel does: a release here would withdraw a
        // frame that arrived after the upload step. A playing movie's pictures bring its
        // position along, as it is when each is shown; between them the position would compose
        // every tick to move a line the eye cannot follow. Sound alone has no pictures.
        for (unsigned i = 0; i < 2; ++i) {
            const std::unique_ptr<MoviePlayback>& movie = playback.slots[i].movie;
            double position = 0.0;
            if (movie && playback.IsPlaying(i) && movie->GetVideoWidth() > 0) continue;
            if (movie && SUCCEEDED(movie->GetPosition(&position))) f.positions[i] = position;
        }
        f.playing = playback.IsPlaying(0);
    }
    return f;
}

void EngineOps::ComposeEyes(const MethodPlan* plan, bool fading) {
    ViewSettings& view = parts_->view;
    Playback& playback = parts_->playback;
    // A slot that stands in for a broken one shapes both eyes.
    const bool flat = view.Format == EnumFormat::Separated;
    const SourceSlot& first = flat && StandsIn(playback, 0) ? playback.slots[1] : playback.slots[0];
    const SourceSlot& second =
        flat && StandsIn(playback, 1) ? playback.slots[0] : playback.slots[1];
    const FrameGeometry geometry =
        ComputeFrameGeometry({view, parts_->KeepAspectRatio, {ExtentOf(first), ExtentOf(second)}});

    if (parts_->compositor.PatternDirty) BuildStencilPattern();

    const bool additive = plan != nullptr && plan->additive;
    const float alpha = parts_->Transition ? 1.0f - parts_->compositor.TransitionLevel : 1.0f;

    glViewport(0, 0, view.ViewportWidth, view.ViewportHeight);

    // While a fade runs the new picture is drawn over what the back buffer still holds.
    glClearColor(view.BaseColor.r, view.BaseColor.g, view.BaseColor.b, 0.0f);
    if (plan != nullptr && plan->quadBuffer) {
        glDrawBuffer(GL_BACK_LEFT);
        if (!fading) glClear(GL_COLOR_BUFFER_BIT);
        glDrawBuffer(RightBackBuffer());
    } else {
        glDrawBuffer(GL_BACK);
    }
    if (!fading) glClear(GL_COLOR_BUFFER_BIT);

    ScopedGLState eyes;
    eyes.PushIdentity(GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (additive) {
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.0f, alpha);
    } else {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        // An opaque white colour changes no texel: replacing gives the same pixels without a
        // colour to interpolate and multiply at every pixel.
        if (alpha >= 1.0f) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }

    CompositorState& state = parts_->compositor;
    if (additive && view.AnaglyphMethod == static_cast<std::int32_t>(AnaglyphMethod::Dubois)) {
        const bool none = FindDuboisPair(view.EyeColors) == nullptr;
        if (none && !state.ToldNoMatrices)
            platform::Trace(
                "anaglyph: the eye colours have no least-squares matrices; the "
                "colour masks stay");
        state.ToldNoMatrices = none;
    }
    parts_->compositor.EyeQuads = 0;
    parts_->compositor.EyesByMatrices = false;
    parts_->compositor.EyesByProgram = false;
    parts_->compositor.EyesMixed = false;
    parts_->compositor.EyesInOnePass = false;
    if (plan != nullptr && ComposeEyesInOnePass(*plan, geometry, alpha, fading)) {
        parts_->compositor.EyesInOnePass = true;
        if (additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
    } else if (plan != nullptr) {
        // The overlay of an additive method is added as the eyes were.
        if (DrawEyesPassByPass(*plan, geometry, alpha, -kNoClip, kNoClip) && additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
    }
    // The overlay is drawn with every channel and with texturing, whatever the eyes left.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The method's own passes, each eye's quad clipped to the range from clipX0 to clipX1. Returns
// whether any eye was drawn (or would have been, had the range left any of it).
bool EngineOps::DrawEyesPassByPass(const MethodPlan& plan, const FrameGeometry& geometry,
                                   float alpha, float clipX0, float clipX1) {
    const ViewSettings& view = parts_->view;
    const Playback& playback = parts_->playback;
    const bool additive = plan.additive;
    bool anyEyeDrawn = false;
    for (unsigned eye = 0; eye < 2; ++eye) {
        const EyePlan& eyePlan = plan.eyes[eye];
        const auto [rect, slot] = SourceOfEye(view, parts_->playback, eye);
        if (!eyePlan.drawn || rect == nullptr) continue;
        const TextureId& texture = playback.slots[slot].texture;
        if (!texture.Exists()) continue;
        // Whether the eye came first counts even where the range leaves none of it: the
        // other eye is added where the first one's quad lies.
        const bool first = !anyEyeDrawn;
        anyEyeDrawn = true;
        const QuadPart part = ClipQuad(
            geometry.quad[eye], Scaled(*rect, geometry.s[slot], geometry.t[slot]), clipX0, clipX1);
        if (part.empty) continue;
        glBindTexture(GL_TEXTURE_2D, texture.get());

        ApplyRegion(eyePlan.region, view.ViewportWidth, view.ViewportHeight);
        ApplyBuffer(eyePlan.buffer);
        SourceSlot& source = parts_->playback.slots[slot];
        ChooseSampling(SamplingOf(part.quad, part.rect, parts_->Zoom, parts_->PanX, parts_->PanY,
                                  source.textureWidth, source.textureHeight),
                       parts_->textures.levels, source.levels, source.texelsGeneration,
                       StillDue(parts_->compositor, source));

        glLoadIdentity();
        glScalef(parts_->Zoom, parts_->Zoom, parts_->Zoom);
        glTranslatef(-parts_->PanX, parts_->PanY, 0.0f);

        if (additive) {
            // The first eye's tinted picture goes over its area as it is, the other eye's
            // is added to it: what blacking the area out and adding both gives, colour for
            // colour, in one full-window pass fewer.
            if (first) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
            }
            glEnable(GL_TEXTURE_2D);
            const Matrices matrices = MatricesOf(parts_->compositor, view);
            std::optional<DuboisProgramPass> program;
            if (matrices.program != nullptr) {
                program.emplace(*matrices.program, *matrices.pair, eye);
                glColor4f(1.0f, 1.0f, 1.0f, alpha);
                parts_->compositor.EyesByMatrices = true;
            } else {
                const Color& tint = view.EyeColors[eye];
                glColor4f(tint.r, tint.g, tint.b, alpha);
            }
            DrawQuad(part.quad, part.rect, 1.0f, 1.0f);
            ++parts_->compositor.EyeQuads;
        } else {
            for (unsigned pass = 0; pass < eyePlan.passCount; ++pass) {
                ApplyStencil(eyePlan.passes[pass].stencil);
                ApplyChannels(eyePlan.passes[pass].channels);
                DrawQuad(part.quad, part.rect, 1.0f, 1.0f);
                ++parts_->compositor.EyeQuads;
            }
        }
    }
    return anyEyeDrawn;
}

// Both eyes in one quad where the context can read two textures at once and the result is
// the method's own, pixel for pixel. Where an offset moves the eyes apart, the quad covers what
// both eyes cover and the bands that only one eye covers get the method's own passes. Pictures
// of other proportions, and a fade (each eye's pass blends by its own alpha), keep to the
// passes.
bool EngineOps::ComposeEyesInOnePass(const MethodPlan& plan, const FrameGeometry& geometry,
                                     float alpha, bool fading) {
    CompositorState& state = parts_->compositor;
    const ViewSettings& view = parts_->view;
    const QuadBounds &left = geometry.quad[0], &right = geometry.quad[1];
    if (!state.OnePassAllowed || fading || left.y0 != right.y0 || left.y1 != right.y1) return false;
    const float both0 = std::max(left.x0, right.x0), both1 = std::min(left.x1, right.x1);
    if (!(both0 < both1)) return false;
    const OnePassPlan onePass = PlanOnePass(plan);
    const Matrices matrices =
        onePass.kind == OnePassKind::Tinted ? MatricesOf(state, view) : Matrices{};
    const bool tinted =
        onePass.kind == OnePassKind::Tinted &&
        (matrices.program != nullptr ||
         (state.OnePass.tinted && TintsShareNoChannel(view.EyeColors[0], view.EyeColors[1])));
    const bool patterned =
        onePass.kind == OnePassKind::Patterned && state.OnePass.patterned && state.Pattern.Exists();
    if (!tinted && !patterned) return false;

    OnePassEye eyes[2];
    QuadPart parts[2];
    for (unsigned eye = 0; eye < 2; ++eye) {
        const auto [rect, slot] = SourceOfEye(view, parts_->playback, eye);
        const TextureId& texture = parts_->playback.slots[slot].texture;
        if (rect == nullptr || !texture.Exists()) return false;
        parts[eye] = ClipQuad(geometry.quad[eye], Scaled(*rect, geometry.s[slot], geometry.t[slot]),
                              both0, both1);
        eyes[eye] = {texture.get(), parts[eye].rect};
    }

    DrawEyesPassByPass(plan, geometry, alpha, -kNoClip, both0);
    DrawEyesPassByPass(plan, geometry, alpha, both1, kNoClip);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    ++state.EyeQuads;
    if (patterned && DrawEyesByProgram(onePass, parts)) return true;
    // The side bands above may have left either texture's filtering for their own part.
    Sampling sampling = Sampling::TexelForTexel;
    for (unsigned eye = 0; eye < 2; ++eye) {
        const SourceSlot& slot =
            parts_->playback.slots[SourceOfEye(view, parts_->playback, eye).slot];
        sampling = Coarser(sampling,
                           SamplingOf(parts[eye].quad, parts[eye].rect, parts_->Zoom, parts_->PanX,
                                      parts_->PanY, slot.textureWidth, slot.textureHeight));
    }
    for (unsigned eye = 0; eye < 2; ++eye) {
        SourceSlot& slot = parts_->playback.slots[SourceOfEye(view, parts_->playback, eye).slot];
        glBindTexture(GL_TEXTURE_2D, eyes[eye].texture);
        ChooseSampling(sampling, parts_->textures.levels, slot.levels, slot.texelsGeneration,
                       StillDue(parts_->compositor, slot));
    }
    // The pattern is placed before the zoom and the pan move the quad.
    glLoadIdentity();
    auto draw = [this, &parts](const OnePassUnits& units) {
        glScalef(parts_->Zoom, parts_->Zoom, parts_->Zoom);
        glTranslatef(-parts_->PanX, parts_->PanY, 0.0f);
        units.DrawQuad(parts[0].quad);
    };
    if (tinted && DrawEyesMixed(parts)) {
        return true;
    } else if (tinted && matrices.program != nullptr) {
        const OnePassUnits units(eyes, view.EyeColors);
        const DuboisProgramPass program(*matrices.program, *matrices.pair);
        draw(units);
        state.EyesByMatrices = true;
    } else if (tinted) {
        draw(OnePassUnits(eyes, view.EyeColors));
    } else {
        draw(OnePassUnits(eyes, state.Pattern.get(), view.ViewportWidth, view.ViewportHeight));
    }
    return true;
}

const DuboisProgram& DuboisProgramOf(CompositorState& state) {
    if (!state.DuboisProgramAsked) {
        state.DuboisProgramAsked = true;
        if (state.OnePass.program) state.Matrices = MakeDuboisProgram();
    }
    return state.Matrices;
}

const EyeProgram& EyeProgramOf(CompositorState& state) {
    if (!state.EyeProgramAsked) {
        state.EyeProgramAsked = true;
        if (state.OnePass.program) state.Interleaver = MakeEyeProgram();
    }
    return state.Interleaver;
}

// Rows, columns or squares of two eyes in one texture, the halves of a combined picture, read once
// a pixel: the program moves each odd pixel's coordinates from the one eye's half to the other's.
bool EngineOps::DrawEyesByProgram(const OnePassPlan& onePass, const QuadPart (&parts)[2]) {
    CompositorState& state = parts_->compositor;
    const ViewSettings& view = parts_->view;
    if (!state.ProgramAllowed || onePass.mixesWithinPixel) return false;
    const unsigned evenEye = onePass.evenEye, oddEye = evenEye ^ 1u;
    const TextureRect &even = parts[evenEye].rect, &odd = parts[oddEye].rect;
    // Halves of the same size, whatever rounding the clipping to a common range left.
    auto same = [](float a, float b) {
        return std::abs(a - b) <= 1e-6f * std::max(1.0f, std::abs(a));
    };
    if (SourceOfEye(view, parts_->playback, evenEye).slot !=
            SourceOfEye(view, parts_->playback, oddEye).slot ||
        !same(even.s1 - even.s0, odd.s1 - odd.s0) || !same(even.t1 - even.t0, odd.t1 - odd.t0))
        return false;
    const EyeProgram& eyeProgram = EyeProgramOf(state);
    if (eyeProgram.program == 0) return false;

    SourceSlot& slot = parts_->playback.slots[SourceOfEye(view, parts_->playback, evenEye).slot];
    const Sampling sampling =
        Coarser(SamplingOf(parts[evenEye].quad, even, parts_->Zoom, parts_->PanX, parts_->PanY,
                           slot.textureWidth, slot.textureHeight),
                SamplingOf(parts[oddEye].quad, odd, parts_->Zoom, parts_->PanX, parts_->PanY,
                           slot.textureWidth, slot.textureHeight));
    // The program moves every other pixel's coordinates to the other eye, so the differences
    // between neighbouring pixels that choose the level span half the texture: minified, it
    // would read a level far too coarse. The combiners read each eye's own coordinates.
    if (sampling == Sampling::Minified && parts_->textures.levels) return false;
    glBindTexture(GL_TEXTURE_2D, slot.texture.get());
    ChooseSampling(sampling, parts_->textures.levels, slot.levels, slot.texelsGeneration,
                   StillDue(parts_->compositor, slot));
    glLoadIdentity();
    glScalef(parts_->Zoom, parts_->Zoom, parts_->Zoom);
    glTranslatef(-parts_->PanX, parts_->PanY, 0.0f);
    const EyeProgramPass program(eyeProgram, even, odd, FindMethodPlan(view.StereoType)->pattern,
                                 PhaseOnScreen(view));
    DrawQuad(parts[evenEye].quad, even, 1.0f, 1.0f);
    state.EyesByProgram = true;
    return true;
}

void ReleaseMixedEyes(CompositorState& state) {
    state.Mixed.Delete();
    std::vector<std::uint32_t>().swap(state.MixedTexels);
}

// Whether a frame of slot 0 will be drawn mixed, as far as the settings tell before it is
// composed: the anaglyph of a combined picture, the eyes where the other one's are.
bool MixedEyesWanted(const CompositorState& state, const ViewSettings& view) {
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    return state.MixAllowed && state.OnePassAllowed && state.OnePass.tinted && plan != nullptr &&
           view.Format != EnumFormat::Separated && view.Offset == 0.0f &&
           PlanOnePass(*plan).kind == OnePassKind::Tinted &&
           (MixableTints(view.EyeColors) ||
            ChosenDuboisPair(view.AnaglyphMethod, view.EyeColors) != nullptr);
}

void EngineOps::LoadMixedEyes(const MixedSource& drawn, const MixedSource& other,
                              const MixedEyesLayout& layout, const unsigned (&slots)[2]) {
    CompositorState& state = parts_->compositor;
    const ViewSettings& view = parts_->view;
    const DuboisPair* pair = ChosenDuboisPair(view.AnaglyphMethod, view.EyeColors);
    MixEyes(drawn, other, layout, view.EyeColors, pair, state.MixedTexels);
    const bool sameSize = state.Mixed.Exists() && state.MixedLayout.width == layout.width &&
                          state.MixedLayout.height == layout.height;
    if (!state.Mixed.Exists()) state.Mixed.Generate();
    glBindTexture(GL_TEXTURE_2D, state.Mixed.get());
    if (!sameSize)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layout.width, layout.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(layout.columns));
    const MixedPieces pieces(layout);
    for (const MixedPiece& piece : pieces) {
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, static_cast<GLint>(piece.fromColumn));
        glPixelStorei(GL_UNPACK_SKIP_ROWS, static_cast<GLint>(piece.fromRow));
        glTexSubImage2D(GL_TEXTURE_2D, 0, piece.x, piece.y, piece.width, piece.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, state.MixedTexels.data());
    }
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ++state.MixedChanges;
    state.MixedLayout = layout;
    state.MixedTints[0] = view.EyeColors[0];
    state.MixedTints[1] = view.EyeColors[1];
    state.MixedPair = pair;
    for (unsigned eye = 0; eye < 2; ++eye) {
        state.MixedSlots[eye] = slots[eye];
        state.MixedGenerations[eye] = parts_->playback.slots[slots[eye]].texelsGeneration;
    }
}

// A movie frame of slot 0 just uploaded: mixed from its own pixels while they are at hand.
// They cover `width` x `height` texels from the corner (the frame's size, or with the fill the
// texture's); the fill colour stands for the rest.
void EngineOps::MixFrameEyes(const unsigned char* pixels, unsigned width, unsigned height) {
    const ViewSettings& view = parts_->view;
    if (!MixedEyesWanted(parts_->compositor, view)) return;
    const SourceSlot& slot = parts_->playback.slots[0];
    const TextureRect* drawn = FindEyeTextureRect(view.Format, 0, view.Swap);
    const TextureRect* other = FindEyeTextureRect(view.Format, 1, view.Swap);
    if (drawn == nullptr || other == nullptr || slot.textureWidth == 0 || slot.textureHeight == 0)
        return;
    const float s = float(slot.usedWidth) / float(slot.textureWidth),
                t = float(slot.usedHeight) / float(slot.textureHeight);
    const auto layout = MixedLayoutOf(slot, Scaled(*drawn, s, t), Scaled(*other, s, t),
                                      parts_->compositor.MixedTexelLimit);
    if (!layout) return;
    const MixedSource frame = {reinterpret_cast<const std::uint32_t*>(pixels),
                               width != 0 ? width : slot.usedWidth,
                               height != 0 ? height : slot.usedHeight, slot.fillColour};
    LoadMixedEyes(frame, frame, *layout, {0, 0});
}

// The anaglyph from the texels mixed at the pictures' own resolution, one texel read a pixel
// (MixedEyes.h): the halves of one picture, or two still pictures in textures of one size.
// Mixed again from the textures themselves when the frame's texels, layout or colours are not
// what it holds (a still picture, a paused movie whose method changed). Two movies are left to
// the combiners: their frames come apart, and each would cost the other's read back.
bool EngineOps::DrawEyesMixed(const QuadPart (&parts)[2]) {
    CompositorState& state = parts_->compositor;
    const ViewSettings& view = parts_->view;
    const DuboisPair* pair = ChosenDuboisPair(view.AnaglyphMethod, view.EyeColors);
    if (!state.MixAllowed || (pair == nullptr && !MixableTints(view.EyeColors))) return false;
    const unsigned slots[2] = {SourceOfEye(view, parts_->playback, 0).slot,
                               SourceOfEye(view, parts_->playback, 1).slot};
    const SourceSlot &slot = parts_->playback.slots[slots[0]],
                     &otherSlot = parts_->playback.slots[slots[1]];
    if (slots[0] != slots[1] &&
        (slot.movie || otherSlot.movie || slot.textureWidth != otherSlot.textureWidth ||
         slot.textureHeight != otherSlot.textureHeight))
        return false;
    const QuadBounds &q0 = parts[0].quad, &q1 = parts[1].quad;
    if (q0.x0 != q1.x0 || q0.x1 != q1.x1 || q0.y0 != q1.y0 || q0.y1 != q1.y1) return false;
    const auto layout = MixedLayoutOf(slot, parts[0].rect, parts[1].rect, state.MixedTexelLimit);
    if (!layout) return false;
    bool fresh = state.Mixed.Exists() && state.MixedLayout == *layout &&
                 state.MixedTints[0] == view.EyeColors[0] &&
                 state.MixedTints[1] == view.EyeColors[1] && state.MixedPair == pair;
    for (unsigned eye = 0; eye < 2; ++eye)
        fresh = fresh && state.MixedSlots[eye] == slots[eye] &&
                state.MixedGenerations[eye] == parts_->playback.slots[slots[eye]].texelsGeneration;
    if (!fresh) {
        // The whole textures, fill included, as the repeating textures read them.
        MixedSource sources[2];
        for (unsigned eye = 0; eye < 2; ++eye) {
            if (eye == 1 && slots[1] == slots[0]) {
                sources[1] = sources[0];
                break;
            }
            std::vector<std::uint32_t>& texels = state.ReadTexels[eye];
            texels.resize(std::size_t(layout->width) * layout->height);
            glBindTexture(GL_TEXTURE_2D, parts_->playback.slots[slots[eye]].texture.get());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            ++state.MixedReadBacks;
            sources[eye] = {texels.data(), layout->width, layout->height, 0};
        }
        LoadMixedEyes(sources[0], sources[1], *layout, slots);
        // Twice the mixed texels at 4K, and wanted again only when the pictures or the
        // settings change.
        for (std::vector<std::uint32_t>& texels : state.ReadTexels)
            std::vector<std::uint32_t>().swap(texels);
    }

    glBindTexture(GL_TEXTURE_2D, state.Mixed.get());
    glEnable(GL_TEXTURE_2D);
    ChooseSampling(SamplingOf(q0, parts[0].rect, parts_->Zoom, parts_->PanX, parts_->PanY,
                              slot.textureWidth, slot.textureHeight),
                   parts_->textures.levels, state.MixedLevels, state.MixedChanges,
                   StillDue(parts_->compositor, slot));
    glLoadIdentity();
    glScalef(parts_->Zoom, parts_->Zoom, parts_->Zoom);
    glTranslatef(-parts_->PanX, parts_->PanY, 0.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    DrawQuad(q0, parts[0].rect, 1.0f, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    state.EyesMixed = true;
    state.EyesByMatrices = pair != nullptr;
    return true;
}

// Each movie handles at most one pending event a frame (a looping movie restarts at its end);
// what the front end should hear of goes to the engine's events.
void EngineOps::PollMovies() {
    for (unsigned index = 0; index < 2; ++index) {
        SourceSlot& slot = parts_->playback.slots[index];
        if (!slot.movie) continue;
        MovieEvent happened;
        slot.movie->PollEvents(happened);
        TakeMovieEvent(index, happened);
    }
}

// One reading of the clock a frame: the fades and the overlay's timing run on it.
void EngineOps::AdvanceClock() {
    CompositorState& frame = parts_->compositor;
    const std::uint32_t now = platform::MilliSeconds();
    frame.FrameElapsed =
        frame.LastFrameTime != 0 ? static_cast<float>(now - frame.LastFrameTime) * 0.001f : 0.0f;
    UpdateTiming(now);
}

void EngineOps::RunDownFade() {
    CompositorState& frame = parts_->compositor;
    if (frame.TransitionLevel > 0.0f) {
        frame.TransitionLevel -= kFadePerSecond * frame.FrameElapsed;
        if (frame.TransitionLevel < 0.0f) frame.TransitionLevel = 0.0f;
    } else {
        frame.TransitionLevel = 0.0f;
    }
}

void EngineOps::BuildStencilPattern() {
    ViewSettings& view = parts_->view;
    const MethodPlan* plan = FindMethodPlan(view.StereoType);
    const PatternPhase phase = PhaseOnScreen(view);
    const auto stipple =
        PhasedStipple(plan != nullptr ? plan->pattern : StencilPattern::None, phase);

    glViewport(0, 0, view.ViewportWidth, view.ViewportHeight);
    {
        ScopedGLState pattern;
        pattern.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_STIPPLE_BIT);
        glStencilFunc(GL_ALWAYS, 1, 1);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        if (plan != nullptr && plan->Stencilled()) DrawStipple(stipple.data());
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    // The one-pass pattern, for the eyes; the stencil stays for the overlay, which keeps each
    // eye's panel to that eye's pixels.
    CompositorState& state = parts_->compositor;
    const OnePassPlan onePass = plan != nullptr ? PlanOnePass(*plan) : OnePassPlan{};
    if (state.OnePass.patterned && onePass.kind == OnePassKind::Patterned) {
        if (!state.Pattern.Exists()) state.Pattern.Generate();
        LoadPatternTexture(state.Pattern.get(), PhasedTexels(onePass.pattern, phase));
    }
    glFlush();
    parts_->compositor.PatternDirty = false;
}
