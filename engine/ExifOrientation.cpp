/*
 * Walks a JPEG's segments to the first APP1 block with the Exif signature and reads the
 * orientation from its first TIFF directory, keeping 1 unless each check passes.
 */
#include "engine/ExifOrientation.h"

#include <cstdint>
#include <cstring>

#include "engine/JpegSegments.h"

namespace {

constexpr unsigned kApp1 = 0xE1;
constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kShort = 3;

}  // namespace

int ReadExifOrientation(const unsigned char* data, std::size_t size) {
    int orientation = 1;
    ForEachJpegSegment(
        data, size, [&](unsigned marker, const unsigned char* payload, std::size_t length) {
            if (marker != kApp1 || length < 6 || std::memcmp(payload, "Exif\0\0", 6) != 0)
                return true;
            // TIFF offsets count from just after the six signature bytes: a 20-byte payload leaves
            // a 14-byte block.
            TiffBlock block(payload + 6, length - 6);
            TiffBlock::Entry entry;
            std::uint32_t value = 0;
            // Only the first directory describes the picture itself; no chain is followed.
            if (block.ok() && block.Find(block.FirstDirectory(), kOrientationTag, entry) &&
                entry.type == kShort && entry.count >= 1 && block.U16(entry.valueOffset, value) &&
                value >= 1 && value <= 8)
                orientation = int(value);
            // The first Exif block ends the walk even if its orientation is unusable.
            return false;
        });
    return orientation;
}
