#include "console/ConsoleOptions.h"

#include <cstring>

#include "engine/FixedString.h"

namespace {}  // namespace

ConsoleOptions ParseArguments(int argc, const char* const* argv) {
    ConsoleOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-q") == 0) {
            options.quadBuffer = true;
        } else if (std::strcmp(argument, "-f") == 0) {
            options.fullScreen = true;
        } else if (std::strcmp(options.leftName, "none") == 0) {
            CopyFixed(options.leftName, argument);
        } else if (std::strcmp(options.rightName, "none") == 0) {
            CopyFixed(options.rightName, argument);
        }
    }
    return options;
}
