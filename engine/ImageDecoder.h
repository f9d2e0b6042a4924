// Decoding a still image's bytes into packed 8-bit RGBA rows (alpha opaque), bottom row first,
// fitted into the largest texture. The image library runs in a helper process of its own
// (see ImageHelperClient.h), so that no picture can crash, hang or exhaust the player. No GL
// here.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/ImageHelperClient.h"
#include "protocol/ImageMessages.h"

// Starts the helper early, so that its start-up overlaps other work; once per process,
// whoever asks first. The image library itself is loaded only in the helper.
void StartImageHelper();

class DecodedImage;

// Told of a picture's rows once they are ready, so that they can move on (to a texture).
class PackedRowsObserver {
  public:
    virtual ~PackedRowsObserver() = default;
    // The sizes are known and the rows follow: nothing fails after this call.
    virtual void Begin(const DecodedImage& image) = 0;
    // Rows first .. first + count - 1 of Pixels() hold their final values.
    virtual void Rows(const DecodedImage& image, unsigned first, unsigned count) = 0;
};

class DecodedImage {
  public:
    DecodedImage() = default;
    ~DecodedImage();
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    unsigned width = 0, height = 0;               // the picture's own size
    unsigned usedWidth = 0, usedHeight = 0;       // the size of the pixels below
    DecodeFailure failure = DecodeFailure::None;  // why the last decode failed
    const unsigned char* Pixels() const;          // usedWidth x usedHeight RGBA, packed rows
    // Replaces the picture with one composed after decoding (turned upright, or a pair put
    // side by side): `pixels` holds usedWidth x usedHeight RGBA, bottom row first.
    void Assign(unsigned width, unsigned height, unsigned usedWidth, unsigned usedHeight,
                std::vector<unsigned char>&& pixels);

  private:
    friend struct HelperDecode;
    MappedPixels pixels_;                  // as the helper sent them
    std::vector<unsigned char> composed_;  // or as Assign gave them
};

// ilType is the image library's type; flipHint whether the format normally stores its top
// row first (used only where the library cannot say). A picture wider or taller than
// `largest` is scaled down to fit, keeping its proportions. False for anything that does not
// decode, with the reason in out.failure. `helper` defaults to the process's shared one.
// With an observer, the pixels are there only while it is told of them.
bool DecodeImage(unsigned ilType, bool flipHint, const unsigned char* data, std::size_t size,
                 unsigned largest, DecodedImage& out, PackedRowsObserver* observer = nullptr,
                 ImageHelperClient* helper = nullptr);

// The player's own artwork: as DecodeImage, but the texels keep the picture's alpha, and a
// picture larger than `largest` fails (TooLarge) rather than being scaled.
bool DecodeArtwork(unsigned ilType, const unsigned char* data, std::size_t size, unsigned largest,
                   DecodedImage& out, ImageHelperClient* helper = nullptr);
