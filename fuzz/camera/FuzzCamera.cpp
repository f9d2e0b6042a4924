// Camera files on untrusted bytes: the multi-picture index and the EXIF orientation, on the
// whole file and on each picture the index names, and the turning and pairing that follow
// them, on pictures made from the bytes. The decoder between the two is fuzzed on its own
// (its hangs are the picture helper's to bound, not a fault of these readers).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ExifOrientation.h"
#include "engine/ImageDecoder.h"
#include "engine/MpoIndex.h"
#include "engine/PictureTransform.h"

namespace {

// A small picture whose size and pixels come from the bytes.
void PictureFrom(const std::uint8_t* data, std::size_t size, unsigned salt, DecodedImage& out) {
    const unsigned width = 1 + (size > 0 ? (data[0] + salt) % 17 : 0);
    const unsigned height = 1 + (size > 1 ? (data[1] + salt) % 13 : 0);
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = size > 0 ? data[i % size] : 0;
    out.Assign(width + salt, height, width, height, std::move(pixels));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureRange first, second;
    int orientations[2] = {ReadExifOrientation(data, size), 1};
    if (FindMpoPictures(data, size, first, second)) {
        // The ranges must lie inside the bytes: reading through them shows any that do not.
        orientations[0] = ReadExifOrientation(data + first.offset, first.size);
        orientations[1] = ReadExifOrientation(data + second.offset, second.size);
    }
    DecodedImage left, right, pair;
    PictureFrom(data, size, 0, left);
    PictureFrom(data, size, 5, right);
    for (int i = 0; i < 2; ++i)
        if (orientations[i] < 1 || orientations[i] > 8) __builtin_trap();
    OrientPicture(left, orientations[0]);
    OrientPicture(right, orientations[1]);
    CombineSideBySide(left, right, pair);
    if (pair.usedWidth != left.usedWidth + right.usedWidth) __builtin_trap();
    return 0;
}
