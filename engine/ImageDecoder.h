// Decoding a still image's bytes into packed 8-bit RGBA rows (alpha opaque), bottom row first,
// fitted into the largest texture. No GL here, so untrusted files can be fuzzed without a window.
#pragma once

#include <cstddef>
#include <vector>

// Once per process, before any image is decoded: the library keeps process-wide state.
void InitialiseImageLibrary();

class DecodedImage {
  public:
    DecodedImage() = default;
    ~DecodedImage();
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    unsigned width = 0, height = 0;          // the picture's own size
    unsigned usedWidth = 0, usedHeight = 0;  // the size of the pixels below
    const unsigned char* Pixels() const;     // usedWidth x usedHeight RGBA, packed rows

  private:
    friend bool DecodeImage(unsigned, bool, const unsigned char*, std::size_t, unsigned,
                            DecodedImage&);
    std::vector<unsigned char> pixels_;
};

// ilType is the image library's type; flipHint whether the format normally stores its top
// row first (used only where the library cannot say). A picture wider or taller than
// `largest` is scaled down to fit, keeping its proportions. False for anything that does not
// decode.
bool DecodeImage(unsigned ilType, bool flipHint, const unsigned char* data, std::size_t size,
                 unsigned largest, DecodedImage& out);
