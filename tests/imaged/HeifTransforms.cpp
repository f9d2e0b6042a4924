/*
 * Edits picture files held in strings: it adds rotation and mirror properties to the primary
 * picture of a HEIF file, and an orientation block to a JPEG. For HEIF, the positions of the
 * needed boxes are found in the unchanged input, then enlarged ipco and ipma boxes are spliced in.
 * The sizes of the enclosing boxes and the file offsets in iloc are corrected last. Those
 * corrections use the old positions, which hold because everything patched lies before the first
 * inserted byte.
 */
#include "tests/imaged/HeifTransforms.h"

#include <cstdint>
#include <vector>

namespace {

// Big-endian: the bytes 01 12 give 0x112. The cast keeps a byte of 0x80 or more from being
// sign-extended; a width of 0 gives 0.
std::uint64_t Read(const std::string& b, std::size_t at, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | std::uint8_t(b[at + i]);
    return value;
}

// Fills from the last byte backwards, so bits of the value beyond the given width are dropped.
void Write(std::string& b, std::size_t at, std::size_t bytes, std::uint64_t value) {
    for (std::size_t i = bytes; i-- > 0; value >>= 8) b[at + i] = char(value & 0xFF);
}

std::string Big(std::uint64_t value, std::size_t bytes) {
    std::string out(bytes, '\0');
    Write(out, 0, bytes, value);
    return out;
}

// `at` is where the box's header starts, and `size` includes that header.
struct Box {
    std::size_t at = 0, size = 0;
    bool found = false;
};

// The first box of the type among those in [start, end).
Box Find(const std::string& b, std::size_t start, std::size_t end, const char* type) {
    for (std::size_t at = start; at + 8 <= end;) {
        const std::size_t size = Read(b, at, 4);
        // A size below 8 could not cover the header, and 0 would keep the loop on the spot. The
        // special sizes 0 (to the end) and 1 (64-bit size follows) end the search here too.
        if (size < 8 || at + size > end) break;
        if (b.compare(at + 4, 4, type) == 0) return {at, size, true};
        at += size;
    }
    return {};
}

// Adds `grow` to every item's file offset: the boxes before the picture data grow by it.
bool ShiftLocations(std::string& b, const Box& iloc, std::uint64_t grow) {
    const unsigned version = std::uint8_t(b[iloc.at + 8]);
    std::size_t at = iloc.at + 12;
    // Four field widths packed in half bytes: 44 00 means offsets and lengths of 4 bytes, and no
    // base or index.
    const unsigned offsetSize = std::uint8_t(b[at]) >> 4, lengthSize = std::uint8_t(b[at]) & 15,
                   baseSize = std::uint8_t(b[at + 1]) >> 4,
                   indexSize = version >= 1 ? std::uint8_t(b[at + 1]) & 15 : 0;
    at += 2;
    const std::size_t idSize = version < 2 ? 2 : 4;
    const std::uint64_t items = Read(b, at, idSize);
    at += idSize;
    for (std::uint64_t i = 0; i < items; ++i) {
        at += idSize;
        unsigned method = 0;
        if (version >= 1) {
            method = Read(b, at, 2) & 15;
            at += 2;
        }
        at += 2;  // data reference
        // Only method 0 counts from the start of the file; other methods are relative to data that
        // moves along.
        const bool inFile = method == 0;
        // Extents are relative to the base, so where there is a base only it is shifted; shifting
        // both would add `grow` twice.
        if (inFile && baseSize != 0) Write(b, at, baseSize, Read(b, at, baseSize) + grow);
        at += baseSize;
        const std::uint64_t extents = Read(b, at, 2);
        at += 2;
        for (std::uint64_t e = 0; e < extents; ++e) {
            at += indexSize;
            if (inFile && baseSize == 0) Write(b, at, offsetSize, Read(b, at, offsetSize) + grow);
            at += offsetSize + lengthSize;
        }
        if (at > iloc.at + iloc.size) return false;
    }
    return true;
}

}  // namespace

std::string WithHeifTransforms(const std::string& heif, int rotation, int mirror) {
    const Box meta = Find(heif, 0, heif.size(), "meta");
    if (!meta.found) return {};
    // The children of meta start after 12 bytes, as it has version and flags behind its header;
    // iprp and ipco have only the 8-byte header.
    const std::size_t inside = meta.at + 12, end = meta.at + meta.size;
    const Box pitm = Find(heif, inside, end, "pitm"), iloc = Find(heif, inside, end, "iloc"),
              iprp = Find(heif, inside, end, "iprp");
    if (!pitm.found || !iloc.found || !iprp.found || iloc.at > iprp.at) return {};
    const Box ipco = Find(heif, iprp.at + 8, iprp.at + iprp.size, "ipco"),
              ipma = Find(heif, iprp.at + 8, iprp.at + iprp.size, "ipma");
    if (!ipco.found || !ipma.found || ipco.at > ipma.at) return {};
    const std::uint64_t primary =
        heif[pitm.at + 8] == 0 ? Read(heif, pitm.at + 12, 2) : Read(heif, pitm.at + 12, 4);

    // The new properties, numbered after those there are.
    std::uint64_t count = 0;
    // Properties are referred to by position, counted from 1. With five present, a rotation
    // becomes 6 and a mirror 7.
    for (std::size_t at = ipco.at + 8; at < ipco.at + ipco.size; at += Read(heif, at, 4)) {
        if (Read(heif, at, 4) < 8) return {};
        ++count;
    }
    std::string properties;
    std::vector<std::uint64_t> added;
    if (rotation >= 0) {
        properties += Big(9, 4) + "irot" + char(rotation & 3);
        added.push_back(++count);
    }
    if (mirror >= 0) {
        properties += Big(9, 4) + "imir" + char(mirror & 1);
        added.push_back(++count);
    }

    // The primary picture's associations, with the new ones last.
    const unsigned version = std::uint8_t(heif[ipma.at + 8]);
    const bool wide = (Read(heif, ipma.at + 9, 3) & 1) != 0;
    const std::size_t idSize = version < 1 ? 2 : 4;
    std::size_t at = ipma.at + 12;
    const std::uint64_t entries = Read(heif, at, 4);
    std::string associations = Big(entries, 4);
    at += 4;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t item = Read(heif, at, idSize);
        std::string entry = heif.substr(at, idSize);
        at += idSize;
        std::uint64_t n = std::uint8_t(heif[at++]);
        std::string list = heif.substr(at, n * (wide ? 2 : 1));
        at += list.size();
        if (item == primary)
            for (std::uint64_t index : added) {
                // The top bit marks the property as essential: index 6 is stored as 0x86, or as
                // 0x8006 in the wide form.
                list += wide ? Big(0x8000 | index, 2) : Big(0x80 | index, 1);
                ++n;
            }
        associations += entry + char(n) + list;
    }
    const std::string newIpma =
        Big(12 + associations.size(), 4) + "ipma" + heif.substr(ipma.at + 8, 4) + associations;
    // For example, both properties take 18 bytes and two narrow associations 2, so everything
    // behind moves by 20.
    const std::uint64_t grow = properties.size() + newIpma.size() - ipma.size;

    std::string out = heif.substr(0, ipco.at) + Big(ipco.size + properties.size(), 4) +
                      heif.substr(ipco.at + 4, ipco.size - 4) + properties +
                      heif.substr(ipco.at + ipco.size, ipma.at - ipco.at - ipco.size) + newIpma +
                      heif.substr(ipma.at + ipma.size);
    Write(out, iprp.at, 4, iprp.size + grow);
    Write(out, meta.at, 4, meta.size + grow);
    if (!ShiftLocations(out, iloc, grow)) return {};
    return out;
}

std::string WithExifOrientation(const std::string& jpeg, int orientation) {
    if (jpeg.size() < 2) return {};
    // A big-endian TIFF block of one directory entry: the orientation, a short.
    const std::string tiff = std::string("MM\0*", 4) + Big(8, 4) + Big(1, 2) + Big(0x112, 2) +
                             Big(3, 2) + Big(1, 4) + Big(unsigned(orientation), 2) + Big(0, 2) +
                             Big(0, 4);
    // The segment length counts its own two bytes: 6 of identifier, 26 of TIFF and 2 make 34.
    const std::string app1 = std::string("Exif\0\0", 6) + tiff;
    return jpeg.substr(0, 2) + "\xff\xe1" + Big(app1.size() + 2, 2) + app1 + jpeg.substr(2);
}
