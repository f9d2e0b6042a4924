/*
 * Turns a picture file's bytes into RGBA rows by way of the helper process. Both public decode
 * functions go through HelperDecode::Run, which checks the bytes, sends them to the helper and
 * fills the DecodedImage from its answer. The rows then lie either in the helper's mapped memory
 * or, after Assign, in a vector the image owns.
 */
#include "engine/ImageDecoder.h"

#include <mutex>

#include "platform/Trace.h"
#include "protocol/ImageCheck.h"

void StartImageHelper() {
    static std::once_flag once;
    std::call_once(once, [] { SharedImageHelper().Start(); });
}

DecodedImage::~DecodedImage() = default;

// Composed rows win while there are any, which is why Run empties them before a new decode.
const unsigned char* DecodedImage::Pixels() const {
    return composed_.empty() ? pixels_.data() : composed_.data();
}

void DecodedImage::Assign(unsigned width_, unsigned height_, unsigned usedWidth_,
                          unsigned usedHeight_, std::vector<unsigned char>&& pixels) {
    width = width_;
    height = height_;
    usedWidth = usedWidth_;
    usedHeight = usedHeight_;
    composed_ = std::move(pixels);
    // Lets go of the helper's pixels; while they are held, the next request has to ask for fresh
    // ones.
    pixels_.Reset();
}

// DecodedImage's friend, so that Run can fill its private pixels.
struct HelperDecode {
    static bool Run(unsigned ilType, bool flipHint, bool keepAlpha, const unsigned char* data,
                    std::size_t size, unsigned largest, DecodedImage& out,
                    PackedRowsObserver* observer, ImageHelperClient* helper);
};

bool HelperDecode::Run(unsigned ilType, bool flipHint, bool keepAlpha, const unsigned char* data,
                       std::size_t size, unsigned largest, DecodedImage& out,
                       PackedRowsObserver* observer, ImageHelperClient* helper) {
    // Cleared before anything can fail, so a reused image never shows its previous picture after a
    // failed decode.
    out.width = out.height = out.usedWidth = out.usedHeight = 0;
    out.pixels_.Reset();
    out.composed_.clear();
    // The first line: what cannot be a whole file of its type never reaches the helper.
    out.failure = data == nullptr || size == 0 || size >= 0x7FFFFFFFu
                      ? DecodeFailure::Damaged
                      : CheckImageBytes(ilType, data, size);
    if (out.failure != DecodeFailure::None) {
        platform::Trace("picture refused before decoding: %s", DecodeFailureText(out.failure));
        return false;
    }
    // Sizes arrive here first and are copied only on success, so they stay zero after a failure.
    DecodeAnswer answer;
    out.failure =
        (helper != nullptr ? *helper : SharedImageHelper())
            .Decode(ilType, flipHint, largest, data, size, answer, out.pixels_, keepAlpha);
    if (out.failure != DecodeFailure::None) {
        platform::Trace("picture not decoded: %s", DecodeFailureText(out.failure));
        return false;
    }
    out.width = answer.width;
    out.height = answer.height;
    out.usedWidth = answer.usedWidth;
    out.usedHeight = answer.usedHeight;
    // The observer hears of a picture only after the decode has succeeded, and gets all its rows
    // in one call.
    if (observer != nullptr) {
        observer->Begin(out);
        observer->Rows(out, 0, out.usedHeight);
        // The rows have gone on: let the helper write the next picture over them.
        out.pixels_.Reset();
    }
    return true;
}

bool DecodeImage(unsigned ilType, bool flipHint, const unsigned char* data, std::size_t size,
                 unsigned largest, DecodedImage& out, PackedRowsObserver* observer,
                 ImageHelperClient* helper) {
    return HelperDecode::Run(ilType, flipHint, false, data, size, largest, out, observer, helper);
}

bool DecodeArtwork(unsigned ilType, const unsigned char* data, std::size_t size, unsigned largest,
                   DecodedImage& out, ImageHelperClient* helper) {
    // No observer is passed, so the pixels stay in `out` for the caller.
    return HelperDecode::Run(ilType, false, true, data, size, largest, out, nullptr, helper);
}
