// The still-image path that runs on untrusted bytes: the checks, the choice of decoder by
// content, the decoders (libvips, the old image library, the second decoder) and the
// packing, as the picture helper runs them. The first byte picks an entry of the
// extension table (its low seven bits) and whether the picture keeps its alpha, as the
// player's artwork does (its top bit); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ImageTypes.h"
#include "imaged/LibraryDecode.h"
#include "protocol/ImageCheck.h"

namespace {
const char* const kNames[] = {"a.bmp", "a.gif",  "a.jpg",  "a.pnm", "a.png",
                              "a.psd", "a.psp",  "a.sgi",  "a.tga", "a.tif",
                              "a.raw", "a.webp", "a.avif", "a.jxl", "a.ppm"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const bool initialised = (InitialiseDecoder(), true);
    (void)initialised;
    const ImageTypeEntry* type = FindImageType(kNames[(data[0] & 0x7F) % std::size(kNames)]);
    const bool keepAlpha = (data[0] & 0x80) != 0;
    // The size a header declares ahead of the decode, as a window takes it before the picture.
    std::uint32_t declaredWidth = 0, declaredHeight = 0;
    DeclaredPictureSize(type->ilType, data + 1, size - 1, declaredWidth, declaredHeight);
    std::vector<unsigned char> pixels;
    DecodedSize sizes;
    DecoderBuffers buffers;
    // A small ceiling keeps the scaling path busy without huge allocations.
    DecodeWithLibrary(
        type->ilType, type->flip, data + 1, size - 1, 256, sizes,
        [&pixels](const DecodedSize&, std::size_t bytes) {
            pixels.resize(bytes);
            return pixels.data();
        },
        buffers, keepAlpha);
    return 0;
}
