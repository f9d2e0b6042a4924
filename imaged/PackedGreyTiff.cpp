/*
 * Opens the TIFF from memory through callbacks that share one Bytes cursor, checks its tags, then
 * reads the scanlines in order and writes each grey pixel straight to its upright place in an RGB
 * buffer. The tag checks come before the pixel buffer is allocated, because its size and the bit
 * arithmetic rely on them. The picture reaches `out` only after the last row, so a failure leaves
 * it empty.
 */
#include "imaged/PackedGreyTiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The file's bytes as libtiff's client stream: read and seek within them, nothing written.
struct Bytes {
    const unsigned char* data;
    std::size_t size, at;
};

tsize_t ReadBytes(thandle_t handle, tdata_t buffer, tsize_t wanted) {
    auto* bytes = static_cast<Bytes*>(handle);
    if (wanted < 0) return -1;
    // Cut to what is left, so a read at the end returns 0. The subtraction cannot wrap because
    // SeekBytes keeps `at` no larger than `size`.
    const std::size_t count = std::min<std::size_t>(std::size_t(wanted), bytes->size - bytes->at);
    std::copy_n(bytes->data + bytes->at, count, static_cast<unsigned char*>(buffer));
    bytes->at += count;
    return tsize_t(count);
}

tsize_t WriteNothing(thandle_t, tdata_t, tsize_t) {
    return -1;
}

toff_t SeekBytes(thandle_t handle, toff_t offset, int whence) {
    auto* bytes = static_cast<Bytes*>(handle);
    std::uint64_t from = whence == SEEK_CUR ? bytes->at : whence == SEEK_END ? bytes->size : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return toff_t(-1);
    // libtiff seeks with unsigned offsets; a step back arrives as a wrapped sum.
    const std::uint64_t target = from + std::uint64_t(offset);
    // With `at` 10, a step of -4 arrives as 2^64 - 4 and the sum wraps to 6. Landing exactly on
    // `size` is allowed; a refused seek leaves the position unchanged.
    if (target > bytes->size) return toff_t(-1);
    bytes->at = std::size_t(target);
    return target;
}

int CloseNothing(thandle_t) {
    return 0;
}

toff_t SizeOfBytes(thandle_t handle) {
    return static_cast<Bytes*>(handle)->size;
}

int MapNothing(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void UnmapNothing(thandle_t, tdata_t, toff_t) {}

struct Closer {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// How each orientation (1 to 8) shows the stored rows: columns and rows exchanged first, then
// left and right, then top and bottom mirrored.
struct Turn {
    bool exchange, mirrorColumns, mirrorRows;
};

constexpr Turn kTurns[9] = {
    {false, false, false},  // no orientation: as stored
    {false, false, false}, {false, true, false}, {false, true, true}, {false, false, true},
    {true, false, false},  {true, true, false},  {true, true, true},  {true, false, true},
};

}  // namespace

DecodeFailure DecodePackedGreyTiff(const unsigned char* data, std::size_t size,
                                   unsigned long long mostPixels, SecondPicture& out) {
    out = SecondPicture{};
    Bytes bytes{data, size, 0};
    // The handle is declared after `bytes`, so it is closed while its stream still exists. The m
    // in the mode turns memory mapping off.
    std::unique_ptr<TIFF, Closer> tiff(TIFFClientOpen("picture", "rm", &bytes, ReadBytes,
                                                      WriteNothing, SeekBytes, CloseNothing,
                                                      SizeOfBytes, MapNothing, UnmapNothing));
    if (tiff == nullptr) return DecodeFailure::Damaged;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, orientation = 1;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1 ||
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits) != 1 ||
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric) != 1 ||
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar) != 1)
        return DecodeFailure::Damaged;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    const bool grey =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    if (!grey || (bits != 1 && bits != 2 && bits != 4) || samples != 2 ||
        planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tiff.get()))
        return DecodeFailure::Unsupported;
    if (width == 0 || height == 0) return DecodeFailure::Damaged;
    if (std::uint64_t(width) * height > mostPixels) return DecodeFailure::TooLarge;
    const std::uint64_t rowBytes = (std::uint64_t(width) * samples * bits + 7) / 8;
    // libtiff fills a row by its own scanline size, so that must equal the buffer's. Five pixels
    // at 1 bit a sample take 10 bits, rounded up to 2 bytes.
    if (TIFFScanlineSize64(tiff.get()) != rowBytes) return DecodeFailure::Damaged;

    // Values past 8 fall back to entry 0, as stored.
    const Turn turn = kTurns[orientation <= 8 ? orientation : 0];
    const std::uint32_t shownWidth = turn.exchange ? height : width,
                        shownHeight = turn.exchange ? width : height;
    auto* rgb = static_cast<unsigned char*>(std::malloc(std::size_t(width) * height * 3));
    if (rgb == nullptr) return DecodeFailure::TooLarge;
    std::unique_ptr<unsigned char, void (*)(void*)> owned(rgb, std::free);
    std::vector<unsigned char> row(rowBytes);
    const unsigned largest = (1u << bits) - 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff.get(), row.data(), y, 0) < 0) return DecodeFailure::Damaged;
        for (std::uint32_t x = 0; x < width; ++x) {
            // The grey sample is the first of each pixel's two, most significant bits first.
            const std::uint64_t bit = std::uint64_t(x) * samples * bits;
            // At 2 bits a sample, pixel 1 starts at bit 4 and is shifted down by 8 - 2 - 4 = 2. No
            // sample crosses a byte, since 1, 2 and 4 divide 8.
            const unsigned value = (row[bit / 8] >> (8 - bits - bit % 8)) & largest;
            // Rounded to the nearest level: at 2 bits, 1 gives (255 + 1) / 3 = 85.
            unsigned level = (value * 255 + largest / 2) / largest;
            if (photometric == PHOTOMETRIC_MINISWHITE) level = 255 - level;
            std::uint32_t u = turn.exchange ? y : x, v = turn.exchange ? x : y;
            // Mirroring uses the shown sizes, since u and v are already exchanged. With
            // orientation 6, a 3 by 2 picture shows as 2 by 3 and stored pixel (0, 0) lands at u =
            // 1, v = 0, the top right.
            if (turn.mirrorColumns) u = shownWidth - 1 - u;
            if (turn.mirrorRows) v = shownHeight - 1 - v;
            unsigned char* pixel = rgb + (std::size_t(v) * shownWidth + u) * 3;
            pixel[0] = pixel[1] = pixel[2] = static_cast<unsigned char>(level);
        }
    }
    out.width = shownWidth;
    out.height = shownHeight;
    out.rgb = std::move(owned);
    return DecodeFailure::None;
}
