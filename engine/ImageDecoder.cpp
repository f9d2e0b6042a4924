#include "engine/ImageDecoder.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/ImageCheck.h"

void InitialiseImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        ilInit();
        iluInit();
        ilutInit();
        ilutRenderer(ILUT_OPENGL);
    });
}

DecodedImage::~DecodedImage() = default;

const unsigned char* DecodedImage::Pixels() const {
    return pixels_.data();
}

namespace {

// Byte offsets of red, green and blue in one source pixel, and its size.
struct Layout {
    int r, g, b, bytes;
};

// Repacks rows into opaque RGBA, bottom row first, spreading large pictures over a few
// threads: on a big photo this pass is the largest cost after the decoder itself.
void PackRows(const unsigned char* source, Layout layout, unsigned width, unsigned height,
              bool flip, unsigned char* target) {
    auto packRange = [=](unsigned first, unsigned last) {
        for (unsigned y = first; y < last; ++y) {
            const unsigned char* in =
                source + std::size_t(flip ? height - 1 - y : y) * width * layout.bytes;
            unsigned char* out = target + std::size_t(y) * width * 4;
            for (unsigned x = 0; x < width; ++x, in += layout.bytes, out += 4) {
                out[0] = in[layout.r];
                out[1] = in[layout.g];
                out[2] = in[layout.b];
                out[3] = 255;
            }
        }
    };
    const std::size_t pixels = std::size_t(width) * height;
    unsigned threads =
        pixels < (1u << 20) ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> workers;
    const unsigned step = (height + threads - 1) / threads;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(packRange, std::min(height, t * step),
                             std::min(height, (t + 1) * step));
    packRange(0, std::min(height, step));
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

bool DecodeImage(unsigned ilType, bool flipHint, const unsigned char* data, std::size_t size,
                 unsigned largest, DecodedImage& out) {
    if (size >= 0x7FFFFFFFu || !ImageBytesLookComplete(ilType, data, size)) return false;
    ILuint image = ilGenImage();
    ilBindImage(image);
    struct Release {
        ILuint image;
        ~Release() { ilDeleteImages(1, &image); }
    } release{image};

    if (ilLoadL(ilType, data, static_cast<ILuint>(size)) != IL_TRUE) return false;
    ILint width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (width <= 0 || height <= 0) return false;
    out.width = out.usedWidth = static_cast<unsigned>(width);
    out.height = out.usedHeight = static_cast<unsigned>(height);

    // Row 0 must be the picture's bottom row: flip what the file stores top row first.
    ILint origin = ilGetInteger(IL_IMAGE_ORIGIN);
    bool flip = origin == IL_ORIGIN_UPPER_LEFT || (origin != IL_ORIGIN_LOWER_LEFT && flipHint);

    // Only 8-bit RGB-like data is repacked directly; palettes, grey levels and deeper samples
    // go through the library's own conversion first.
    ILint format = ilGetInteger(IL_IMAGE_FORMAT), type = ilGetInteger(IL_IMAGE_TYPE);
    Layout layout;
    if (type == IL_UNSIGNED_BYTE && format == IL_RGB)
        layout = {0, 1, 2, 3};
    else if (type == IL_UNSIGNED_BYTE && format == IL_BGR)
        layout = {2, 1, 0, 3};
    else if (type == IL_UNSIGNED_BYTE && format == IL_RGBA)
        layout = {0, 1, 2, 4};
    else if (type == IL_UNSIGNED_BYTE && format == IL_BGRA)
        layout = {2, 1, 0, 4};
    else if (ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE)
        layout = {0, 1, 2, 3};
    else
        return false;

    if (out.width > largest || out.height > largest) {
        double scale = std::min(double(largest) / out.width, double(largest) / out.height);
        out.usedWidth = std::clamp(unsigned(out.width * scale), 1u, largest);
        out.usedHeight = std::clamp(unsigned(out.height * scale), 1u, largest);
        iluImageParameter(ILU_FILTER, ILU_BILINEAR);
        if (iluScale(out.usedWidth, out.usedHeight, 1) != IL_TRUE) return false;
        if (ilGetInteger(IL_IMAGE_WIDTH) != ILint(out.usedWidth) ||
            ilGetInteger(IL_IMAGE_HEIGHT) != ILint(out.usedHeight))
            return false;
    }
    const unsigned char* pixels = ilGetData();
    if (pixels == nullptr) return false;
    // Some decoders report a shape their data does not have: read only what is there.
    const std::size_t needed = std::size_t(out.usedWidth) * out.usedHeight * layout.bytes;
    if (ilGetInteger(IL_IMAGE_BPP) != layout.bytes || ilGetInteger(IL_IMAGE_DEPTH) > 1 ||
        std::size_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) < needed)
        return false;
    out.pixels_.resize(std::size_t(out.usedWidth) * out.usedHeight * 4);
    PackRows(pixels, layout, out.usedWidth, out.usedHeight, flip, out.pixels_.data());
    return true;
}
