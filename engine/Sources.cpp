#include <GL/gl.h>
#include <IL/il.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineContract.h"
#include "engine/EngineOps.h"
#include "engine/EngineParts.h"
#include "engine/ExifOrientation.h"
#include "engine/FixedString.h"
#include "engine/ImageDecoder.h"
#include "engine/ImageFile.h"
#include "engine/ImageTypes.h"
#include "engine/LayoutTags.h"
#include "engine/MoviePlayback.h"
#include "engine/MpoIndex.h"
#include "engine/MultiPicture.h"
#include "engine/PicturePrefetch.h"
#include "engine/SourceFailure.h"
#include "engine/StereoEngine.h"
#include "engine/TextureSize.h"
#include "platform/NameFolder.h"
#include "platform/Trace.h"
#include "protocol/ImageCheck.h"

namespace {

// Each component times 255, truncated toward zero, as the bytes R, G, B, A in memory.
std::uint32_t PackRgba(const Color& c) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(c.r * 255.0f),
                                    static_cast<unsigned char>(c.g * 255.0f),
                                    static_cast<unsigned char>(c.b * 255.0f), 255};
    std::uint32_t packed;
    std::memcpy(&packed, bytes, 4);
    return packed;
}

bool IsNone(const char* name) {
    return name == nullptr || std::strcmp(name, "none") == 0;
}

// The largest texture side this context accepts, never above the engine's 4096 ceiling.
unsigned LargestTexture() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    if (size <= 0) return kLargestTexture;
    return std::min(kLargestTexture, static_cast<unsigned>(size));
}

// The layout a file states about itself replaces the one in use.
void TakeLayout(StereoEngine& engine, const LayoutChoice& choice) {
    engine.SetFormat(choice.format);
    engine.SetSwap(choice.swap);
}

}  // namespace

const char* StereoEngine::GetFileName(unsigned slot) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return slot < 2 ? parts_->playback.slots[slot].fileName : "";
}

unsigned StereoEngine::GetSourceWidth(unsigned slot) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return slot < 2 ? parts_->playback.slots[slot].sourceWidth : 0;
}

unsigned StereoEngine::GetSourceHeight(unsigned slot) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return slot < 2 ? parts_->playback.slots[slot].sourceHeight : 0;
}

SourceFailure StereoEngine::GetOpenFailure(unsigned slot) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    return slot < 2 ? parts_->playback.slots[slot].failure : SourceFailure::None;
}

double StereoEngine::GetSourceDuration(unsigned slot) const {
    DUOVUE_EXPECT_ENGINE_THREAD();
    Playback& playback = parts_->playback;
    if (slot >= 2 || !playback.slots[slot].movie) return 0.0;
    return playback.slots[slot].movie->GetDuration();
}

void EngineOps::CloseSlot(unsigned index) {
    Playback& playback = parts_->playback;
    SourceSlot& slot = playback.slots[index];
    if (slot.movie) {
        playback.ReleaseFrameWaits();
        slot.movie->Stop(false);
        // Its streaming thread may be about to wait once more; let that wait return at once.
        slot.frames.ReleaseWait();
        slot.movie.reset();
    }
    if (slot.texture.Exists()) {
        slot.spareTexture = std::move(slot.texture);
        slot.spareWidth = slot.textureWidth;
        slot.spareHeight = slot.textureHeight;
        slot.spareDirtyWidth = slot.dirtyWidth;
        slot.spareDirtyHeight = slot.dirtyHeight;
        slot.spareFillColour = slot.fillColour;
    }
    slot.texture.Delete();
    slot.frames.Clear();
    parts_->cpuPath.uploadOwed[index] = false;
}

bool StereoEngine::OpenSource(unsigned index, const char* fileName, bool loadAudio) {
    DUOVUE_EXPECT_ENGINE_THREAD();
    DUOVUE_EXPECT_GL_CONTEXT(parts_->GLInitialised);
    Playback& playback = parts_->playback;
    if (index >= 2) return false;
    SourceSlot& slot = playback.slots[index];
    slot.failure = SourceFailure::None;
    slot.movieFailure = SourceFailure::None;
    ++parts_->generation;
    if (!IsNone(fileName) && strnlen(fileName, kMaxPath) >= std::size_t(kMaxPath)) {
        // Cut, the name could open another file: the slot is emptied instead.
        CopyFixed(slot.fileName, "none");
        slot.failure = SourceFailure::NameTooLong;
        EngineOps ops(*this);
        if (parts_->GLInitialised) ops.CloseSlot(index);
        ops.ReportOpenFailure(index, fileName);
        return false;
    }
    CopyFixed(slot.fileName, IsNone(fileName) ? "none" : fileName);
    slot.loadAudio = loadAudio;
    if (!parts_->GLInitialised) return false;
    parts_->MotionStarts();

    {
        EngineOps ops(*this);
        ops.CloseSlot(index);
        if (IsNone(fileName)) return true;

        char name[kMaxPath];
        CopyFixed(name, slot.fileName);
        // A relative name is found in the base directory; the slot keeps it as given.
        const std::string path = platform::ResolveName(parts_->BaseDirectory, name);
        if (ops.LoadImageSource(index, path.c_str())) return true;
        if (!ops.OpenMovie(index, path.c_str())) {
            CopyFixed(slot.fileName, "none");
            ops.ReportOpenFailure(index, name);
            return false;
        }
    }
    if (parts_->PlayOnLoad) {
        playback.SetPosition(0.0);
        playback.Play();
    }
    parts_->compositor.TransitionLevel = 1.0f;
    parts_->AwaitMovieFrame();
    return true;
}

bool EngineOps::OpenMovie(unsigned index, const char* name) {
    Playback& playback = parts_->playback;
    SourceSlot& slot = playback.slots[index];
    std::unique_ptr<MoviePlayback> movie = CreateMoviePlayback();
    movie->SetLargestFrame(int(LargestTexture()));
    // Where the processor composes, the engine converts the decoder's planes itself, into the
    // processor's texels; the GL's own frames come as RGBA, converted on the streaming
    // threads. A front end without a presenter has every frame drawn by the GL.
    movie->SetPlanarFrames(parts_->cpuPath.kind == CompositorKind::Cpu &&
                           parts_->cpuPath.presenter != nullptr);
    if (FAILED(movie->Build(name, slot.loadAudio))) {
        // A picture name that no decoder takes is better told as a bad picture than as an
        // unknown movie type.
        const SourceFailure failure = movie->GetBuildFailure();
        const bool pictureNamed = slot.failure == SourceFailure::DamagedPicture ||
                                  slot.failure == SourceFailure::PictureTooLarge ||
                                  slot.failure == SourceFailure::PictureTookTooLong;
        if (!pictureNamed ||
            (failure != SourceFailure::UnknownType && failure != SourceFailure::DamagedPicture))
            slot.failure = failure;
        return false;
    }
    slot.failure = SourceFailure::None;
    // The stream's own word on its layout counts before a tag in the name.
    const MovieLayout& layout = movie->GetLayout();
    LayoutChoice choice;
    if (LayoutFromMultiview(layout.mode.empty() ? nullptr : layout.mode.c_str(), layout.halfAspect,
                            layout.rightViewFirst, choice) ||
        LayoutFromName(name, choice))
        TakeLayout(engine, choice);
    slot.movie = std::move(movie);
    slot.sourceWidth = static_cast<unsigned>(std::max(0, slot.movie->GetVideoWidth()));
    slot.sourceHeight = static_cast<unsigned>(std::max(0, slot.movie->GetVideoHeight()));
    // A movie larger than the largest texture comes in frames scaled down to fit it.
    const unsigned frameWidth = static_cast<unsigned>(std::max(0, slot.movie->GetFrameWidth()));
    const unsigned frameHeight = static_cast<unsigned>(std::max(0, slot.movie->GetFrameHeight()));
    // Frames are tight RGBA rows (FrameCallbacks.h).
    slot.frames.SetFrameBytes(std::size_t(frameWidth) * kFrameBytesPerPixel * frameHeight);
    slot.movie->SetFrameCallback(&StereoEngine::FrameCallback, &engine, static_cast<int>(index));
    slot.movie->SetFrameRelease(&StereoEngine::ReleaseFrameWait);
    slot.usedWidth = frameWidth;
    slot.usedHeight = frameHeight;
    slot.duration = slot.movie->GetDuration();
    CreateSourceTexture(index);
    playback.ApplyTo(*slot.movie);
    return true;
}

// Sizes the slot and its texture once the picture's size is known, then uploads each band of
// rows as soon as it is packed. A stereo pair held as two pictures goes the same way, half by
// half: the left half makes a texture with room for a right half of its own size beside it,
// so neither is copied into a side-by-side picture first.
struct EngineOps::SlotUpload : PackedRowsObserver {
    enum class Half { Whole, Left, Right };
    EngineOps& engine;
    unsigned index;
    Half half = Half::Whole;
    unsigned leftWidth = 0, leftHeight = 0, leftPictureWidth = 0, leftPictureHeight = 0;
    bool misfit = false;  // the right half is not the left's size: nothing of it was uploaded

    SlotUpload(EngineOps& e, unsigned i) : engine(e), index(i) {}
    void Begin(const DecodedImage& image) override {
        SourceSlot& slot = engine.parts_->playback.slots[index];
        if (half == Half::Right) {
            misfit = image.usedWidth != leftWidth || image.usedHeight != leftHeight;
            slot.sourceWidth = leftPictureWidth + image.width;
            slot.sourceHeight = std::max(leftPictureHeight, image.height);
            return;
        }
        const unsigned halves = half == Half::Left ? 2 : 1;
        leftWidth = image.usedWidth;
        leftHeight = image.usedHeight;
        leftPictureWidth = image.width;
        leftPictureHeight = image.height;
        slot.sourceWidth = image.width * halves;
        slot.sourceHeight = image.height;
        slot.usedWidth = image.usedWidth * halves;
        slot.usedHeight = image.usedHeight;
        slot.duration = 0.0;
        engine.CreateSourceTexture(index, slot.usedWidth, slot.usedHeight);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    void Rows(const DecodedImage& image, unsigned first, unsigned count) override {
        if (misfit) return;
        glTexSubImage2D(GL_TEXTURE_2D, 0, half == Half::Right ? leftWidth : 0, first,
                        image.usedWidth, count, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.Pixels() + std::size_t(first) * image.usedWidth * 4);
    }
};

bool EngineOps::LoadImageSource(unsigned index, const char* path) {
    Playback& playback = parts_->playback;
    // The type comes from the name as given: a base directory such as /opt/shots.png.d/ says
    // nothing about the file. The tag of a layout is in the last part, which the two share.
    const char* fileName = playback.slots[index].fileName;
    char lower[kMaxPath];
    CopyFixed(lower, fileName);
    for (char* c = lower; *c; ++c)
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));

    const ImageTypeEntry* type = FindImageType(lower);
    if (type == nullptr) return false;
    if (type->stereoPair) parts_->view.Format = ToInt(EnumFormat::HorizontallyCombined);
    // A tag in the name says more than the extension does; a camera file's own pictures say
    // more than either, and decide once decoded.
    LayoutChoice named;
    if (LayoutFromName(fileName, named)) TakeLayout(engine, named);

    SlotUpload upload(*this, index);
    // The front end may have had the picture decoded while it set up its window and GL; a
    // decode of it that failed there would fail again here, after as long.
    DecodeFailure failedAhead = DecodeFailure::None;
    const std::unique_ptr<DecodedImage> ahead =
        type->multiPicture ? nullptr : TakePrefetchedPicture(path, LargestTexture(), &failedAhead);

    // Read the file once ourselves: what is not a regular file goes on to the movie path
    // without reaching the decoders.
    std::vector<unsigned char> bytes;
    // A file that cannot be of the named type (a movie called clip.bmp.avi) is not read
    // whole first: only its first bytes.
    const unsigned ilType = type->ilType;
    auto headerMayBe = [ilType](const unsigned char* header, std::size_t size) {
        return ImageHeaderMayBe(ilType, header, size);
    };
    parts_->decodeScratch.failure = failedAhead;
    bool shown = false;
    if (failedAhead != DecodeFailure::None) {
        platform::Trace("picture not decoded again: its decode ahead failed: %s",
                        DecodeFailureText(failedAhead));
    } else if (ahead) {
        upload.Begin(*ahead);
        // Where frames go to the processor the texture gets the picture only once the GL comes
        // to draw it: a large photo's upload would otherwise come before its first frame.
        if (KeepStillForCpu(index, *ahead))
            parts_->cpuPath.uploadOwed[index] = true;
        else
            upload.Rows(*ahead, 0, ahead->usedHeight);
        shown = true;
    } else if (!ReadImageFile(path, bytes, headerMayBe, kImageHeaderBytes)) {
        platform::Trace(
            "picture not read: not a regular file below 2 GB, or its first bytes "
            "begin no file of its type");
    } else {
        shown = DecodeInto(*type, bytes, upload);
    }
    if (!shown) {
        // The decoder's reason where it has one the user can act on.
        const DecodeFailure why = parts_->decodeScratch.failure;
        playback.slots[index].failure =
            why == DecodeFailure::TooLarge      ? SourceFailure::PictureTooLarge
            : why == DecodeFailure::TookTooLong ? SourceFailure::PictureTookTooLong
                                                : SourceFailure::DamagedPicture;
        return false;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    parts_->compositor.TransitionLevel = 1.0f;
    return true;
}

bool EngineOps::DecodeInto(const ImageTypeEntry& type, const std::vector<unsigned char>& bytes,
                           SlotUpload& upload) {
    DecodedImage& image = parts_->decodeScratch;
    const unsigned char* data = bytes.data();
    if (type.multiPicture) {
        const PairStream streamed = StreamPair(data, bytes.size(), upload);
        if (streamed == PairStream::Streamed) {
            parts_->view.Format = ToInt(EnumFormat::HorizontallyCombined);
            return true;
        }
        upload.half = SlotUpload::Half::Whole;
        upload.misfit = false;
        const unsigned largest = LargestTexture();
        MultiPictureResult result = MultiPictureResult::Failed;
        if (streamed == PairStream::SecondFailed) {
            // The first picture alone, at the largest size: the second is not tried again.
            PictureRange first, second;
            FindMpoPictures(data, bytes.size(), first, second);
            if (DecodeUprightJpeg(data + first.offset, first.size, largest, image))
                result = MultiPictureResult::Flat;
        } else if (streamed != PairStream::FirstOverran) {
            // Pictures that must be turned, or of different sizes, or no index at all:
            // composed first, then uploaded.
            result = DecodeMultiPicture(data, bytes.size(), largest, image);
        }
        if (result == MultiPictureResult::Failed) return false;
        // The file says what it holds: a pair side by side, or one flat picture.
        parts_->view.Format = result == MultiPictureResult::Pair
                                  ? ToInt(EnumFormat::HorizontallyCombined)
                                  : ToInt(EnumFormat::Separated);
    } else if (type.ilType == IL_JPG && ReadExifOrientation(data, bytes.size()) != 1) {
        // Turned upright before any row can go to the texture.
        if (!DecodeUprightJpeg(data, bytes.size(), LargestTexture(), image)) return false;
    } else {
        // Rows go to the texture as they are packed.
        return DecodeImage(type.ilType, type.flip, data, bytes.size(), LargestTexture(), image,
                           &upload);
    }
    upload.Begin(image);
    upload.Rows(image, 0, image.usedHeight);
    return true;
}

EngineOps::PairStream EngineOps::StreamPair(const unsigned char* data, std::size_t size,
                                            SlotUpload& upload) {
    PictureRange first, second;
    if (!FindMpoPictures(data, size, first, second) ||
        ReadExifOrientation(data + first.offset, first.size) != 1 ||
        ReadExifOrientation(data + second.offset, second.size) != 1)
        return PairStream::NotStreamable;
    // Each half within half the largest texture, as the composed path has it.
    const unsigned half = LargestTexture() / 2;
    DecodedImage& left = parts_->decodeScratch;
    upload.half = SlotUpload::Half::Left;
    if (!DecodeImage(IL_JPG, true, data + first.offset, first.size, half, left, &upload)) {
        // A decoder that overran its time, or a helper that is gone, would do so again.
        const bool again = left.failure == DecodeFailure::TookTooLong ||
                           left.failure == DecodeFailure::HelperFailed;
        return again ? PairStream::FirstOverran : PairStream::NotStreamable;
    }
    upload.half = SlotUpload::Half::Right;
    if (!DecodeImage(IL_JPG, true, data + second.offset, second.size, half, parts_->pairScratch,
                     &upload))
        return PairStream::SecondFailed;
    return upload.misfit ? PairStream::NotStreamable : PairStream::Streamed;
}

void EngineOps::CreateSourceTexture(unsigned index, unsigned coveredWidth, unsigned coveredHeight) {
    SourceSlot& slot = parts_->playback.slots[index];
    slot.texture.Delete();
    ++slot.texelsGeneration;
    // What was mixed from the last picture is of no use to the next.
    ReleaseMixedEyes(parts_->compositor);
    const bool anySize = parts_->textures.anySize;
    slot.textureWidth = TextureSide(slot.usedWidth, anySize);
    slot.textureHeight = TextureSide(slot.usedHeight, anySize);
    const bool reuse = slot.spareTexture.Exists() && slot.spareWidth == slot.textureWidth &&
                       slot.spareHeight == slot.textureHeight;
    if (reuse) {
        slot.texture = std::move(slot.spareTexture);
    } else {
        slot.spareTexture.Delete();
        slot.texture.Generate();
    }
    glBindTexture(GL_TEXTURE_2D, slot.texture.get());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Stored with an opaque alpha: the software renderer moves four-byte texels many times
    // faster than three, and the modulate environment shows them exactly as RGB.
    if (!reuse)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, slot.textureWidth, slot.textureHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);

    // Fill with the base colour what the caller's picture will not cover: the strip to its
    // right and everything above it.
    coveredWidth = std::min(coveredWidth, slot.textureWidth);
    coveredHeight = std::min(coveredHeight, slot.textureHeight);
    if (coveredWidth == 0 || coveredHeight == 0) coveredWidth = coveredHeight = 0;
    const std::uint32_t fill = PackRgba(parts_->view.BaseColor);
    slot.fillColour = fill;
    slot.dirtyWidth = std::max(coveredWidth, std::min(slot.usedWidth, slot.textureWidth));
    slot.dirtyHeight = std::max(coveredHeight, std::min(slot.usedHeight, slot.textureHeight));
    if (reuse && coveredWidth > 0 && slot.spareFillColour == fill &&
        slot.spareDirtyWidth <= coveredWidth && slot.spareDirtyHeight <= coveredHeight)
        return;  // everything outside the picture already holds the fill colour
    const unsigned rightWidth = slot.textureWidth - coveredWidth;
    const unsigned topHeight = slot.textureHeight - coveredHeight;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    FillTexels(coveredWidth, 0, rightWidth, coveredHeight, fill);
    FillTexels(0, coveredHeight, slot.textureWidth, topHeight, fill);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Band by band: a movie's texture is filled whole before its first frame, and one buffer the
// size of a 4096-square texture would stay resident (64 MB) for the rest of the session.
void EngineOps::FillTexels(unsigned x, unsigned y, unsigned width, unsigned height,
                           std::uint32_t fill) {
    if (width == 0 || height == 0) return;
    constexpr std::size_t kBandTexels = 256 * 1024;
    const unsigned bandRows =
        static_cast<unsigned>(std::clamp<std::size_t>(kBandTexels / width, 1, height));
    std::vector<std::uint32_t>& buffer = parts_->fillScratch;
    const std::size_t texels = std::size_t(width) * bandRows;
    if (buffer.size() < texels || buffer.front() != fill)
        buffer.assign(std::max(buffer.size(), texels), fill);
    for (unsigned row = 0; row < height; row += bandRows)
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, width, std::min(bandRows, height - row),
                        GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
}

// Streaming thread.
void StereoEngine::FrameCallback(void* context, const MovieFrame& frame, int index) {
    if (context == nullptr || index < 0 || index >= 2) return;
    static_cast<StereoEngine*>(context)->parts_->playback.slots[index].frames.Offer(frame);
}

// Any thread that seeks or stops the slot's movie.
void StereoEngine::ReleaseFrameWait(void* context, int index) {
    if (context == nullptr || index < 0 || index >= 2) return;
    static_cast<StereoEngine*>(context)->parts_->playback.slots[index].frames.ReleaseWait();
}

// GUI thread, first step of every frame. Only a playing movie can deliver a frame during the
// wait, so only then does the tick wait for one, and never for longer than the front end
// allows; otherwise it takes what is there.
bool EngineOps::UploadFrames() {
    Playback& playback = parts_->playback;
    const bool deliverable = playback.IsPlaying(0) || playback.IsPlaying(1);
    if (deliverable && parts_->frameWaitMs > 0 &&
        platform::Event::WaitEither(playback.slots[0].frames.ReadyToUseTexture,
                                    playback.slots[1].frames.ReadyToUseTexture,
                                    parts_->frameWaitMs) < 0)
        return false;
    bool uploaded = false;
    for (SourceSlot& slot : playback.slots) {
        if (!slot.movie) continue;
        const unsigned index = &slot == &parts_->playback.slots[0] ? 0 : 1;
        uploaded |= slot.frames.Consume([this, &slot, index](const MovieFrame& frame) {
            if (slot.texture.get() == 0) return;
            ++slot.texelsGeneration;
            if (frame.pixels != FramePixels::Rgba) {
                TakePlanarFrame(index, frame);
                return;
            }
            const unsigned char* pixels = frame.planes[0];
            glBindTexture(GL_TEXTURE_2D, slot.texture.get());
            // Movie frames come in the texture's own layout (FrameCallbacks.h), which the
            // GL copies without reordering.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, slot.usedWidth, slot.usedHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // The frame is at hand here; the compositor would otherwise read it back.
            if (index == 0) MixFrameEyes(pixels);
            KeepFrameForCpu(index, pixels);
        });
    }
    if (uploaded) parts_->frameAwaited = false;
    return uploaded;
}
