/* The status codes as a host in C sees them through Duvu.h, for the C++ tests to compare with
 * their own constants. Each one is also checked here against its 32-bit pattern at compile
 * time, so that a code the enumeration cannot hold fails the build. */
#include "control/runtime/Duvu.h"

#define DUVU_STATUS(name, value) \
    _Static_assert((uint32_t)(name) == (uint32_t)(value), #name " keeps its bit pattern");
#include "platform/StatusCodes.h"
#undef DUVU_STATUS

#define DUVU_STATUS(name, value) name,
const HRESULT kStatusCodesInC[] = {
#include "platform/StatusCodes.h"
};
#undef DUVU_STATUS
const unsigned kStatusCodesInCCount = sizeof kStatusCodesInC / sizeof kStatusCodesInC[0];
