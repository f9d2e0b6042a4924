#include "engine/MultiPicture.h"

#include <IL/il.h>

#include <cstddef>

#include "engine/ExifOrientation.h"
#include "engine/MpoIndex.h"
#include "engine/PictureTransform.h"

bool DecodeUprightJpeg(const unsigned char* data, std::size_t size, unsigned largest,
                       DecodedImage& out) {
    if (!DecodeImage(IL_JPG, true, data, size, largest, out)) return false;
    OrientPicture(out, ReadExifOrientation(data, size));
    return true;
}

namespace {

// Side by side, each whole: the halves of a combined picture are of one size, so an eye of
// another size than the other is scaled to the other's. The common size is the larger eye's
// (by its pixels): the smaller is often a camera's reduced copy, and scaling the larger down
// to it would throw away the better picture's detail, while scaling the smaller up loses
// nothing it had.
void CombineEyes(const DecodedImage& left, const DecodedImage& right, DecodedImage& out) {
    if (left.usedWidth == right.usedWidth && left.usedHeight == right.usedHeight) {
        CombineSideBySide(left, right, out);
        return;
    }
    const bool leftLarger = std::size_t(left.usedWidth) * left.usedHeight >=
                            std::size_t(right.usedWidth) * right.usedHeight;
    const DecodedImage& larger = leftLarger ? left : right;
    const DecodedImage& smaller = leftLarger ? right : left;
    DecodedImage scaled;
    ScalePicture(smaller, larger.width, larger.height, larger.usedWidth, larger.usedHeight, scaled);
    if (leftLarger)
        CombineSideBySide(left, scaled, out);
    else
        CombineSideBySide(scaled, right, out);
}

}  // namespace

MultiPictureResult DecodeMultiPicture(const unsigned char* data, std::size_t size, unsigned largest,
                                      DecodedImage& out) {
    PictureRange first, second;
    if (FindMpoPictures(data, size, first, second)) {
        DecodedImage left, right;
        const unsigned half = largest / 2;
        if (DecodeUprightJpeg(data + first.offset, first.size, half, left)) {
            if (DecodeUprightJpeg(data + second.offset, second.size, half, right)) {
                CombineEyes(left, right, out);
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
