// A structural check of an image file's bytes before the image library decodes them. Some of
// the library's decoders spin for minutes on a truncated file (a PNG chunk whose length runs
// past the end of the file is read byte by byte); files that cannot be complete are refused
// here instead, as are headers that one decoder is known to mishandle and headers that
// declare a picture so large that merely allocating it would exhaust memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/ImageMessages.h"

// Far beyond any camera's picture (a 7296 x 2736 side-by-side pair is 20 million), and small
// enough that a hostile header cannot make a decoder ask for gigabytes. Fuzzing builds take a
// smaller bound, so that the fuzzer spends its time on the decoders rather than on filling
// huge pictures that are refused the same way.
#ifdef DUOVUE_FUZZING_LIMITS
constexpr std::uint64_t kMostPicturePixels = std::uint64_t(1) << 22;
#else
constexpr std::uint64_t kMostPicturePixels = std::uint64_t(1) << 27;
#endif

// Picture types the image library has no number for, read only by the helper's other
// decoders; they travel in requests as the library's own types do.
constexpr unsigned kWebpImageType = 0x0480;
constexpr unsigned kHeifImageType = 0x0481;  // HEIC and AVIF alike
constexpr unsigned kJxlImageType = 0x0482;
constexpr unsigned kPamImageType = 0x0483;  // read by the helper's own decoder

// The type that the file's first bytes show; `named` (the type its name gives) where they
// show none, as a TGA's never do. Content decides: a PNG named .pbm is a PNG.
unsigned ContentImageType(unsigned named, const unsigned char* data, std::size_t size);

// Pictures are decoded by two helpers: a light one that starts fast (plain JPEG photos
// straight through libjpeg-turbo, the old image library's formats, PAM) and one that links
// libvips, whose hundred-odd libraries a plain photo should not wait for. The type is the one
// ContentImageType gives; the player's artwork (keepAlpha) never takes the JPEG shortcut. A
// JPEG that the light helper's direct path does not read comes back HandedOn, for the other.
enum class ImageHelperRole { Light, Libvips };
ImageHelperRole HelperFor(unsigned contentType, bool keepAlpha);

// False when the bytes cannot be a complete file of the given DevIL image type.
bool ImageBytesLookComplete(unsigned ilType, const unsigned char* data, std::size_t size);
// The same, with the reason: TooLarge for a header that declares more pixels than a picture
// may have, Damaged for a file that cannot be whole.
DecodeFailure CheckImageBytes(unsigned ilType, const unsigned char* data, std::size_t size);

// The pixels (width x height) the file's header declares, before any decoder reads it; 0 where
// the format's header is not read here or the bytes hold no size where it should be.
std::uint64_t DeclaredPicturePixels(unsigned ilType, const unsigned char* data, std::size_t size);

// The width and height the header of a PNG or JPEG file declares, which its decoders give the
// picture as they are: read before the decode, it lets a window take the picture's size while
// the picture still decodes. False for other types, whose headers may declare something else
// (a GIF's screen, a PSD's channels), and where the bytes hold no whole size.
bool DeclaredPictureSize(unsigned ilType, const unsigned char* data, std::size_t size,
                         std::uint32_t& width, std::uint32_t& height);

// False when the file's first bytes cannot begin a file of the given type (a movie named
// clip.bmp.avi, say), so that it is not read whole as a picture first. Types without a
// signature of their own always pass, as does any file that begins as a picture of another
// type (its content decides). `size` may be less than the whole file.
bool ImageHeaderMayBe(unsigned ilType, const unsigned char* data, std::size_t size);
constexpr std::size_t kImageHeaderBytes = 32;  // ImageHeaderMayBe never looks further

// A PNM file's header: magic, width, height and, but for bitmaps, the largest sample.
struct PnmHeader {
    char kind = 0;                        // '1' to '6'
    std::uint64_t values[3] = {0, 0, 0};  // width, height, largest sample
    std::size_t samples = 0;              // where binary samples start
};

// False unless the bytes begin with a whole PNM header.
bool ReadPnmHeader(const unsigned char* data, std::size_t size, PnmHeader& header);
