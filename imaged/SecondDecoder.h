// A second decoder for valid files the image library refuses or gets wrong: bitmaps with the
// version 4 and 5 headers that current tools write (stb_image), Photoshop and SGI files of 16
// bits a channel (read here).
#pragma once

#include <cstddef>
#include <memory>

#include "protocol/ImageMessages.h"

struct SecondPicture {
    unsigned width = 0, height = 0;
    // width x height 8-bit RGB pixels, rows packed, top row first.
    std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, nullptr};
};

// An SGI file of 16 bits a channel, which only this decoder reads.
bool IsDeepSgi(const unsigned char* data, std::size_t size);

// Which file types it reads (the image library's type numbers).
bool SecondDecoderReads(unsigned ilType);

// Decodes a whole file of one of those types; `mostPixels` bounds what it may allocate.
DecodeFailure DecodeWithSecondDecoder(const unsigned char* data, std::size_t size,
                                      unsigned long long mostPixels, SecondPicture& out);
