// The helper's decode of the formats libvips reads itself (JPEG, PNG, GIF, TIFF, WebP,
// HEIF/AVIF, JPEG XL, PNM): colours made sRGB from whatever the file holds (an embedded ICC
// profile, CMYK, Lab, grey, a palette, 16-bit or floating-point samples), the picture turned
// as its orientation tag says, the first composed frame of an animation.
#pragma once

#include <cstddef>

#include "protocol/ImageMessages.h"

// Once, before the sandbox is entered: the library loads its modules and sets up its types
// here, so that no decode opens a file by path.
void InitialiseVips();

// Whether the type (as ContentImageType gives it) is read here.
bool VipsReads(unsigned ilType);

// A decoded picture's rows, top row first: 8-bit RGB, or RGBA where the alpha is kept. Their
// memory is kept for the next picture (fresh pages for a large photo cost a fifth of its
// decode) until ReleaseKept.
class VipsRows {
  public:
    VipsRows() = default;
    ~VipsRows() { ReleaseKept(); }
    VipsRows(const VipsRows&) = delete;
    VipsRows& operator=(const VipsRows&) = delete;
    // No rows any more; their memory stays.
    void Release();
    void ReleaseKept();
    std::size_t Kept() const { return capacity_; }
    // At least `bytes` of the kept memory (null when that much cannot be had), also lent to
    // the JPEG path's reduced rows.
    unsigned char* Reserve(std::size_t bytes);
    const unsigned char* pixels() const { return width > 0 ? memory_ : nullptr; }
    unsigned width = 0, height = 0, bands = 0;

  private:
    friend DecodeFailure DecodeWithVips(const unsigned char*, std::size_t, bool, bool,
                                        unsigned long long, VipsRows&);
    unsigned char* memory_ = nullptr;
    std::size_t capacity_ = 0;
};

// Decodes a whole file. keepAlpha: RGBA rows with the picture's own alpha (opaque where it
// has none); otherwise RGB, the colours under any transparency as they are. upright: the
// orientation tag is applied (the player turns JPEG pictures itself, eye by eye). `mostPixels`
// bounds the picture's declared size before its pixels are decoded.
DecodeFailure DecodeWithVips(const unsigned char* data, std::size_t size, bool keepAlpha,
                             bool upright, unsigned long long mostPixels, VipsRows& out);
