#include "engine/JpegSegments.h"

#include <cstring>

bool ForEachJpegSegment(const unsigned char* data, std::size_t size,
                        const std::function<bool(unsigned marker, const unsigned char* payload,
                                                 std::size_t length)>& segment) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    std::size_t at = 2;
    // Each step moves forward by at least two bytes, so the walk always ends.
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return true;  // not a marker: the head is over
        const unsigned marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return true;           // scan or end: no more head
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers with no length
            at += 2;
            continue;
        }
        const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) return true;
        if (!segment(marker, data + at + 4, length - 2)) return true;
        at += 2 + length;
    }
    return true;
}

TiffBlock::TiffBlock(const unsigned char* data, std::size_t size) : data_(data), size_(size) {
    if (size < 8) return;
    if (std::memcmp(data, "II", 2) == 0)
        bigEndian_ = false;
    else if (std::memcmp(data, "MM", 2) == 0)
        bigEndian_ = true;
    else
        return;
    std::uint32_t magic = 0, first = 0;
    if (!U16(2, magic) || magic != 42 || !U32(4, first)) return;
    first_ = first;
    ok_ = first_ + 2 <= size_;
}

bool TiffBlock::U16(std::size_t offset, std::uint32_t& value) const {
    if (offset > size_ || size_ - offset < 2) return false;
    const unsigned char* p = data_ + offset;
    value = bigEndian_ ? (std::uint32_t(p[0]) << 8 | p[1]) : (std::uint32_t(p[1]) << 8 | p[0]);
    return true;
}

bool TiffBlock::U32(std::size_t offset, std::uint32_t& value) const {
    std::uint32_t high = 0, low = 0;
    if (offset > size_ || size_ - offset < 4) return false;
    if (bigEndian_) {
        U16(offset, high);
        U16(offset + 2, low);
    } else {
        U16(offset, low);
        U16(offset + 2, high);
    }
    value = high << 16 | low;
    return true;
}

namespace {

// Bytes per value of each TIFF field type; 0 for unknown types.
std::size_t TypeSize(std::uint32_t type) {
    constexpr std::size_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

}  // namespace

bool TiffBlock::Find(std::size_t directory, std::uint32_t tag, Entry& entry) const {
    std::uint32_t count = 0;
    if (!U16(directory, count)) return false;
    // A directory is read once, straight through: no chain is followed, so no loop can form.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = directory + 2 + std::size_t(i) * 12;
        std::uint32_t entryTag = 0;
        if (!U16(at, entryTag)) return false;
        if (entryTag != tag) continue;
        std::uint32_t type = 0, values = 0, offset = 0;
        if (!U16(at + 2, type) || !U32(at + 4, values) || !U32(at + 8, offset)) return false;
        const std::size_t bytes = TypeSize(type) * std::size_t(values);
        if (TypeSize(type) == 0 || values > size_) return false;
        entry.type = type;
        entry.count = values;
        entry.valueOffset = bytes <= 4 ? at + 8 : offset;
        return entry.valueOffset <= size_ && size_ - entry.valueOffset >= bytes;
    }
    return false;
}
