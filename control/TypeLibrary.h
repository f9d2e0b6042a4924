// The control's type library DUOVUELib 1.0 and the identifiers hosts store: they never change.
#pragma once

#include "control/runtime/Duvu.h"

// The four identifiers differ only in their first field, which runs from 0x6B1D3F2A to 0x6B1D3F2D.
// The enumerations start at 0x6B1D3F30, so a new identifier must avoid both ranges.
inline constexpr DuvuGuid kTypeLibGuid = {0x6B1D3F2A, 0x8C47, 0x4E2B,
                                          {0x9A, 0x61, 0x3D, 0x5E, 0x7F, 0x0C, 0x9B, 0x14}};
inline constexpr DuvuGuid kDispatchIid = {0x6B1D3F2B, 0x8C47, 0x4E2B,
                                          {0x9A, 0x61, 0x3D, 0x5E, 0x7F, 0x0C, 0x9B, 0x14}};
inline constexpr DuvuGuid kEventsIid = {0x6B1D3F2C, 0x8C47, 0x4E2B,
                                        {0x9A, 0x61, 0x3D, 0x5E, 0x7F, 0x0C, 0x9B, 0x14}};
inline constexpr DuvuGuid kClassId = {0x6B1D3F2D, 0x8C47, 0x4E2B,
                                      {0x9A, 0x61, 0x3D, 0x5E, 0x7F, 0x0C, 0x9B, 0x14}};

inline constexpr const char* kProgId = "DUOVUE.DuovueCtrl.1";
inline constexpr const char* kTypeName = "Duovue Control";
// The dispatch id under which the event table lists NeedsResize.
inline constexpr DISPID kNeedsResizeId = 1;

// Returns a shared static descriptor, which the caller must not free.
const DuvuLibDesc& DuovueTypeLibrary();
