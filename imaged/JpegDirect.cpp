#include "imaged/JpegDirect.h"

// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "imaged/PixelPacking.h"

namespace {

// The decoder's errors end the decode through a jump back to its start; a warning that the
// data ended early makes the picture a damaged one rather than one filled with grey.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool cut;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<Errors*>(info->err)->cut = true;
}

constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned char kIccSignature[] = "ICC_PROFILE";  // with its terminating zero

bool HasColourProfile(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next)
        if (marker->marker == kIccMarker && marker->data_length >= sizeof kIccSignature &&
            std::memcmp(marker->data, kIccSignature, sizeof kIccSignature) == 0)
            return true;
    return false;
}

// The largest of the decoder's reductions that keeps the picture at least usedWidth x
// usedHeight.
unsigned Reduction(unsigned width, unsigned height, unsigned usedWidth, unsigned usedHeight) {
    for (unsigned denominator : {8u, 4u, 2u})
        if ((width + denominator - 1) / denominator >= usedWidth &&
            (height + denominator - 1) / denominator >= usedHeight)
            return denominator;
    return 1;
}

// Only plain locals live here: the decoder's jump back skips no destructor.
JpegDirect Run(jpeg_decompress_struct& info, Errors& errors, const unsigned char* data,
               std::size_t size, unsigned largest, unsigned long long mostPixels, unsigned& width,
               unsigned& height, const ByteSource& target, const ByteSource& scratch,
               unsigned& rowsWidth, unsigned& rowsHeight, DecodeFailure& failure) {
    if (setjmp(errors.jump) != 0) {
        failure = DecodeFailure::Damaged;
        return JpegDirect::Failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, kIccMarker, sizeof kIccSignature);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        failure = DecodeFailure::Damaged;
        return JpegDirect::Failed;
    }
    const unsigned long long pixels =
        static_cast<unsigned long long>(info.image_width) * info.image_height;
    if (pixels == 0 || pixels > mostPixels) {
        failure = pixels == 0 ? DecodeFailure::Damaged : DecodeFailure::TooLarge;
        return JpegDirect::Failed;
    }
    const bool plain = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_GRAYSCALE;
    if (!plain || HasColourProfile(info)) return JpegDirect::NotHere;
    width = info.image_width;
    height = info.image_height;
    unsigned usedWidth = 0, usedHeight = 0;
    FitInside(width, height, largest, usedWidth, usedHeight);
    const bool fits = usedWidth == width && usedHeight == height;
    info.out_color_space = JCS_EXT_RGBX;  // the fourth byte comes as 255
    info.scale_num = 1;
    info.scale_denom = fits ? 1 : Reduction(width, height, usedWidth, usedHeight);
    jpeg_start_decompress(&info);
    if (info.output_components != 4 ||
        (fits && (info.output_width != width || info.output_height != height))) {
        failure = DecodeFailure::Damaged;
        return JpegDirect::Failed;
    }
    rowsWidth = info.output_width;
    rowsHeight = info.output_height;
    const std::size_t rowBytes = std::size_t(rowsWidth) * 4;
    unsigned char* texels = (fits ? target : scratch)(rowBytes * rowsHeight);
    if (texels == nullptr) {
        failure = DecodeFailure::TooLarge;
        return JpegDirect::Failed;
    }
    // Texels bottom row first: each row the decoder gives goes to its place from the end.
    // Reduced rows stay top row first for the packing.
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        const unsigned first = info.output_scanline;
        const unsigned count = std::min(16u, info.output_height - first);
        for (unsigned i = 0; i < count; ++i)
            rows[i] = texels + rowBytes * (fits ? rowsHeight - 1 - (first + i) : first + i);
        if (jpeg_read_scanlines(&info, rows, count) == 0) break;
    }
    if (errors.cut || info.output_scanline < info.output_height) {
        failure = DecodeFailure::Damaged;
        return JpegDirect::Failed;
    }
    jpeg_finish_decompress(&info);
    return fits ? JpegDirect::Done : JpegDirect::Rows;
}

}  // namespace

JpegDirect DecodeJpegDirect(const unsigned char* data, std::size_t size, unsigned largest,
                            unsigned long long mostPixels, unsigned& width, unsigned& height,
                            const ByteSource& target, const ByteSource& scratch,
                            unsigned& rowsWidth, unsigned& rowsHeight, DecodeFailure& failure) {
    failure = DecodeFailure::None;
    width = height = rowsWidth = rowsHeight = 0;
    jpeg_decompress_struct info{};
    Errors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    const JpegDirect result = Run(info, errors, data, size, largest, mostPixels, width, height,
                                  target, scratch, rowsWidth, rowsHeight, failure);
    jpeg_destroy_decompress(&info);
    return result;
}
