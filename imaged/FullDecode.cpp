#include "imaged/FullDecode.h"

#include <IL/il.h>

#include "imaged/PackedGreyTiff.h"
#include "imaged/VipsDecode.h"

void InitialiseFullDecode() {
    InitialiseVips();
}

DecodeFailure DecodeFull(unsigned ilType, const unsigned char* data, std::size_t size,
                         bool keepAlpha, unsigned long long mostPixels, KeptRows& kept,
                         SecondPicture& second, DecodedRows& rows) {
    // The player turns JPEG pictures upright itself, each eye of a pair on its own.
    DecodeFailure failure =
        DecodeWithVips(data, size, keepAlpha, ilType != IL_JPG, mostPixels, kept);
    if (failure == DecodeFailure::None)
        rows = {kept.pixels(), kept.bands == 4 ? PixelLayout{0, 1, 2, 4} : PixelLayout{0, 1, 2, 3},
                kept.width, kept.height, true};
    // libvips reads packed grey levels only without alpha; its reason stands for any other TIFF.
    if (ilType == IL_TIF && failure != DecodeFailure::None && failure != DecodeFailure::TooLarge) {
        const DecodeFailure packed = DecodePackedGreyTiff(data, size, mostPixels, second);
        if (packed != DecodeFailure::Unsupported) failure = packed;
        if (failure == DecodeFailure::None)
            rows = {second.rgb.get(), {0, 1, 2, 3}, second.width, second.height, true};
    }
    return failure;
}
