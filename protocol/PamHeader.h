// The header of a portable arbitrary map (a PAM, "P7"): lines of a keyword and its value,
// ended by ENDHDR, then the samples, big-endian, one or two bytes each as the largest value
// needs, rows top first. Shared by the engine's checks and the helper's decoder, so that
// both agree on where a header ends and how many bytes its picture needs.
#pragma once

#include <cstddef>
#include <cstdint>

struct PamHeader {
    std::uint64_t width = 0, height = 0, depth = 0, largest = 0;
    std::size_t samples = 0;  // where the first sample is
    // Bytes of the whole picture (the most a count can hold where it would overflow); 0 when
    // the header was not read.
    std::uint64_t RasterBytes() const {
        const std::uint64_t tuple = depth * (largest > 255 ? 2 : 1);
        if (tuple == 0) return 0;
        const std::uint64_t pixels = width * height;  // each below 2^32
        return pixels > ~std::uint64_t(0) / tuple ? ~std::uint64_t(0) : pixels * tuple;
    }
};

// A header's longest reach: a file whose ENDHDR lies further is refused.
constexpr std::size_t kLongestPamHeader = 8192;

// False unless the bytes begin with a whole, consistent header: each of WIDTH, HEIGHT, DEPTH
// and MAXVAL once, within their bounds (MAXVAL up to 65535), no keyword of another kind, and
// a tuple type whose depth, where the type is one of the standard ones, is the header's.
bool ReadPamHeader(const unsigned char* data, std::size_t size, PamHeader& header);
