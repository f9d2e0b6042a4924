// The presentation methods by their enumeration names, for test traces and bench tables.
#pragma once

#include <cstdint>

#include "engine/MethodTable.h"

namespace compositortest {

inline const char* MethodName(std::int32_t method) {
    const StereoMethodRow* row = FindMethodRow(method);
    return row != nullptr ? row->name : "(unlisted)";
}

}  // namespace compositortest
