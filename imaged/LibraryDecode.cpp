#include "imaged/LibraryDecode.h"

#include <IL/il.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "imaged/DecodedRows.h"
#include "imaged/FullDecode.h"
#include "imaged/JpegDirect.h"
#include "imaged/LibraryMemory.h"
#include "imaged/PamDecode.h"
#include "imaged/PixelPacking.h"
#include "imaged/SecondDecoder.h"
#include "protocol/ImageCheck.h"

namespace {

// As the engine's own check: what the header did not say (a TIFF, say) is caught once the
// library knows the size.
constexpr std::uint64_t kMostPixels = kMostPicturePixels;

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

}  // namespace

void DecoderBuffers::Release() {
    if (image_ != 0) {
        ILuint name = image_;
        ilDeleteImages(1, &name);
        while (ilGetError() != IL_NO_ERROR) {
        }
    }
    image_ = 0;
    kept_.Release();
    second_.rgb.reset();
    second_.width = second_.height = 0;
}

void DecoderBuffers::ReleaseKept() {
    Release();
    kept_.ReleaseKept();
}

void InitialiseDecoder() {
    InitialiseFullDecode();
    ilInit();
    KeepLibraryMemory();
}

namespace {

DecodeFailure FromLibrary(unsigned ilType, bool flipHint, bool keepAlpha, const unsigned char* data,
                          std::size_t size, DecodedRows& rows) {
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
    rows.width = static_cast<unsigned>(width);
    rows.height = static_cast<unsigned>(height);

    // Row 0 must be the picture's bottom row: flip what the file stores top row first.
    ILint origin = ilGetInteger(IL_IMAGE_ORIGIN);
    rows.flip = origin == IL_ORIGIN_UPPER_LEFT || (origin != IL_ORIGIN_LOWER_LEFT && flipHint);

    // Only 8-bit RGB-like data is packed directly; palettes, grey levels and deeper samples
    // go through the library's own conversion first, to RGBA where their alpha is kept.
    ILint format = ilGetInteger(IL_IMAGE_FORMAT), type = ilGetInteger(IL_IMAGE_TYPE);
    if (type == IL_UNSIGNED_BYTE && format == IL_RGB)
        rows.layout = {0, 1, 2, 3};
    else if (type == IL_UNSIGNED_BYTE && format == IL_BGR)
        rows.layout = {2, 1, 0, 3};
    else if (type == IL_UNSIGNED_BYTE && format == IL_RGBA)
        rows.layout = {0, 1, 2, 4};
    else if (type == IL_UNSIGNED_BYTE && format == IL_BGRA)
        rows.layout = {2, 1, 0, 4};
    else if (keepAlpha && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE)
        rows.layout = {0, 1, 2, 4};
    else if (!keepAlpha && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE)
        rows.layout = {0, 1, 2, 3};
    else
        return LibraryFailure();

    // The data pointer is read only now: a conversion replaces the library's buffer.
    rows.pixels = ilGetData();
    if (rows.pixels == nullptr) return DecodeFailure::Damaged;
    // Some decoders report a shape their data does not have: read only what is there.
    if (ilGetInteger(IL_IMAGE_WIDTH) != width || ilGetInteger(IL_IMAGE_HEIGHT) != height)
        return DecodeFailure::Damaged;
    const std::size_t needed = std::size_t(rows.width) * rows.height * rows.layout.bytes;
    if (ilGetInteger(IL_IMAGE_BPP) != rows.layout.bytes || ilGetInteger(IL_IMAGE_DEPTH) > 1 ||
        std::size_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) < needed)
        return DecodeFailure::Damaged;
    // Nor is the size it reports always that of the buffer it allocated: ask the allocator.
    if (malloc_usable_size(const_cast<unsigned char*>(rows.pixels)) < needed)
        return DecodeFailure::Damaged;
    return DecodeFailure::None;
}

// A Photoshop file of 16 bits a channel, which the library decodes to wrong colours.
bool IsDeepPsd(const unsigned char* data, std::size_t size) {
    return size >= 26 && data[22] == 0 && data[23] == 16;
}

// The image library's decode, with the second decoder for what it refuses or reads wrong.
DecodeFailure FromImageLibrary(unsigned ilType, bool flipHint, bool keepAlpha,
                               const unsigned char* data, std::size_t size, unsigned& image,
                               SecondPicture& second, DecodedRows& rows) {
    image = ilGenImage();
    ilBindImage(image);
    // The library reads 16-bit Photoshop files to wrong colours and refuses 16-bit SGI
    // files: those go to the second decoder only.
    const bool deep =
        (ilType == IL_PSD && IsDeepPsd(data, size)) || (ilType == IL_SGI && IsDeepSgi(data, size));
    DecodeFailure failure = deep ? DecodeFailure::Unsupported
                                 : FromLibrary(ilType, flipHint, keepAlpha, data, size, rows);
    if (failure != DecodeFailure::None && failure != DecodeFailure::TooLarge &&
        SecondDecoderReads(ilType) && ImageHeaderMayBe(ilType, data, size)) {
        failure = DecodeWithSecondDecoder(data, size, kMostPixels, second);
        if (failure == DecodeFailure::None)
            rows = {second.rgb.get(), {0, 1, 2, 3}, second.width, second.height, true};
    }
    return failure;
}

}  // namespace

DecodeFailure DecodeWithLibrary(unsigned named, bool flipHint, const unsigned char* data,
                                std::size_t size, unsigned largest, DecodedSize& out,
                                const PixelTarget& target, DecoderBuffers& buffers,
                                bool keepAlpha) try {
    out = {};
    buffers.Release();
    if (data == nullptr || size == 0 || size >= 0x7FFFFFFFu || largest == 0)
        return DecodeFailure::Damaged;
    if (const DecodeFailure check = CheckImageBytes(named, data, size);
        check != DecodeFailure::None)
        return check;
    // What the bytes are decides the decoder; the name only where they do not say.
    const unsigned ilType = ContentImageType(named, data, size);
    // The player's artwork comes only as the type it asks for.
    if (keepAlpha && ilType != named) return DecodeFailure::Unsupported;
    DecodedRows rows;
    DecodeFailure failure = DecodeFailure::None;
    unsigned ownWidth = 0, ownHeight = 0;
    JpegDirect direct = JpegDirect::NotHere;
    const bool forLibvips = HelperFor(ilType, keepAlpha) == ImageHelperRole::Libvips;
    if (ilType == IL_JPG && !forLibvips) {
        unsigned width = 0, height = 0;
        direct = DecodeJpegDirect(
            data, size, largest, kMostPixels, width, height,
            [&](std::size_t bytes) {
                return target({width, height, width, height}, bytes);
            },
            [&](std::size_t bytes) { return buffers.kept_.Reserve(bytes); }, rows.width,
            rows.height, failure);
        if (direct == JpegDirect::Done) {
            out = {width, height, width, height};
            return DecodeFailure::None;
        }
        if (direct == JpegDirect::Rows) {
            rows.pixels = buffers.kept_.Reserve(0);
            rows.layout = {0, 1, 2, 4};
            rows.flip = true;
            ownWidth = width;
            ownHeight = height;
        }
    }
    if (direct != JpegDirect::NotHere) {
        // Decoded, or failed, by the direct path.
    } else if (forLibvips || ilType == IL_JPG) {
        failure = DecodeFull(ilType, data, size, keepAlpha, kMostPixels, buffers.kept_,
                             buffers.second_, rows);
    } else if (ilType == kPamImageType) {
        SecondPicture& second = buffers.second_;
        failure = DecodePam(data, size, kMostPixels, second);
        if (failure == DecodeFailure::None)
            rows = {second.rgb.get(), {0, 1, 2, 3}, second.width, second.height, true};
    } else {
        failure = FromImageLibrary(ilType, flipHint, keepAlpha, data, size, buffers.image_,
                                   buffers.second_, rows);
    }
    if (failure != DecodeFailure::None) return failure;

    // The picture's own size; the rows may already be smaller (a JPEG's reduced decode).
    DecodedSize sizes;
    sizes.width = ownWidth != 0 ? ownWidth : rows.width;
    sizes.height = ownWidth != 0 ? ownHeight : rows.height;
    if (keepAlpha && (sizes.width > largest || sizes.height > largest))
        return DecodeFailure::TooLarge;
    FitInside(sizes.width, sizes.height, largest, sizes.usedWidth, sizes.usedHeight);
    const std::size_t bytes = std::size_t(sizes.usedWidth) * sizes.usedHeight * 4;
    unsigned char* packed = target(sizes, bytes);
    if (packed == nullptr) return DecodeFailure::TooLarge;
    if (sizes.usedWidth == rows.width && sizes.usedHeight == rows.height)
        PackRows(rows.pixels, rows.layout, rows.width, rows.height, rows.flip, packed);
    else
        PackScaledRows(rows.pixels, rows.layout, rows.width, rows.height, rows.flip,
                       sizes.usedWidth, sizes.usedHeight, packed);
    if (keepAlpha && rows.layout.bytes == 4)
        CopyAlpha(rows.pixels, rows.width, rows.height, rows.flip, packed);
    out = sizes;
    return DecodeFailure::None;
} catch (const std::bad_alloc&) {
    return DecodeFailure::TooLarge;
}
