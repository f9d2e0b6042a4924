#include "engine/MpoIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/JpegSegments.h"

namespace {

constexpr unsigned kApp2 = 0xE2;
constexpr std::uint32_t kMpEntryTag = 0xB002;
constexpr std::size_t kEntryBytes = 16;
// Cameras write two to a few pictures; a larger count is read no further than this.
constexpr std::uint32_t kMostEntries = 64;

bool StartsAsJpeg(const unsigned char* data, std::size_t size, const PictureRange& range) {
    return range.size >= 4 && range.offset < size && size - range.offset >= range.size &&
           data[range.offset] == 0xFF && data[range.offset + 1] == 0xD8;
}

}  // namespace

bool FindMpoPictures(const unsigned char* data, std::size_t size, PictureRange& first,
                     PictureRange& second) {
    first = {0, size};
    second = {};
    bool found = false;
    ForEachJpegSegment(
        data, size, [&](unsigned marker, const unsigned char* payload, std::size_t length) {
            if (marker != kApp2 || length < 4 || std::memcmp(payload, "MPF", 4) != 0) return true;
            // Offsets in the index count from the block's first byte, after the identifier.
            const std::size_t base = std::size_t(payload + 4 - data);
            TiffBlock block(payload + 4, length - 4);
            TiffBlock::Entry entries;
            if (!block.ok() || !block.Find(block.FirstDirectory(), kMpEntryTag, entries))
                return false;
            const std::uint32_t count =
                std::min<std::uint32_t>(entries.count / kEntryBytes, kMostEntries);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::size_t at = entries.valueOffset + i * kEntryBytes;
                std::uint32_t pictureSize = 0, offset = 0;
                if (!block.U32(at + 4, pictureSize) || !block.U32(at + 8, offset)) break;
                if (i == 0) {
                    // The first picture starts the file; its offset is written as zero.
                    if (pictureSize >= 4 && pictureSize <= size) first.size = pictureSize;
                    continue;
                }
                if (offset == 0) continue;
                const PictureRange range{base + offset, pictureSize};
                if (StartsAsJpeg(data, size, range)) {
                    second = range;
                    found = true;
                    break;
                }
            }
            return false;  // only the first index counts
        });
    return found;
}
