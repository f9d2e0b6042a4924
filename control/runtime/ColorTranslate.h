// Colour values as hosts give them: a plain RGB value (red in the low byte), or a reference
// to one of the desktop's system colours (high byte 0x80, index in the low byte), which is
// resolved to a concrete colour before it is used.
#pragma once

#include "control/runtime/Duvu.h"

namespace duvu {

// E_INVALIDARG for a value that names no colour: an unknown system colour, a palette index
// (there is no palette here) or any other high byte.
HRESULT TranslateColor(OLE_COLOR color, std::uint32_t& rgb);

}  // namespace duvu
