/*
 * Chooses a test by image type and reads only the file's framing, never its picture data; types
 * without a test of their own pass.
 */
#include "engine/ImageCheck.h"

#include <IL/il.h>

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Every chunk (length, type, data, CRC) must lie inside the file, up to and including IEND.
bool PngLooksComplete(const unsigned char* data, std::size_t size) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return false;
    std::size_t at = sizeof kSignature;
    // The length test below keeps `at` from passing `size`, so this subtraction cannot wrap. With
    // 45 bytes, 37 remain after the signature; a 13-byte IHDR moves `at` to 33, and an empty IEND
    // takes the last 12. Bytes after IEND are ignored, and CRCs are not computed.
    while (size - at >= 12) {
        std::uint32_t length = BigEndian32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
        bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + std::size_t(length);
        if (end) return true;
    }
    return false;
}

bool JpegLooksComplete(const unsigned char* data, std::size_t size) {
    // Only the start marker and a least length are tested.
    return size >= 4 && data[0] == 0xFF && data[1] == 0xD8;
}

}  // namespace

bool ImageBytesLookComplete(unsigned ilType, const unsigned char* data, std::size_t size) {
    if (data == nullptr || size == 0) return false;
    switch (ilType) {
        case IL_PNG:
            return PngLooksComplete(data, size);
        case IL_JPG:
            return JpegLooksComplete(data, size);
        default:
            return true;
    }
}
