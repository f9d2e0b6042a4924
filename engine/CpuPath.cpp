// Frames composed on the processor and presented through the front end's presenter: chosen
// at InitGL, taken frame by frame for every method but quad-buffer stereo, which stays on the
// GL. The statistics panel and the play control are drawn over such a frame on the processor
// too (CpuOverlayPath), as the GL would draw them.
#include "engine/CpuPath.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/CpuPresenter.h"
#include "engine/EngineContract.h"
#include "engine/EngineOps.h"
#include "engine/EngineParts.h"
#include "engine/ImageDecoder.h"
#include "engine/PlanesToRgba.h"
#include "platform/Trace.h"
#include "protocol/PictureThreads.h"

namespace {

// Why a frame goes the way it goes, as the trace tells it when it changes.
enum class FrameWay : int { Cpu, NoPresenter, Method, FadeFromGL, NoFrame };
constexpr const char* kFrameWayTexts[] = {
    "compositor: frames on the processor",
    "compositor: frames on the GL (the front end presents no processor frames)",
    "compositor: frames on the GL (the method needs the GL)",
    "compositor: frames on the GL (a fade goes on over a GL frame)",
    "compositor: frames on the GL (no processor frame to be had)",
};

// A slot whose picture failed while the other holds one shows the other's picture in both
// eyes, as on the GL.
bool StandsIn(const Playback& playback, unsigned slot) {
    const SourceSlot &broken = playback.slots[slot], &other = playback.slots[slot ^ 1u];
    return broken.failure != SourceFailure::None && !broken.texture.Exists() &&
           other.texture.Exists();
}

}  // namespace

void StereoEngine::SetCpuPresenter(CpuPresenter* presenter) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    parts_->cpuPath.presenter = presenter;
    parts_->cpuPath.presented = false;
    ++parts_->generation;
}

bool StereoEngine::PresentedOnCpu() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->cpuPath.presented;
}

CompositorKind StereoEngine::GetCompositorKind() const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return parts_->cpuPath.kind;
}

void EngineOps::ChooseCompositorAtInit() {
    CpuPath& path = parts_->cpuPath;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const CompositorRequest request = CompositorRequestFromEnvironment();
    // Left only stands for every method the processor composes; each frame asks again.
    path.kind = ChooseCompositor(request, renderer, 0);
    path.toldWhy = -1;
    const char* why =
        request == CompositorRequest::Auto
            ? (IsSoftwareRasterizer(renderer) ? "the renderer is a software rasterizer"
                                              : "the renderer is not a software rasterizer")
            : "DUOVUE_COMPOSITOR asks for it";
    platform::Trace("compositor: %s, as %s (%s)", path.kind == CompositorKind::Cpu ? "cpu" : "gl",
                    why, renderer != nullptr ? renderer : "no renderer");
}

void EngineOps::KeepFrameForCpu(unsigned slot, const unsigned char* pixels) {
    CpuPath& path = parts_->cpuPath;
    if (path.kind != CompositorKind::Cpu || path.presenter == nullptr) return;
    const SourceSlot& source = parts_->playback.slots[slot];
    CpuPath::Texels& texels = path.slots[slot];
    // Only over a copy of the texture as it was just before: the fill around the picture stays.
    if (!texels.valid || texels.generation + 1 != source.texelsGeneration ||
        texels.width != source.textureWidth || texels.height != source.textureHeight ||
        source.usedWidth > texels.width || source.usedHeight > texels.height) {
        texels.valid = false;
        return;
    }
    const std::size_t row = std::size_t(source.usedWidth) * 4;
    for (unsigned y = 0; y < source.usedHeight; ++y)
        std::memcpy(texels.words.data() + std::size_t(y) * texels.width, pixels + y * row, row);
    texels.generation = source.texelsGeneration;
}

namespace {

// The frame's planes into `planes`, rows tight.
void CopyPlanes(const MovieFrame& frame, CpuPath::Planes& planes) {
    std::size_t total = 0;
    for (unsigned p = 0; p < PlaneCount(frame.pixels); ++p)
        total += PlaneRowBytes(frame, p) * PlaneRows(frame, p);
    planes.bytes.resize(total);
    planes.frame = frame;
    std::uint8_t* to = planes.bytes.data();
    for (unsigned p = 0; p < PlaneCount(frame.pixels); ++p) {
        const std::size_t rowBytes = PlaneRowBytes(frame, p);
        const unsigned rows = PlaneRows(frame, p);
        planes.frame.planes[p] = to;
        planes.frame.strides[p] = rowBytes;
        if (frame.strides[p] == rowBytes) {
            std::memcpy(to, frame.planes[p], rowBytes * rows);
        } else {
            for (unsigned r = 0; r < rows; ++r)
                std::memcpy(to + rowBytes * r, frame.planes[p] + frame.strides[p] * r, rowBytes);
        }
        to += rowBytes * rows;
    }
}

}  // namespace

void EngineOps::TakePlanarFrame(unsigned slot, const MovieFrame& frame) {
    CpuPath& path = parts_->cpuPath;
    const SourceSlot& source = parts_->playback.slots[slot];
    if (frame.width > source.textureWidth || frame.height > source.textureHeight) return;
    // The texture gets the frame only if the GL comes to draw it.
    path.uploadOwed[slot] = true;
    CpuPath::Planes& planes = path.planes[slot];
    // Kept as planes where the processor is likely to draw the frame (sampled with the
    // texture's fill around them); converted whole at once where the GL asks for it.
    if (path.kind == CompositorKind::Cpu && path.presenter != nullptr &&
        CpuComposes(parts_->view.StereoType) && frame.width == source.usedWidth &&
        frame.height == source.usedHeight) {
        CopyPlanes(frame, planes);
        planes.generation = source.texelsGeneration;
        planes.valid = true;
        // The texels' copy is of no more use until the GL draws a frame: its memory goes back.
        CpuPath::Texels& texels = path.slots[slot];
        texels.valid = false;
        texels.words = {};
        return;
    }
    planes.valid = false;
    ConvertPlanarFrame(slot, frame);
}

// Converted straight into the processor's copy of the texture, over the fill around the frame
// as the texture holds it: read back once after anything but a movie frame changed the texture
// (its making, a fill), and kept from frame to frame after that.
void EngineOps::ConvertPlanarFrame(unsigned slot, const MovieFrame& frame) {
    const SourceSlot& source = parts_->playback.slots[slot];
    CpuPath::Texels& texels = parts_->cpuPath.slots[slot];
    const bool whole = frame.width == source.textureWidth && frame.height == source.textureHeight;
    if (!texels.valid || texels.width != source.textureWidth ||
        texels.height != source.textureHeight ||
        (!whole && texels.generation + 1 != source.texelsGeneration)) {
        texels.width = source.textureWidth;
        texels.height = source.textureHeight;
        texels.words.resize(std::size_t(texels.width) * texels.height);
        if (!whole) {
            glBindTexture(GL_TEXTURE_2D, source.texture.get());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.words.data());
        }
    }
    PlanesToRgba(frame, texels.words.data(), texels.width, &PictureThreads::Shared());
    texels.generation = source.texelsGeneration;
    texels.valid = true;
}

// The slot's planes where they hold its current frame.
const CpuPath::Planes* EngineOps::CpuPlanesOf(unsigned slot) {
    const CpuPath::Planes& planes = parts_->cpuPath.planes[slot];
    const SourceSlot& source = parts_->playback.slots[slot];
    if (!planes.valid || planes.generation != source.texelsGeneration ||
        planes.frame.width != source.usedWidth || planes.frame.height != source.usedHeight ||
        planes.frame.width > source.textureWidth || planes.frame.height > source.textureHeight)
        return nullptr;
    return &planes;
}

void EngineOps::UploadOwedFrames() {
    CpuPath& path = parts_->cpuPath;
    for (unsigned slot = 0; slot < 2; ++slot) {
        if (!std::exchange(path.uploadOwed[slot], false)) continue;
        const SourceSlot& source = parts_->playback.slots[slot];
        if (!source.texture.Exists()) continue;
        if (const CpuPath::Planes* planes = CpuPlanesOf(slot))
            ConvertPlanarFrame(slot, planes->frame);
        const CpuPath::Texels& texels = path.slots[slot];
        if (!texels.valid || texels.generation != source.texelsGeneration ||
            texels.width != source.textureWidth || texels.height != source.textureHeight)
            continue;
        const auto* pixels = reinterpret_cast<const unsigned char*>(texels.words.data());
        glBindTexture(GL_TEXTURE_2D, source.texture.get());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(texels.width));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, source.usedWidth, source.usedHeight, GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A still's eyes are mixed from its texture when the GL draws them.
        if (slot == 0 && source.movie) MixFrameEyes(pixels, texels.width, texels.height);
    }
}

// Made from the picture as it is uploaded, in one pass over memory nobody has written yet: a
// copy read back from the texture would first be cleared, then read, which for a large
// picture costs tens of milliseconds before its first frame. The texture holds the picture's
// rows and the fill to their right and above them.
bool EngineOps::KeepStillForCpu(unsigned slot, const DecodedImage& image) {
    CpuPath& path = parts_->cpuPath;
    const SourceSlot& source = parts_->playback.slots[slot];
    const unsigned char* pixels = image.Pixels();
    // Without a presenter no frame goes this way, and the copy would only cost its time.
    if (path.kind != CompositorKind::Cpu || path.presenter == nullptr || pixels == nullptr ||
        !source.texture.Exists() || image.usedWidth != source.usedWidth ||
        image.usedHeight != source.usedHeight || source.usedWidth > source.textureWidth ||
        source.usedHeight > source.textureHeight)
        return false;
    CpuPath::Texels& texels = path.slots[slot];
    texels.valid = false;
    std::vector<std::uint32_t>& words = texels.words;
    words.clear();
    words.shrink_to_fit();
    words.reserve(std::size_t(source.textureWidth) * source.textureHeight);
    const std::uint32_t fill = source.fillColour;
    for (unsigned y = 0; y < source.usedHeight; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(pixels) + std::size_t(y) * source.usedWidth;
        words.insert(words.end(), row, row + source.usedWidth);
        words.insert(words.end(), source.textureWidth - source.usedWidth, fill);
    }
    words.insert(words.end(),
                 std::size_t(source.textureHeight - source.usedHeight) * source.textureWidth, fill);
    texels.width = source.textureWidth;
    texels.height = source.textureHeight;
    texels.generation = source.texelsGeneration;
    texels.valid = true;
    return true;
}

// The texels of a slot for the processor: the copy, read back from the texture once after
// anything but a movie frame changed them (a still's upload, a fill).
const CpuPath::Texels& EngineOps::CpuTexelsOf(unsigned slot) {
    CpuPath::Texels& texels = parts_->cpuPath.slots[slot];
    const SourceSlot& source = parts_->playback.slots[slot];
    if (!source.texture.Exists()) {
        texels.valid = false;
        return texels;
    }
    if (texels.valid && texels.generation == source.texelsGeneration &&
        texels.width == source.textureWidth && texels.height == source.textureHeight)
        return texels;
    texels.width = source.textureWidth;
    texels.height = source.textureHeight;
    texels.words.resize(std::size_t(texels.width) * texels.height);
    glBindTexture(GL_TEXTURE_2D, source.texture.get());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.words.data());
    texels.generation = source.texelsGeneration;
    texels.valid = true;
    return texels;
}

bool EngineOps::ComposeOnCpuPath(bool fading) {
    CpuPath& path = parts_->cpuPath;
    const bool wasOnCpu = std::exchange(path.presented, false);
    if (path.kind != CompositorKind::Cpu) return false;
    const ViewSettings& view = parts_->view;
    FrameWay way = FrameWay::Cpu;
    CpuFrame frame;
    if (path.presenter == nullptr)
        way = FrameWay::NoPresenter;
    else if (!CpuComposes(view.StereoType))
        way = FrameWay::Method;
    else if (fading && !wasOnCpu)
        way = FrameWay::FadeFromGL;
    else if (frame =
                 path.presenter->Frame(unsigned(view.ViewportWidth), unsigned(view.ViewportHeight));
             frame.pixels == nullptr)
        way = FrameWay::NoFrame;
    if (path.toldWhy != int(way)) {
        platform::Trace("%s", kFrameWayTexts[int(way)]);
        path.toldWhy = int(way);
    }
    if (way != FrameWay::Cpu) return false;

    // The GL keeps its stencil pattern for the frames that go its way; a pattern owed holds
    // every frame back from resting.
    if (parts_->compositor.PatternDirty) BuildStencilPattern();

    Playback& playback = parts_->playback;
    const bool flat = view.Format == EnumFormat::Separated;
    const unsigned slots[2] = {flat && StandsIn(playback, 0) ? 1u : 0u,
                               flat && StandsIn(playback, 1) ? 0u : 1u};
    CpuComposeInput input;
    input.view = view;
    input.keepAspectRatio = parts_->KeepAspectRatio;
    input.zoom = parts_->Zoom;
    input.panX = parts_->PanX;
    input.panY = parts_->PanY;
    input.alpha = parts_->Transition ? 1.0f - parts_->compositor.TransitionLevel : 1.0f;
    input.fading = fading;
    for (unsigned eye = 0; eye < 2; ++eye) {
        const SourceSlot& source = playback.slots[slots[eye]];
        input.extents[eye] = {source.sourceWidth, source.sourceHeight, source.usedWidth,
                              source.usedHeight,  source.textureWidth, source.textureHeight};
        CpuPicture& picture = input.pictures[eye];
        if (const CpuPath::Planes* planes = CpuPlanesOf(slots[eye])) {
            const MovieFrame& f = planes->frame;
            picture.pixels = CpuPixels::I420;
            for (unsigned p = 0; p < 3; ++p) {
                picture.planes[p] = f.planes[p];
                picture.strides[p] = f.strides[p];
            }
            // The texture's size, as the GL samples it: its fill lies beyond the frame.
            picture.width = source.textureWidth;
            picture.height = source.textureHeight;
            picture.coveredWidth = f.width;
            picture.coveredHeight = f.height;
            picture.fill = source.fillColour;
            picture.topRowFirst = true;
            picture.matrix = f.bt601 ? YuvMatrix::Bt601 : YuvMatrix::Bt709;
            continue;
        }
        const CpuPath::Texels& texels = CpuTexelsOf(slots[eye]);
        if (!texels.valid) continue;
        picture.planes[0] = reinterpret_cast<const std::uint8_t*>(texels.words.data());
        picture.strides[0] = std::size_t(texels.width) * 4;
        picture.width = texels.width;
        picture.height = texels.height;
        picture.linearOnly = !source.movie && !parts_->compositor.StillLevels.makeNow &&
                             !(texels.filtered && texels.filteredGeneration == texels.generation);
    }
    const CpuComposed composed = ComposeOnCpu(input, frame, &PictureThreads::Shared());
    DrawOverlayOnCpu(frame);
    // As on the GL, a still drawn smaller than its texels is first read linear, so that a
    // large photo's first frame does not wait on its filtering, and is drawn again filtered
    // on the first frame that changes nothing else.
    bool owed = false;
    for (unsigned eye = 0; eye < 2; ++eye) {
        if (!input.pictures[eye].Exists()) continue;
        CpuPath::Texels& texels = path.slots[slots[eye]];
        if (input.pictures[eye].linearOnly)
            owed = true;
        else {
            texels.filtered = true;
            texels.filteredGeneration = texels.generation;
        }
    }
    if (owed && composed.minified) parts_->compositor.StillLevels.owed = true;
    path.presenter->Present();
    path.presented = true;
    return true;
}
