// Decoding a still image's bytes into packed 8-bit RGBA rows (alpha opaque), bottom row first,
// fitted into the largest texture. No GL here, so untrusted files can be fuzzed without a window.
#pragma once

#include <cstddef>
#include <vector>

// Once per process, before any image is decoded: the library keeps process-wide state.
void InitialiseImageLibrary();

class DecodedImage;

// Told of a picture's rows while they are packed, so that finished rows can move on (to a
// texture) while later ones are still being packed. Called on the decoding thread, in order.
class PackedRowsObserver {
  public:
    virtual ~PackedRowsObserver() = default;
    // The sizes are known and packing starts: nothing fails after this call.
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

    unsigned width = 0, height = 0;          // the picture's own size
    unsigned usedWidth = 0, usedHeight = 0;  // the size of the pixels below
    const unsigned char* Pixels() const;     // usedWidth x usedHeight RGBA, packed rows
    // Replaces the picture with one composed after decoding (turned upright, or a pair put
    // side by side): `pixels` holds usedWidth x usedHeight RGBA, bottom row first.
    void Assign(unsigned width, unsigned height, unsigned usedWidth, unsigned usedHeight,
                std::vector<unsigned char>&& pixels);

  private:
    friend bool DecodeImage(unsigned, bool, const unsigned char*, std::size_t, unsigned,
                            DecodedImage&, PackedRowsObserver*);
    std::vector<unsigned char> pixels_;
};

// ilType is the image library's type; flipHint whether the format normally stores its top
// row first (used only where the library cannot say). A picture wider or taller than
// `largest` is scaled down to fit, keeping its proportions. False for anything that does not
// decode.
bool DecodeImage(unsigned ilType, bool flipHint, const unsigned char* data, std::size_t size,
                 unsigned largest, DecodedImage& out, PackedRowsObserver* observer = nullptr);
