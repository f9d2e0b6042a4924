// The helper's own PAM reader on untrusted bytes: the header reader and the decoder must
// agree (a picture decodes only from a header that reads, at its size), and the engine's
// check of the same bytes must never pass a file whose samples are not all there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imaged/PamDecode.h"
#include "protocol/ImageCheck.h"
#include "protocol/PamHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PamHeader header;
    const bool read = ReadPamHeader(data, size, header);
    if (read && (header.samples > size || header.width == 0 || header.height == 0 ||
                 header.depth == 0 || header.largest == 0 || header.largest > 65535))
        std::abort();
    const bool whole = CheckImageBytes(kPamImageType, data, size) == DecodeFailure::None;
    if (whole && read && size - header.samples < header.RasterBytes()) std::abort();
    SecondPicture picture;
    const DecodeFailure failure = DecodePam(data, size, std::uint64_t(1) << 22, picture);
    if (failure == DecodeFailure::None) {
        if (!read || picture.rgb == nullptr || picture.width != header.width ||
            picture.height != header.height)
            std::abort();
        // Every pixel is written: reading them all is what the sanitizers watch.
        unsigned sum = 0;
        const std::size_t bytes = std::size_t(picture.width) * picture.height * 3;
        for (std::size_t i = 0; i < bytes; ++i) sum += picture.rgb.get()[i];
        if (sum == ~0u) std::abort();
    }
    return 0;
}
