#include <GL/gl.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/ImageCheck.h"
#include "engine/ImageTypes.h"
#include "engine/StereoEngine.h"
#include "platform/WorkingDirectory.h"

#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif

namespace {

constexpr unsigned kLargestTexture = 4096;
constexpr unsigned kUploadWaitMs = 16;

bool IsNone(const char* name) {
    return name == nullptr || std::strcmp(name, "none") == 0;
}

void CopyName(char (&target)[kMaxPath], const char* source) {
    std::strncpy(target, source, kMaxPath - 1);
    target[kMaxPath - 1] = '\0';
}

// The largest texture side this context accepts, never above the engine's 4096 ceiling.
unsigned LargestTexture() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    if (size <= 0) return kLargestTexture;
    return std::min(kLargestTexture, static_cast<unsigned>(size));
}

// The whole file, or nothing for anything that is not a readable regular file (a directory
// or a device would otherwise be read by the image library as if it were a file).
bool ReadImageFile(const char* name, std::vector<unsigned char>& bytes) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              info.st_size < (off_t(1) << 31);  // the library takes 32-bit lump sizes
    if (ok) {
        bytes.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                ok = n < 0 && errno == EINTR;
            else
                done += std::size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

unsigned StereoEngine::NextPowerOfTwo(unsigned n) {
    for (unsigned size = 64; size < kLargestTexture; size *= 2)
        if (n <= size) return size;
    return kLargestTexture;
}

const char* StereoEngine::GetFileName(unsigned slot) const {
    return slot < 2 ? slots[slot].fileName : "";
}

unsigned StereoEngine::GetSourceWidth(unsigned slot) const {
    return slot < 2 ? slots[slot].sourceWidth : 0;
}

unsigned StereoEngine::GetSourceHeight(unsigned slot) const {
    return slot < 2 ? slots[slot].sourceHeight : 0;
}

double StereoEngine::GetSourceDuration(unsigned slot) const {
    if (slot >= 2 || !slots[slot].movie) return 0.0;
    return slots[slot].movie->GetDuration();
}

void StereoEngine::ReleaseFrameWaits() {
    for (SourceSlot& slot : slots)
        if (slot.movie) slot.frames.ReleaseWait();
}

void StereoEngine::CloseSlot(unsigned index) {
    SourceSlot& slot = slots[index];
    if (slot.movie) {
        ReleaseFrameWaits();
        slot.movie->Stop(false);
        // Its streaming thread may be about to wait once more; let that wait return at once.
        slot.frames.ReleaseWait();
        slot.movie.reset();
    }
    if (slot.texture != 0 && glIsTexture(slot.texture)) glDeleteTextures(1, &slot.texture);
    slot.texture = 0;
    slot.frames.Clear();
}

bool StereoEngine::OpenSource(unsigned index, const char* fileName, bool loadAudio) {
    if (index >= 2) return false;
    SourceSlot& slot = slots[index];
    CopyName(slot.fileName, IsNone(fileName) ? "none" : fileName);
    slot.loadAudio = loadAudio;
    if (!GLInitialised) return false;

    {
        platform::ScopedWorkingDirectory directory(BaseDirectory);
        CloseSlot(index);
        if (IsNone(fileName)) return true;

        // From here on the slot's stored (possibly cut) name is the one that is opened.
        char name[kMaxPath];
        CopyName(name, slot.fileName);
        if (LoadImageSource(index, name)) return true;
        if (!OpenMovie(index, name)) {
            CopyName(slot.fileName, "none");
            return false;
        }
    }
    if (PlayOnLoad) {
        SetPosition(0.0);
        Play();
    }
    TransitionLevel = 1.0f;
    return true;
}

bool StereoEngine::OpenMovie(unsigned index, const char* name) {
    SourceSlot& slot = slots[index];
    auto movie = std::make_unique<MovieSource>();
    if (FAILED(movie->Build(name, slot.loadAudio))) return false;
    slot.movie = std::move(movie);
    slot.movie->SetFrameCallback(&StereoEngine::FrameCallback, this, static_cast<int>(index));
    slot.movie->SetFrameRelease(&StereoEngine::ReleaseFrameWait);
    slot.sourceWidth = static_cast<unsigned>(std::max(0, slot.movie->GetVideoWidth()));
    slot.sourceHeight = static_cast<unsigned>(std::max(0, slot.movie->GetVideoHeight()));
    slot.usedWidth = slot.sourceWidth;
    slot.usedHeight = slot.sourceHeight;
    slot.textureWidth = NextPowerOfTwo(slot.sourceWidth);
    slot.textureHeight = NextPowerOfTwo(slot.sourceHeight);
    slot.duration = slot.movie->GetDuration();
    CreateSourceTexture(index);
    slot.movie->SetRate(Speed);
    slot.movie->SetLoop(Loop);
    slot.movie->SetVolume(Volume);
    return true;
}

bool StereoEngine::LoadImageSource(unsigned index, const char* fileName) {
    SourceSlot& slot = slots[index];
    char lower[kMaxPath];
    CopyName(lower, fileName);
    for (char* c = lower; *c; ++c)
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));

    const ImageTypeEntry* type = FindImageType(lower);
    if (type == nullptr) return false;
    if (type->stereoPair) Format = HorizontallyCombined;

    // Read the file once ourselves: what is not a regular file, or cannot be a complete image,
    // goes on to the movie path without reaching the decoders.
    std::vector<unsigned char> bytes;
    if (!ReadImageFile(fileName, bytes) ||
        !ImageBytesLookComplete(type->ilType, bytes.data(), bytes.size()))
        return false;

    ILuint image = ilGenImage();
    ilBindImage(image);
    bool loaded =
        ilLoadL(type->ilType, bytes.data(), static_cast<ILuint>(bytes.size())) == IL_TRUE &&
        ilGetInteger(IL_IMAGE_WIDTH) > 0 && ilGetInteger(IL_IMAGE_HEIGHT) > 0;
    if (loaded) {
        // The library is set to deliver the bottom row first; flip only what still comes
        // top row first, so that texture row 0 is the picture's bottom row for every type.
        ILint origin = ilGetInteger(IL_IMAGE_ORIGIN);
        bool flip =
            origin == IL_ORIGIN_UPPER_LEFT || (origin != IL_ORIGIN_LOWER_LEFT && type->flip);
        if (flip) iluFlipImage();
        loaded = ilConvertImage(IL_BGR, IL_UNSIGNED_BYTE) == IL_TRUE;
    }
    if (!loaded) {
        ilDeleteImages(1, &image);
        return false;
    }

    slot.sourceWidth = static_cast<unsigned>(ilGetInteger(IL_IMAGE_WIDTH));
    slot.sourceHeight = static_cast<unsigned>(ilGetInteger(IL_IMAGE_HEIGHT));
    slot.duration = 0.0;

    // A picture larger than the largest texture would be refused by GL and show only the
    // fill colour: scale it down to fit, keeping its proportions.
    unsigned largest = LargestTexture();
    slot.usedWidth = slot.sourceWidth;
    slot.usedHeight = slot.sourceHeight;
    if (slot.usedWidth > largest || slot.usedHeight > largest) {
        double scale =
            std::min(double(largest) / slot.usedWidth, double(largest) / slot.usedHeight);
        slot.usedWidth = std::clamp<unsigned>(unsigned(slot.usedWidth * scale), 1, largest);
        slot.usedHeight = std::clamp<unsigned>(unsigned(slot.usedHeight * scale), 1, largest);
        iluImageParameter(ILU_FILTER, ILU_BILINEAR);
        if (iluScale(slot.usedWidth, slot.usedHeight, 1) != IL_TRUE) {
            ilDeleteImages(1, &image);
            return false;
        }
    }
    slot.textureWidth = NextPowerOfTwo(slot.usedWidth);
    slot.textureHeight = NextPowerOfTwo(slot.usedHeight);

    CreateSourceTexture(index);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, slot.usedWidth, slot.usedHeight, GL_BGR,
                    GL_UNSIGNED_BYTE, ilGetData());
    ilDeleteImages(1, &image);
    TransitionLevel = 1.0f;
    return true;
}

void StereoEngine::CreateSourceTexture(unsigned index) {
    SourceSlot& slot = slots[index];
    const unsigned char fill[3] = {static_cast<unsigned char>(BaseColor.b * 255.0f),
                                   static_cast<unsigned char>(BaseColor.g * 255.0f),
                                   static_cast<unsigned char>(BaseColor.r * 255.0f)};
    std::vector<unsigned char> buffer(std::size_t(slot.textureWidth) * slot.textureHeight * 3);
    for (std::size_t i = 0; i < buffer.size(); i += 3) std::memcpy(&buffer[i], fill, 3);

    if (slot.texture != 0 && glIsTexture(slot.texture)) glDeleteTextures(1, &slot.texture);
    glGenTextures(1, &slot.texture);
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, slot.textureWidth, slot.textureHeight, 0, GL_BGR,
                 GL_UNSIGNED_BYTE, buffer.data());
}

// Streaming thread.
void StereoEngine::FrameCallback(void* context, const unsigned char* pixels, int index) {
    if (context == nullptr || index < 0 || index >= 2) return;
    static_cast<StereoEngine*>(context)->slots[index].frames.Offer(pixels);
}

// Any thread that seeks or stops the slot's movie.
void StereoEngine::ReleaseFrameWait(void* context, int index) {
    if (context == nullptr || index < 0 || index >= 2) return;
    static_cast<StereoEngine*>(context)->slots[index].frames.ReleaseWait();
}

// GUI thread, first step of every frame.
void StereoEngine::UploadFrames() {
    if (platform::Event::WaitEither(slots[0].frames.ReadyToUseTexture,
                                    slots[1].frames.ReadyToUseTexture, kUploadWaitMs) < 0)
        return;
    for (SourceSlot& slot : slots) {
        if (!slot.movie) continue;
        slot.frames.Consume([&slot](const unsigned char* pixels) {
            if (slot.texture == 0) return;
            glBindTexture(GL_TEXTURE_2D, slot.texture);
            // Movie rows start on 4-byte boundaries.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, slot.usedWidth, slot.usedHeight, GL_BGR,
                            GL_UNSIGNED_BYTE, pixels);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        });
    }
}
