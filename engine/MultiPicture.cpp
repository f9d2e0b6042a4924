#include "engine/MultiPicture.h"

#include <IL/il.h>

#include "engine/ExifOrientation.h"
#include "engine/MpoIndex.h"
#include "engine/PictureTransform.h"

bool DecodeUprightJpeg(const unsigned char* data, std::size_t size, unsigned largest,
                       DecodedImage& out) {
    if (!DecodeImage(IL_JPG, true, data, size, largest, out)) return false;
    OrientPicture(out, ReadExifOrientation(data, size));
    return true;
}

MultiPictureResult DecodeMultiPicture(const unsigned char* data, std::size_t size, unsigned largest,
                                      DecodedImage& out) {
    PictureRange first, second;
    if (FindMpoPictures(data, size, first, second)) {
        DecodedImage left, right;
        const unsigned half = largest / 2;
        if (DecodeUprightJpeg(data + first.offset, first.size, half, left)) {
            if (DecodeUprightJpeg(data + second.offset, second.size, half, right)) {
                CombineSideBySide(left, right, out);
                return MultiPictureResult::Pair;
            }
            // Shown alone, the first picture may take the whole of the largest size.
            return DecodeUprightJpeg(data + first.offset, first.size, largest, out)
                       ? MultiPictureResult::Flat
                       : MultiPictureResult::Failed;
        }
        // A decoder that overran its time, or a helper that is gone, would do so again on
        // the same picture.
        if (left.failure == DecodeFailure::TookTooLong ||
            left.failure == DecodeFailure::HelperFailed) {
            out.failure = left.failure;
            return MultiPictureResult::Failed;
        }
    }
    // The decoder stops at the first picture's end, whatever the index said its size was.
    return DecodeUprightJpeg(data, size, largest, out) ? MultiPictureResult::Flat
                                                       : MultiPictureResult::Failed;
}
