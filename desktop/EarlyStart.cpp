/*
 * Judges a command line by argument count and the argument's first character.
 */
#include "desktop/EarlyStart.h"

namespace desktop {

bool PlainCommandLine(int argc, const char* const* argv, std::string& file) {
    file.clear();
    if (argc > 2) return false;
    if (argc < 2 || argv[1] == nullptr) return true;
    // Refuses a lone "-" too, leaving `file` empty.
    if (argv[1][0] == '-' || argv[1][0] == '\0') return false;
    file = argv[1];
    return true;
}

}  // namespace desktop
