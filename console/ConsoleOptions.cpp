#include "console/ConsoleOptions.h"

#include <cstring>

namespace {

void CopyName(char (&target)[kMaxPath], const char* source) {
    std::strncpy(target, source, kMaxPath - 1);
    target[kMaxPath - 1] = '\0';
}

}  // namespace

ConsoleOptions ParseArguments(int argc, const char* const* argv) {
    ConsoleOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-q") == 0) {
            options.quadBuffer = true;
        } else if (std::strcmp(argument, "-f") == 0) {
            options.fullScreen = true;
        } else if (std::strcmp(options.leftName, "none") == 0) {
            CopyName(options.leftName, argument);
        } else if (std::strcmp(options.rightName, "none") == 0) {
            CopyName(options.rightName, argument);
        }
    }
    return options;
}
