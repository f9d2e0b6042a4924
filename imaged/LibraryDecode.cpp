#include "imaged/LibraryDecode.h"

#include <IL/il.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/ImageCheck.h"
#include "imaged/PixelPacking.h"

namespace {

// Far beyond any camera's picture, as the engine's own check: what the header did not say
// (a TIFF, say) is caught once the library knows the size.
constexpr std::uint64_t kMostPixels = std::uint64_t(1) << 27;

// The library keeps a stack of errors; the first one says why a load failed.
DecodeFailure LibraryFailure() {
    ILenum first = ilGetError();
    while (ilGetError() != IL_NO_ERROR) {
    }
    switch (first) {
        case IL_OUT_OF_MEMORY:
            return DecodeFailure::TooLarge;
        case IL_FORMAT_NOT_SUPPORTED:
        case IL_INVALID_CONVERSION:
            return DecodeFailure::Unsupported;
        default:
            return DecodeFailure::Damaged;
    }
}

struct BoundImage {
    ILuint name = ilGenImage();
    BoundImage() { ilBindImage(name); }
    ~BoundImage() {
        ilDeleteImages(1, &name);
        while (ilGetError() != IL_NO_ERROR) {
        }
    }
};

}  // namespace

void InitialiseDecoder() {
    ilInit();
}

DecodeFailure DecodeWithLibrary(unsigned ilType, bool flipHint, const unsigned char* data,
                                std::size_t size, unsigned largest, DecodedSize& out,
                                const PixelTarget& target) try {
    out = {};
    if (data == nullptr || size == 0 || size >= 0x7FFFFFFFu || largest == 0)
        return DecodeFailure::Damaged;
    if (!ImageBytesLookComplete(ilType, data, size)) return DecodeFailure::Damaged;
    BoundImage image;
    if (ilLoadL(ilType, data, static_cast<ILuint>(size)) != IL_TRUE) {
        // A decoder that read the header before it gave up says how large the picture was
        // meant to be: beyond the limit, that is the better reason.
        const std::uint64_t declared = std::uint64_t(std::max(0, ilGetInteger(IL_IMAGE_WIDTH))) *
                                       std::uint64_t(std::max(0, ilGetInteger(IL_IMAGE_HEIGHT)));
        const DecodeFailure failure = LibraryFailure();
        return declared > kMostPixels ? DecodeFailure::TooLarge : failure;
    }
    ILint width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (width <= 0 || height <= 0) return DecodeFailure::Damaged;
    if (std::uint64_t(width) * std::uint64_t(height) > kMostPixels) return DecodeFailure::TooLarge;
    DecodedSize sizes;
    sizes.width = sizes.usedWidth = static_cast<unsigned>(width);
    sizes.height = sizes.usedHeight = static_cast<unsigned>(height);

    // Row 0 must be the picture's bottom row: flip what the file stores top row first.
    ILint origin = ilGetInteger(IL_IMAGE_ORIGIN);
    bool flip = origin == IL_ORIGIN_UPPER_LEFT || (origin != IL_ORIGIN_LOWER_LEFT && flipHint);

    // Only 8-bit RGB-like data is packed directly; palettes, grey levels and deeper samples
    // go through the library's own conversion first.
    ILint format = ilGetInteger(IL_IMAGE_FORMAT), type = ilGetInteger(IL_IMAGE_TYPE);
    PixelLayout layout;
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
        return LibraryFailure();

    if (sizes.width > largest || sizes.height > largest) {
        double scale = std::min(double(largest) / sizes.width, double(largest) / sizes.height);
        sizes.usedWidth = std::clamp(unsigned(sizes.width * scale), 1u, largest);
        sizes.usedHeight = std::clamp(unsigned(sizes.height * scale), 1u, largest);
    }
    // The data pointer is read only now: a conversion replaces the library's buffer.
    const unsigned char* pixels = ilGetData();
    if (pixels == nullptr) return DecodeFailure::Damaged;
    // Some decoders report a shape their data does not have: read only what is there.
    if (ilGetInteger(IL_IMAGE_WIDTH) != ILint(sizes.width) ||
        ilGetInteger(IL_IMAGE_HEIGHT) != ILint(sizes.height))
        return DecodeFailure::Damaged;
    const std::size_t needed = std::size_t(sizes.width) * sizes.height * layout.bytes;
    if (ilGetInteger(IL_IMAGE_BPP) != layout.bytes || ilGetInteger(IL_IMAGE_DEPTH) > 1 ||
        std::size_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) < needed)
        return DecodeFailure::Damaged;
    unsigned char* packed = target(sizes, std::size_t(sizes.usedWidth) * sizes.usedHeight * 4);
    if (packed == nullptr) return DecodeFailure::TooLarge;
    if (sizes.usedWidth == sizes.width && sizes.usedHeight == sizes.height)
        PackRows(pixels, layout, sizes.width, sizes.height, flip, packed);
    else
        PackScaledRows(pixels, layout, sizes.width, sizes.height, flip, sizes.usedWidth,
                       sizes.usedHeight, packed);
    out = sizes;
    return DecodeFailure::None;
} catch (const std::bad_alloc&) {
    return DecodeFailure::TooLarge;
}
