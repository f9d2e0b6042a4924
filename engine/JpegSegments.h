// Walking the marker segments at the head of a JPEG file, and reading the TIFF-style tag
// blocks that camera segments (EXIF, the multi-picture index) carry. Pure functions over
// bytes: every offset is checked against the bytes given, so hostile files end the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Calls `segment` with each segment's marker (0xE0..0xEF for APP0..APP15, ...) and its payload
// (after the two length bytes), in file order, until the start of the scan or a segment that
// does not fit. A false return from `segment` ends the walk. False when the bytes do not
// start a JPEG file.
bool ForEachJpegSegment(const unsigned char* data, std::size_t size,
                        const std::function<bool(unsigned marker, const unsigned char* payload,
                                                 std::size_t length)>& segment);

// A TIFF-style block: byte order mark, the number 42 and the offset of its first directory;
// offsets inside it count from its first byte.
class TiffBlock {
  public:
    TiffBlock(const unsigned char* data, std::size_t size);
    bool ok() const { return ok_; }
    std::size_t size() const { return size_; }
    std::size_t FirstDirectory() const { return first_; }
    // False when the bytes are not inside the block.
    bool U16(std::size_t offset, std::uint32_t& value) const;
    bool U32(std::size_t offset, std::uint32_t& value) const;
    // Finds `tag` in the directory at `directory`: its type, count and the offset of its value
    // (inline values are at the entry's own value field). False when absent or out of range.
    struct Entry {
        std::uint32_t type = 0, count = 0;
        std::size_t valueOffset = 0;
    };
    bool Find(std::size_t directory, std::uint32_t tag, Entry& entry) const;

  private:
    const unsigned char* data_;
    std::size_t size_;
    bool ok_ = false, bigEndian_ = false;
    std::size_t first_ = 0;
};
