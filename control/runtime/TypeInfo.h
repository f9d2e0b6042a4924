// A type library that is plain data (DuvuLibDesc) offered to hosts through ITypeLib and
// ITypeInfo, so that browsers and script engines learn names, DISPIDs and types at run time.
#pragma once

#include "control/runtime/Duvu.h"

namespace duvu {

// A new reference to the library object for `lib`, which must outlive every object made.
HRESULT CreateTypeLib(const DuvuLibDesc* lib, ITypeLib** out);
// The type information of one type of the library, by its GUID.
HRESULT CreateTypeInfoOfGuid(const DuvuLibDesc* lib, const DuvuGuid& guid, ITypeInfo** out);

}  // namespace duvu
