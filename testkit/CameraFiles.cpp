#include "testkit/CameraFiles.h"

#include "testkit/TestSupport.h"

namespace testsupport {
namespace {

// Appends numbers in the byte order of the block being written.
struct Writer {
    bool bigEndian;
    std::string bytes;
    void U16(std::uint32_t v) {
        if (bigEndian)
            bytes += {char(v >> 8), char(v)};
        else
            bytes += {char(v), char(v >> 8)};
    }
    void U32(std::uint32_t v) {
        if (bigEndian) {
            U16(v >> 16);
            U16(v & 0xFFFF);
        } else {
            U16(v & 0xFFFF);
            U16(v >> 16);
        }
    }
    void Header() {
        bytes += bigEndian ? "MM" : "II";
        U16(42);
        U32(8);  // the first directory follows at once
    }
    // One directory entry: tag, type, count and the value (or its offset).
    void Entry(std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value,
               bool shortValue = false) {
        U16(tag);
        U16(type);
        U32(count);
        if (shortValue) {
            U16(value);
            U16(0);
        } else {
            U32(value);
        }
    }
};

std::string Segment(unsigned marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length)} + payload;
}

// The JPEG with a segment put right after its start marker.
std::string Inserted(const std::string& jpeg, const std::string& segment) {
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace

std::string WithExifOrientation(const std::string& jpeg, int orientation, bool bigEndian) {
    Writer w{bigEndian, {}};
    w.Header();
    w.U16(1);
    w.Entry(0x0112, 3, 1, std::uint32_t(orientation), true);
    w.U32(0);  // no further directory
    return Inserted(jpeg, Segment(0xE1, std::string("Exif\0\0", 6) + w.bytes));
}

std::string MakeMpo(const std::string& first, const std::string& second,
                    const MpoIndexShape& shape) {
    Writer w{shape.bigEndian, {}};
    w.Header();
    constexpr std::uint32_t kEntriesAt = 8 + 2 + 3 * 12 + 4;
    w.U16(3);
    w.Entry(0xB000, 7, 4, 0);  // version, overwritten below
    w.Entry(0xB001, 4, 1, 2);
    w.Entry(0xB002, 7, shape.entryCount * 16, kEntriesAt);
    w.U32(0);
    w.bytes.replace(8 + 2 + 8, 4, "0100");
    const std::string payloadHead = std::string("MPF\0", 4);
    // The index's size is known before its values: two entries of 16 bytes.
    const std::size_t segmentSize = 4 + payloadHead.size() + w.bytes.size() + 32;
    const std::uint32_t firstSize = std::uint32_t(first.size() + segmentSize);
    const std::uint32_t blockStart = 2 + 4 + 4;  // start marker, segment head, "MPF\0"
    w.U32(0x20030000);                           // the primary picture
    w.U32(firstSize);
    w.U32(0);
    w.U32(0);
    w.U32(0x00020002);  // a disparity picture: the other eye
    w.U32(std::uint32_t(std::int64_t(second.size()) + shape.secondSizeShift));
    w.U32(std::uint32_t(std::int64_t(firstSize - blockStart) + shape.secondOffsetShift));
    w.U32(0);
    return Inserted(first, Segment(0xE2, payloadHead + w.bytes)) + second;
}

std::string JpegBytes(const Picture& picture, const std::string& scratchFolder) {
    const std::string path = scratchFolder + "/scratch-camera.jpg";
    if (!SavePicture(picture, path)) return {};
    return ReadBytes(path);
}

}  // namespace testsupport
