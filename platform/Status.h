// Status codes of the movie pipeline and of the control's object runtime, with the values the
// original platform uses, so that codes written to logs or compared by callers mean the same thing
// everywhere. The codes come from platform/StatusCodes.h, a plain list that the hosts' C
// header (control/runtime/Duvu.h) expands too, so each value is written once.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;

// The list that the hosts' C header takes too.
#define DUVU_STATUS(name, value) constexpr HRESULT name = static_cast<HRESULT>(value);
#include "platform/StatusCodes.h"
#undef DUVU_STATUS

// The sign decides: S_OK (0) and S_FALSE (1) pass, while E_FAIL, 0x80004005, is -2147467259 and
// does not.
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
