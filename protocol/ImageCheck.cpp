#include "protocol/ImageCheck.h"

#include <IL/il.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "protocol/PamHeader.h"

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
    while (size - at >= 12) {
        std::uint32_t length = BigEndian32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
        bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + std::size_t(length);
        if (end) return true;
    }
    return false;
}

std::uint32_t LittleEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// The library's raw layout: width, height, depth (32-bit little-endian), bytes per pixel and
// bytes per channel, then the samples. Its loader frees the image twice when the header
// names a shape it cannot make, so only plausible headers with all their samples pass.
bool RawLooksComplete(const unsigned char* data, std::size_t size) {
    constexpr std::size_t kHeader = 14;
    if (size < kHeader) return false;
    std::uint64_t width = LittleEndian32(data), height = LittleEndian32(data + 4),
                  depth = LittleEndian32(data + 8);
    unsigned bpp = data[12], bpc = data[13];
    if (width == 0 || height == 0 || depth != 1 || bpp < 1 || bpp > 4) return false;
    if (bpc != 1 && bpc != 2 && bpc != 4) return false;
    if (width > 65536 || height > 65536) return false;
    return width * height * bpp * bpc <= size - kHeader;
}

bool IsPnmSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments from `at`; false at the end of the data.
bool SkipPnmSpace(const unsigned char* data, std::size_t size, std::size_t& at) {
    for (;;) {
        if (at >= size) return false;
        if (data[at] == '#') {
            while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
        } else if (IsPnmSpace(data[at])) {
            ++at;
        } else {
            return true;
        }
    }
}

}  // namespace

// The decoder's header reader never stops at the end of the data inside a comment: the
// header must be complete.
bool ReadPnmHeader(const unsigned char* data, std::size_t size, PnmHeader& header) {
    if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') return false;
    header.kind = char(data[1]);
    const bool bitmap = header.kind == '1' || header.kind == '4';
    const int wanted = bitmap ? 2 : 3;
    // Tokens stand apart: the decoder reads "P53" or "255x" otherwise than a check would.
    if (!IsPnmSpace(data[2]) && data[2] != '#') return false;
    std::size_t at = 2;
    for (int n = 0; n < wanted; ++n) {
        if (!SkipPnmSpace(data, size, at)) return false;
        if (data[at] < '0' || data[at] > '9') return false;
        while (at < size && data[at] >= '0' && data[at] <= '9') {
            header.values[n] = header.values[n] * 10 + (data[at] - '0');
            if (header.values[n] > 65535) return false;
            ++at;
        }
        if (at >= size) return false;  // the samples must follow
        // One white space character ends the header; a comment may end the other values.
        const bool last = n == wanted - 1;
        if (!IsPnmSpace(data[at]) && (last || data[at] != '#')) return false;
    }
    if (header.values[0] == 0 || header.values[1] == 0 || (!bitmap && header.values[2] == 0))
        return false;
    // One white space character ends the header of a binary file.
    header.samples = at + 1;
    return true;
}

namespace {

// Every sample the header promises must be there: the decoder reads past the end of a short
// file, and frees its image twice on some.
bool PnmLooksComplete(const unsigned char* data, std::size_t size) {
    PnmHeader header;
    if (!ReadPnmHeader(data, size, header)) return false;
    const std::uint64_t width = header.values[0], height = header.values[1];
    const std::uint64_t channels = header.kind == '3' || header.kind == '6' ? 3 : 1;
    const std::uint64_t wanted = width * height * channels;
    if (header.kind >= '4') {
        const std::uint64_t bytes = header.kind == '4' ? (width + 7) / 8 * height
                                                       : wanted * (header.values[2] > 255 ? 2 : 1);
        return header.samples <= size && size - header.samples >= bytes;
    }
    // Text samples: a bitmap's are single digits, run together or not; the others are
    // numbers apart.
    std::uint64_t found = 0;
    std::size_t at = header.samples - 1;
    while (found < wanted && SkipPnmSpace(data, size, at)) {
        if (data[at] < '0' || data[at] > '9') return false;
        ++found;
        if (header.kind == '1')
            ++at;
        else
            while (at < size && data[at] >= '0' && data[at] <= '9') ++at;
    }
    return found >= wanted;
}

std::uint32_t BigEndian16(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 8) | p[1];
}
std::uint32_t LittleEndian16(const unsigned char* p) {
    return p[0] | (std::uint32_t(p[1]) << 8);
}

// The picture size a header declares, read before the decoder allocates room for it; 0 x 0
// where the format is not one of these or the size is not where it should be.
struct DeclaredSize {
    std::uint64_t width = 0, height = 0;
    bool truncated = false;  // the file ends inside its fixed header
};

// Walks the markers from the start of image to the start of scan, skipping stray bytes as
// the decoder does. The decoder's reader never reports the end of the data while it looks
// for a marker, so a file whose headers run off its end would keep it searching for ever.
bool WalkJpegHeaders(const unsigned char* data, std::size_t size, DeclaredSize* declared) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    bool frame = false;
    std::size_t at = 2;
    while (at + 1 < size) {
        if (data[at] != 0xFF || data[at + 1] == 0xFF) {  // stray byte or fill
            ++at;
            continue;
        }
        unsigned marker = data[at + 1];
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 ||
            (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || at + 4 > size) return false;  // ends before any picture data
        std::size_t length = BigEndian16(data + at + 2);
        if (length < 2 || at + 2 + length > size) return false;
        bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader && length >= 7) {
            frame = true;
            if (declared) *declared = {BigEndian16(data + at + 7), BigEndian16(data + at + 5)};
        }
        if (marker == 0xDA) return frame && at + 2 + length < size;
        at += 2 + length;
    }
    return false;
}

DeclaredSize JpegDeclaredSize(const unsigned char* data, std::size_t size) {
    DeclaredSize declared;
    WalkJpegHeaders(data, size, &declared);
    return declared;
}

bool JpegLooksComplete(const unsigned char* data, std::size_t size) {
    return WalkJpegHeaders(data, size, nullptr);
}

// Shortest fixed header of each format whose size is read here.
std::size_t ShortestHeader(unsigned ilType) {
    switch (ilType) {
        case IL_GIF:
            return 13;
        case IL_BMP:
            return 26;
        case IL_TGA:
            return 18;
        case IL_SGI:
            return 512;
        case IL_PSD:
            return 26;
        default:
            return 0;
    }
}

DeclaredSize HeaderDeclaredSize(unsigned ilType, const unsigned char* d, std::size_t size) {
    if (size < ShortestHeader(ilType)) return {0, 0, true};
    switch (ilType) {
        case IL_GIF:
            if (size >= 10) return {LittleEndian16(d + 6), LittleEndian16(d + 8)};
            break;
        case IL_PNG:
            if (size >= 24) return {BigEndian32(d + 16), BigEndian32(d + 20)};
            break;
        case IL_BMP:
            if (size >= 26 && LittleEndian32(d + 14) >= 40) {
                std::int32_t height = static_cast<std::int32_t>(LittleEndian32(d + 22));
                std::uint64_t h = height < 0 ? 0 - std::int64_t(height) : height;
                return {LittleEndian32(d + 18), h};
            }
            break;
        case IL_TGA:
            if (size >= 16) return {LittleEndian16(d + 12), LittleEndian16(d + 14)};
            break;
        case IL_SGI:
            if (size >= 12)
                return {BigEndian16(d + 6), BigEndian16(d + 8) * std::max(1u, BigEndian16(d + 10))};
            break;
        case IL_PSD:
            if (size >= 26)
                return {BigEndian32(d + 18),
                        BigEndian32(d + 14) * std::max(1u, BigEndian16(d + 12))};
            break;
        case IL_JPG:
            return JpegDeclaredSize(d, size);
        default:
            break;
    }
    return {};
}

constexpr std::uint64_t kMostPixels = kMostPicturePixels;

}  // namespace

namespace {

// The structure checks of the formats whose decoders are known to misread a short file.
bool WholeFile(unsigned ilType, const unsigned char* data, std::size_t size) {
    switch (ilType) {
        case IL_PNG:
            return PngLooksComplete(data, size);
        case IL_JPG:
            return JpegLooksComplete(data, size);
        case IL_RAW:
            return RawLooksComplete(data, size);
        case IL_PNM:
            // Floating-point maps have a header of their own, read by a decoder that checks it.
            return (size > 2 && (data[1] == 'F' || data[1] == 'f')) || PnmLooksComplete(data, size);
        case kPamImageType: {
            PamHeader pam;
            return ReadPamHeader(data, size, pam) && size - pam.samples >= pam.RasterBytes();
        }
        default:
            return true;
    }
}

// The size a header declares that is not read at a fixed place.
void ReadTextHeaderSize(unsigned ilType, const unsigned char* data, std::size_t size,
                        DeclaredSize& declared) {
    PnmHeader pnm;
    PamHeader pam;
    if (ilType == IL_PNM && ReadPnmHeader(data, size, pnm))
        declared = {pnm.values[0], pnm.values[1]};
    else if (ilType == kPamImageType && ReadPamHeader(data, size, pam))
        declared = {pam.width, pam.height};
}

}  // namespace

bool ImageBytesLookComplete(unsigned ilType, const unsigned char* data, std::size_t size) {
    return CheckImageBytes(ilType, data, size) == DecodeFailure::None;
}

DecodeFailure CheckImageBytes(unsigned named, const unsigned char* data, std::size_t size) {
    if (data == nullptr || size == 0) return DecodeFailure::Damaged;
    const unsigned ilType = ContentImageType(named, data, size);
    DeclaredSize declared = HeaderDeclaredSize(ilType, data, size);
    // A file that cannot be whole is damaged, whatever its first bytes seem to declare.
    if (declared.truncated || !WholeFile(ilType, data, size)) return DecodeFailure::Damaged;
    ReadTextHeaderSize(ilType, data, size, declared);
    return declared.width * declared.height > kMostPixels ? DecodeFailure::TooLarge
                                                          : DecodeFailure::None;
}

std::uint64_t DeclaredPicturePixels(unsigned ilType, const unsigned char* data, std::size_t size) {
    if (data == nullptr || size == 0) return 0;
    DeclaredSize declared = HeaderDeclaredSize(ilType, data, size);
    ReadTextHeaderSize(ilType, data, size, declared);
    if (declared.truncated || declared.width > 0xFFFFFFFFu || declared.height > 0xFFFFFFFFu)
        return 0;
    return declared.width * declared.height;
}

bool DeclaredPictureSize(unsigned ilType, const unsigned char* data, std::size_t size,
                         std::uint32_t& width, std::uint32_t& height) {
    if (data == nullptr || (ilType != IL_PNG && ilType != IL_JPG)) return false;
    const DeclaredSize declared = HeaderDeclaredSize(ilType, data, size);
    if (declared.truncated || declared.width == 0 || declared.height == 0 ||
        declared.width > 0xFFFFFFFFu || declared.height > 0xFFFFFFFFu)
        return false;
    width = std::uint32_t(declared.width);
    height = std::uint32_t(declared.height);
    return true;
}

namespace {

// A run of bytes at a fixed place in the file.
struct Mark {
    std::size_t offset;
    const char* bytes;
    std::size_t length;
};

struct Signature {
    unsigned ilType;
    Mark first, second;  // what the file holds (the second with length 0 when there is none)
    // Strong enough to tell the type whatever the name: "P" alone only confirms a PNM name.
    bool decides = true;
};

// The ISO base media brands of still pictures; movies in the same box format carry others.
#define HEIF_BRAND(brand)                 \
    {                                     \
        kHeifImageType, {4, "ftyp", 4}, { \
            8, brand, 4                   \
        }                                 \
    }
#define PNM_KIND(kind)          \
    {                           \
        IL_PNM, {0, kind, 3}, { \
            0, "", 0            \
        }                       \
    }

const Signature kSignatures[] = {
    {IL_PNG, {0, "\x89PNG\r\n\x1a\n", 8}, {0, "", 0}},
    {IL_JPG, {0, "\xff\xd8", 2}, {0, "", 0}},
    {IL_BMP, {0, "BM", 2}, {0, "", 0}},
    {IL_GIF, {0, "GIF8", 4}, {0, "", 0}},
    {IL_TIF, {0, "II*\0", 4}, {0, "", 0}},
    {IL_TIF, {0, "MM\0*", 4}, {0, "", 0}},
    {IL_TIF, {0, "II+\0", 4}, {0, "", 0}},  // BigTIFF
    {IL_TIF, {0, "MM\0+", 4}, {0, "", 0}},
    {IL_PSD, {0, "8BPS", 4}, {0, "", 0}},
    {IL_PSP, {0, "Paint Shop Pro Image File", 25}, {0, "", 0}},
    {IL_SGI, {0, "\x01\xda", 2}, {0, "", 0}},
    {kWebpImageType, {0, "RIFF", 4}, {8, "WEBP", 4}},
    // Before the brands, which a PAM's comment could hold where a box's type is.
    {kPamImageType, {0, "P7\n", 3}, {0, "", 0}},
    HEIF_BRAND("heic"),
    HEIF_BRAND("heix"),
    HEIF_BRAND("heim"),
    HEIF_BRAND("heis"),
    HEIF_BRAND("hevc"),
    HEIF_BRAND("mif1"),
    HEIF_BRAND("msf1"),
    HEIF_BRAND("avif"),
    HEIF_BRAND("avis"),
    {kJxlImageType, {0, "\xff\x0a", 2}, {0, "", 0}},
    {kJxlImageType, {0, "\0\0\0\x0cJXL \r\n\x87\n", 12}, {0, "", 0}},
    PNM_KIND("P1\n"),
    PNM_KIND("P2\n"),
    PNM_KIND("P3\n"),
    PNM_KIND("P4\n"),
    PNM_KIND("P5\n"),
    PNM_KIND("P6\n"),
    PNM_KIND("P1 "),
    PNM_KIND("P2 "),
    PNM_KIND("P3 "),
    PNM_KIND("P4 "),
    PNM_KIND("P5 "),
    PNM_KIND("P6 "),
    PNM_KIND("P1\r"),
    PNM_KIND("P2\r"),
    PNM_KIND("P3\r"),
    PNM_KIND("P4\r"),
    PNM_KIND("P5\r"),
    PNM_KIND("P6\r"),
    PNM_KIND("PF\n"),
    PNM_KIND("Pf\n"),
    {IL_PNM, {0, "P", 1}, {0, "", 0}, false},
};

#undef HEIF_BRAND
#undef PNM_KIND

bool Holds(const Mark& mark, const unsigned char* data, std::size_t size) {
    return size >= mark.offset + mark.length &&
           std::memcmp(data + mark.offset, mark.bytes, mark.length) == 0;
}

bool Matches(const Signature& signature, const unsigned char* data, std::size_t size) {
    return Holds(signature.first, data, size) && Holds(signature.second, data, size);
}

}  // namespace

unsigned ContentImageType(unsigned named, const unsigned char* data, std::size_t size) {
    if (data == nullptr) return named;
    for (const Signature& signature : kSignatures)
        if (signature.decides && Matches(signature, data, size)) return signature.ilType;
    return named;
}

namespace {

// Read by libvips alone: colour management, orientation and the first composed frame.
constexpr unsigned kLibvipsTypes[] = {IL_PNG,         IL_GIF,         IL_TIF,       IL_PNM,
                                      kWebpImageType, kHeifImageType, kJxlImageType};

}  // namespace

ImageHelperRole HelperFor(unsigned contentType, bool keepAlpha) {
    if (keepAlpha && contentType == IL_JPG) return ImageHelperRole::Libvips;
    for (unsigned type : kLibvipsTypes)
        if (type == contentType) return ImageHelperRole::Libvips;
    return ImageHelperRole::Light;
}

bool ImageHeaderMayBe(unsigned ilType, const unsigned char* data, std::size_t size) {
    bool typeHasSignature = false;
    for (const Signature& signature : kSignatures) {
        if (signature.ilType != ilType) continue;
        typeHasSignature = true;
        if (Matches(signature, data, size)) return true;
    }
    return !typeHasSignature || ContentImageType(0, data, size) != 0;
}
