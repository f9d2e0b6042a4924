// The light helper's stand-in for the libvips helper's decoders: every picture for them is
// handed on, undecoded.
#include "imaged/FullDecode.h"

void InitialiseFullDecode() {}

DecodeFailure DecodeFull(unsigned, const unsigned char*, std::size_t, bool, unsigned long long,
                         KeptRows&, SecondPicture&, DecodedRows&) {
    return DecodeFailure::HandedOn;
}
