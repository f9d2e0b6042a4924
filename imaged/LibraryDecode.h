// The helper's decode of one picture: the checks that keep the decoders out of their known
// faults, the choice of decoder by the file's content (libvips for the formats it reads, where
// the helper links it; the direct JPEG path, the old image library and a second decoder for
// the rest), scaling to fit and packing into RGBA.
#pragma once

#include <cstddef>
#include <functional>

#include "imaged/KeptRows.h"
#include "imaged/SecondDecoder.h"
#include "protocol/ImageMessages.h"

// Once, before the first decode.
void InitialiseDecoder();

struct DecodedSize {
    unsigned width = 0, height = 0;          // the picture's own size
    unsigned usedWidth = 0, usedHeight = 0;  // the size of the packed pixels
};

// Where the packed pixels go: asked once for usedWidth * usedHeight * 4 bytes when the sizes
// are known; null when that much cannot be had.
using PixelTarget = std::function<unsigned char*(const DecodedSize&, std::size_t bytes)>;

// The decoders' own rows of the last picture. Freeing those of a large photo takes a good part
// of the time its packing does: the helper answers first and frees them after.
class DecoderBuffers {
  public:
    DecoderBuffers() = default;
    ~DecoderBuffers() { Release(); }
    DecoderBuffers(const DecoderBuffers&) = delete;
    DecoderBuffers& operator=(const DecoderBuffers&) = delete;
    void Release();
    // Also the memory kept for the next picture's rows.
    void ReleaseKept();
    std::size_t Kept() const { return kept_.Kept(); }

  private:
    friend DecodeFailure DecodeWithLibrary(unsigned, bool, const unsigned char*, std::size_t,
                                           unsigned, DecodedSize&, const PixelTarget&,
                                           DecoderBuffers&, bool);
    unsigned image_ = 0;  // the image library's name for it, 0 for none
    SecondPicture second_;
    KeptRows kept_;
};

// Decodes `data`, a file of the image library's type ilType unless its content says another
// (flipHint: the format normally stores
// its top row first, used where the library cannot say) into opaque RGBA rows, bottom row
// first, scaled down to fit `largest` keeping its proportions. With keepAlpha the rows keep
// the picture's own alpha, and a picture larger than `largest` is TooLarge instead. The
// decoders' rows stay in `buffers` until it is released (or the next decode). HandedOn, with
// nothing decoded, for a picture only the libvips helper reads when this one does not link it.
DecodeFailure DecodeWithLibrary(unsigned ilType, bool flipHint, const unsigned char* data,
                                std::size_t size, unsigned largest, DecodedSize& size_out,
                                const PixelTarget& target, DecoderBuffers& buffers,
                                bool keepAlpha = false);
