// Status codes of the movie pipeline and of the control's object runtime, with the values the
// original platform uses, so that codes written to logs or compared by callers mean the same thing
// everywhere. The codes a host sees come from control/runtime/DuvuStatusCodes.h, a plain list
// that the C header for hosts expands too, so each value is written once.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;

// The list that the hosts' C header takes too.
#define DUVU_STATUS(name, value) constexpr HRESULT name = static_cast<HRESULT>(value);
#include "control/runtime/DuvuStatusCodes.h"
#undef DUVU_STATUS

constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022Au);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_TIMEOUT = static_cast<HRESULT>(0x8004022Eu);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
