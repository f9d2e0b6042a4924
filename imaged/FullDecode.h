// The decoders only the libvips helper holds: libvips itself, and the packed grey TIFF reader
// for what it refuses. The light helper links FullDecodeAbsent.cpp in their place, so that it
// starts without libvips' hundred-odd libraries, and hands such pictures on.
#pragma once

#include <cstddef>

#include "imaged/DecodedRows.h"
#include "imaged/KeptRows.h"
#include "imaged/SecondDecoder.h"
#include "protocol/ImageMessages.h"

// Once, before the sandbox is entered.
void InitialiseFullDecode();

// Decodes a whole file of a type HelperFor gives the libvips helper, or a JPEG the direct path
// does not read, into `rows` (whose memory is `kept`'s or `second`'s). HandedOn where these
// decoders are not linked in.
DecodeFailure DecodeFull(unsigned ilType, const unsigned char* data, std::size_t size,
                         bool keepAlpha, unsigned long long mostPixels, KeptRows& kept,
                         SecondPicture& second, DecodedRows& rows);
