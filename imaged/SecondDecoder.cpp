/*
 * Decodes 16-bit Photoshop and SGI pictures with its own readers, and BMP through stb_image, into
 * top-down RGB of 8 bits a channel. DecodeWithSecondDecoder looks at the leading bytes and picks a
 * path. The deep readers check the header, bound the pixel count before they allocate, then unpack
 * one channel row at a time into a scratch row and spread it over the interleaved output. The
 * output picture is filled in as the last step, so a failed decode leaves it as the entry point
 * reset it. The calls share no state.
 */
#include "imaged/SecondDecoder.h"

#include <IL/il.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "protocol/ImageCheck.h"

// Only the formats it is here for (deep PSD is read below): every decoder left out
// is code no picture can reach.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb_image refuses to load a picture with a side longer than this.
#define STBI_MAX_DIMENSIONS 65535
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

std::uint32_t Big16(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 8) | p[1];
}
std::uint32_t Big32(const unsigned char* p) {
    return (Big16(p) << 16) | Big16(p + 2);
}

// Unpacks one PackBits run-length row of `bytes` bytes from [in, end) into out; false when
// the data ends early or runs over the row.
bool UnpackBits(const unsigned char*& in, const unsigned char* end, unsigned char* out,
                std::size_t bytes) {
    // `in` is the caller's own cursor and ends just past this row's data, which is how the next
    // call finds its row. The row has to be filled exactly: a packet that would cross its end is
    // refused.
    std::size_t done = 0;
    while (done < bytes) {
        if (in >= end) return false;
        // Read as signed: 0 to 127 copies the next header + 1 bytes, -1 to -127 repeats the next
        // byte 1 - header times. So 0x02 copies three bytes, and 0xFE (-2) repeats one byte three
        // times. -128 is a filler that produces nothing.
        const int header = static_cast<signed char>(*in++);
        if (header >= 0) {
            const std::size_t count = std::size_t(header) + 1;
            // Both limits are tested before the copy. `bytes - done` cannot wrap, because the loop
            // runs only while done is the smaller.
            if (count > bytes - done || std::size_t(end - in) < count) return false;
            std::copy(in, in + count, out + done);
            in += count;
            done += count;
        } else if (header != -128) {
            const std::size_t count = std::size_t(1 - header);
            if (count > bytes - done || in >= end) return false;
            std::fill(out + done, out + done + count, *in++);
            done += count;
        }
    }
    return true;
}

// The composite picture of a Photoshop file of 16 bits a channel, grey or RGB, raw or run-
// length coded: the image library decodes such files to wrong colours and stb_image reads
// only the raw ones.
DecodeFailure DecodeDeepPsd(const unsigned char* data, std::size_t size,
                            unsigned long long mostPixels, SecondPicture& out) {
    // The fixed header is 26 bytes, so every offset read below up to data + 25 is inside the data.
    if (size < 26 || std::memcmp(data, "8BPS", 4) != 0 || Big16(data + 4) != 1)
        return DecodeFailure::Damaged;
    const unsigned fileChannels = Big16(data + 12), depth = Big16(data + 22),
                   mode = Big16(data + 24);
    const std::uint64_t height = Big32(data + 14), width = Big32(data + 18);
    if (depth != 16 || (mode != 1 && mode != 3)) return DecodeFailure::Unsupported;
    const unsigned channels = mode == 3 ? 3 : 1;
    if (fileChannels < channels || fileChannels > 56 || width == 0 || height == 0)
        return DecodeFailure::Damaged;
    // Both sides are below 2^32, so the 64-bit product cannot overflow. Once it is bounded here,
    // the buffer sizes derived from it are bounded too.
    if (width * height > mostPixels) return DecodeFailure::TooLarge;
    // Colour mode data, image resources, layers and masks: each a length and its bytes.
    std::size_t at = 26;
    for (int section = 0; section < 3; ++section) {
        // The first test keeps `size - at - 4` from wrapping, and the second keeps `at` from
        // passing `size`, which the next round's subtraction relies on.
        if (size - at < 4 || Big32(data + at) > size - at - 4) return DecodeFailure::Damaged;
        at += 4 + Big32(data + at);
    }
    if (size - at < 2) return DecodeFailure::Damaged;
    const unsigned compression = Big16(data + at);
    at += 2;
    if (compression > 1) return DecodeFailure::Unsupported;
    const std::size_t rowBytes = std::size_t(width) * 2;
    const std::uint64_t rows = height * channels;
    const unsigned char* in = data + at;
    const unsigned char* end = data + size;
    if (compression == 1) {
        // Every row's byte count, for all channels of the file; the rows follow in order.
        const std::uint64_t table = std::uint64_t(height) * fileChannels * 2;
        // The table is skipped unread, since each PackBits row shows its own end by filling up. It
        // covers every channel in the file, including those that are not decoded.
        if (std::uint64_t(end - in) < table) return DecodeFailure::Damaged;
        in += table;
    } else if (std::uint64_t(end - in) < rows * rowBytes) {
        return DecodeFailure::Damaged;
    }
    auto* rgb = static_cast<unsigned char*>(std::malloc(std::size_t(width * height * 3)));
    if (rgb == nullptr) return DecodeFailure::TooLarge;
    // Frees the buffer on the early returns below.
    std::unique_ptr<unsigned char, void (*)(void*)> owned(rgb, std::free);
    std::vector<unsigned char> row(rowBytes);
    // Channels are stored whole, one after the other, so each pass fills every third byte of the
    // output. Channels past the first one or three, such as alpha, come later in the data and are
    // not reached.
    for (unsigned channel = 0; channel < channels; ++channel)
        for (std::uint64_t y = 0; y < height; ++y) {
            const unsigned char* samples = in;
            if (compression == 1) {
                if (!UnpackBits(in, end, row.data(), rowBytes)) return DecodeFailure::Damaged;
                samples = row.data();
            } else {
                in += rowBytes;
            }
            unsigned char* target = rgb + std::size_t(y * width) * 3;
            for (std::uint64_t x = 0; x < width; ++x, samples += 2) {
                // Scales 0..65535 to 0..255, rounding to nearest: 128 gives 0, 129 gives 1, 32768
                // gives 128 and 65535 gives 255. The largest intermediate, 16744192, fits 32 bits.
                const auto level =
                    static_cast<unsigned char>((Big16(samples) * 255 + 32767) / 65535);
                if (channels == 3)
                    target[3 * x + channel] = level;
                else
                    target[3 * x] = target[3 * x + 1] = target[3 * x + 2] = level;
            }
        }
    out.width = unsigned(width);
    out.height = unsigned(height);
    out.rgb = std::move(owned);
    return DecodeFailure::None;
}

// One run-length coded SGI row of `count` samples of `bytes` bytes each, from [in, end).
bool UnpackSgiRow(const unsigned char* in, const unsigned char* end, unsigned bytes,
                  std::uint64_t count, std::vector<std::uint32_t>& out) {
    // Packet headers are as wide as the samples, so one reader serves both. `out` must already
    // hold `count` entries.
    auto sample = [bytes](const unsigned char* p) { return bytes == 2 ? Big16(p) : p[0]; };
    std::uint64_t done = 0;
    while (done < count) {
        if (end - in < bytes) return false;
        const std::uint32_t header = sample(in);
        in += bytes;
        // The low seven bits are the run length, and bit 0x80 tells literals from a repeat: 0x0083
        // is followed by three samples, 0x0003 by one sample to be written three times.
        const std::uint64_t run = header & 0x7F;
        if (run == 0 || run > count - done) return run == 0 && done == count;
        if ((header & 0x80) != 0) {
            if (std::uint64_t(end - in) < run * bytes) return false;
            for (std::uint64_t i = 0; i < run; ++i, in += bytes) out[done++] = sample(in);
        } else {
            if (end - in < bytes) return false;
            const std::uint32_t value = sample(in);
            in += bytes;
            for (std::uint64_t i = 0; i < run; ++i) out[done++] = value;
        }
    }
    return true;
}

// An SGI picture of 16 bits a channel, raw or run-length coded, which the image library
// refuses: grey or RGB, alpha left out, rows stored bottom row first.
DecodeFailure DecodeDeepSgi(const unsigned char* data, std::size_t size,
                            unsigned long long mostPixels, SecondPicture& out) {
    constexpr std::size_t kHeader = 512;
    if (size < kHeader || Big16(data) != 474 || data[3] != 2) return DecodeFailure::Damaged;
    const bool rle = data[2] == 1;
    const std::uint64_t width = Big16(data + 6), height = Big16(data + 8),
                        planes = std::max(1u, Big16(data + 10));
    const unsigned dimension = Big16(data + 4);
    if (width == 0 || (dimension > 1 && height == 0) || planes > 4 || data[2] > 1 ||
        Big32(data + 104) != 0)
        return DecodeFailure::Unsupported;
    // A one-dimensional picture is a single row, whatever its height field says.
    const std::uint64_t rows = dimension == 1 ? 1 : height;
    if (width * rows > mostPixels) return DecodeFailure::TooLarge;
    // Two planes are read as grey from the first, four as RGB from the first three.
    const unsigned channels = planes >= 3 ? 3 : 1;
    const std::uint64_t table = rows * planes * 4;
    // Run-length files carry two tables of four-byte entries, row starts and row lengths. Both
    // must fit, though only the starts are used.
    if (rle ? size - kHeader < 2 * table : size - kHeader < width * rows * planes * 2)
        return DecodeFailure::Damaged;
    auto* rgb = static_cast<unsigned char*>(std::malloc(std::size_t(width * rows * 3)));
    if (rgb == nullptr) return DecodeFailure::TooLarge;
    std::unique_ptr<unsigned char, void (*)(void*)> owned(rgb, std::free);
    std::vector<std::uint32_t> row(width);
    for (unsigned channel = 0; channel < channels; ++channel)
        for (std::uint64_t y = 0; y < rows; ++y) {
            // Planes follow one another: with 100 rows, row 5 of the second plane has index 105.
            const std::uint64_t index = channel * rows + y;
            if (rle) {
                const std::uint64_t start = Big32(data + kHeader + 4 * index);
                // Starts count from the beginning of the file, so rows may lie in any order. A
                // row's data is bounded by the end of the file, not by its table length.
                if (start >= size || !UnpackSgiRow(data + start, data + size, 2, width, row))
                    return DecodeFailure::Damaged;
            } else {
                const unsigned char* in = data + kHeader + index * width * 2;
                for (std::uint64_t x = 0; x < width; ++x) row[x] = Big16(in + 2 * x);
            }
            // Bottom row first in the file, top row first here.
            unsigned char* target = rgb + std::size_t((rows - 1 - y) * width) * 3;
            for (std::uint64_t x = 0; x < width; ++x) {
                const auto level = static_cast<unsigned char>((row[x] * 255 + 32767) / 65535);
                if (channels == 3)
                    target[3 * x + channel] = level;
                else
                    target[3 * x] = target[3 * x + 1] = target[3 * x + 2] = level;
            }
        }
    out.width = unsigned(width);
    out.height = unsigned(rows);
    out.rgb = std::move(owned);
    return DecodeFailure::None;
}

}  // namespace

// Looks at four bytes only; DecodeDeepSgi checks the rest of the header itself.
bool IsDeepSgi(const unsigned char* data, std::size_t size) {
    return size >= 4 && Big16(data) == 474 && data[3] == 2;
}

// Goes by type alone, so a yes is no promise: a PSD or SGI file of 8 bits a channel passes here,
// yet ends as Unsupported, because stb_image is built for BMP only.
bool SecondDecoderReads(unsigned ilType) {
    return ilType == IL_BMP || ilType == IL_PSD || ilType == IL_SGI;
}

DecodeFailure DecodeWithSecondDecoder(const unsigned char* data, std::size_t size,
                                      unsigned long long mostPixels, SecondPicture& out) {
    out = SecondPicture{};
    // stb_image takes the length as an int.
    if (data == nullptr || size == 0 || size > std::size_t(INT_MAX)) return DecodeFailure::Damaged;
    if (size >= 26 && std::memcmp(data, "8BPS", 4) == 0 && Big16(data + 22) == 16)
        return DecodeDeepPsd(data, size, mostPixels, out);
    if (IsDeepSgi(data, size)) return DecodeDeepSgi(data, size, mostPixels, out);
    int width = 0, height = 0, channels = 0;
    // Reads the dimensions without decoding, so that the pixel limit applies before stb_image
    // allocates the picture.
    if (stbi_info_from_memory(data, int(size), &width, &height, &channels) == 0)
        return DecodeFailure::Unsupported;
    if (width <= 0 || height <= 0) return DecodeFailure::Damaged;
    if ((unsigned long long)width * (unsigned long long)height > mostPixels)
        return DecodeFailure::TooLarge;
    // The final 3 asks for RGB whatever the file holds; `channels` receives the file's own count.
    unsigned char* rgb = stbi_load_from_memory(data, int(size), &width, &height, &channels, 3);
    if (rgb == nullptr) return DecodeFailure::Damaged;
    out.width = unsigned(width);
    out.height = unsigned(height);
    // The deleter travels with the pointer: stb_image's buffer goes back through its own free
    // function, those of the deep readers through std::free.
    out.rgb = std::unique_ptr<unsigned char, void (*)(void*)>(rgb, stbi_image_free);
    return DecodeFailure::None;
}
