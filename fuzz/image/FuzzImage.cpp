// The still-image path on untrusted bytes: the first byte picks an entry of the extension
// table, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ImageDecoder.h"
#include "engine/ImageTypes.h"

namespace {
const char* const kNames[] = {"a.bmp", "a.gif", "a.jpg", "a.pnm", "a.png", "a.psd",
                              "a.psp", "a.sgi", "a.tga", "a.tif", "a.raw"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    InitialiseImageLibrary();
    const ImageTypeEntry* type = FindImageType(kNames[data[0] % std::size(kNames)]);
    DecodedImage image;
    // A small ceiling keeps the scaling path busy without huge allocations.
    DecodeImage(type->ilType, type->flip, data + 1, size - 1, 256, image);
    return 0;
}
