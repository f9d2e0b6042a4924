// The presentation methods by their enumeration names, for test traces and bench tables.
#pragma once

#include <cstdint>

#include "engine/Types.h"

namespace compositortest {

inline const char* MethodName(std::int32_t method) {
    static const char* const names[kStereoTypeCount] = {"LeftOnly",
                                                        "RightOnly",
                                                        "Anagryph",
                                                        "HorizontallySplitted",
                                                        "VerticallySplitted",
                                                        "HorizontallyInterLeaved",
                                                        "VerticallyInterLeaved",
                                                        "Sharp3D",
                                                        "QuadBuffer"};
    return method >= 0 && method < kStereoTypeCount ? names[method] : "(unlisted)";
}

}  // namespace compositortest
