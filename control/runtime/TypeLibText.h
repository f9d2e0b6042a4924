// A type library as readable text, every name as a host sees it, for host developers.
#pragma once

#include <string>

#include "control/runtime/Duvu.h"

namespace duvu {

std::string TypeLibText(const DuvuLibDesc& lib);
// The name of a described type as a host's declaration would spell it.
std::string TypeName(std::uint16_t vt, const char* typeName);

}  // namespace duvu
