// Camera files on untrusted bytes: the multi-picture index, the EXIF orientation, and the
// whole multi-picture decode that follows them (both pictures, turned and put side by side).
#include <cstddef>
#include <cstdint>

#include "engine/ExifOrientation.h"
#include "engine/ImageDecoder.h"
#include "engine/MpoIndex.h"
#include "engine/MultiPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureRange first, second;
    if (FindMpoPictures(data, size, first, second)) {
        // The ranges must lie inside the bytes: reading them shows any that do not.
        volatile unsigned char sink = data[second.offset + second.size - 1];
        sink = data[first.offset + first.size - 1];
        (void)sink;
    }
    const int orientation = ReadExifOrientation(data, size);
    if (orientation < 1 || orientation > 8) __builtin_trap();
    InitialiseImageLibrary();
    DecodedImage image;
    // A small ceiling keeps the scaling path busy without huge allocations.
    DecodeMultiPicture(data, size, 256, image);
    return 0;
}
