/*
 * Turns the command line into a ConsoleOptions using one table of flags, which both the parser and
 * the list of option texts walk, so a row added there reaches both.
 */
#include "console/ConsoleOptions.h"

#include <cstring>

namespace {

struct Flag {
    const char* text;
    bool ConsoleOptions::*field;
};

constexpr Flag kFlags[] = {
    {"-q", &ConsoleOptions::quadBuffer},
    {"-f", &ConsoleOptions::fullScreen},
    {"--help", &ConsoleOptions::help},
    {"--version", &ConsoleOptions::version},
};

const Flag* FindFlag(const char* argument) {
    for (const Flag& flag : kFlags)
        if (std::strcmp(argument, flag.text) == 0) return &flag;
    return nullptr;
}

}  // namespace

std::vector<std::string> ConsoleOptionTexts() {
    std::vector<std::string> texts;
    for (const Flag& flag : kFlags) texts.emplace_back(flag.text);
    return texts;
}

ConsoleOptions ParseArguments(int argc, const char* const* argv) {
    ConsoleOptions options;
    // Starts at 1, past the program's own name.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Flags are tried before names, so "-f a.avi -q b.avi" still puts a.avi left and b.avi
        // right.
        if (const Flag* flag = FindFlag(argument)) {
            options.*(flag->field) = true;
        } else if (options.leftName == "none") {
            options.leftName = argument;
        } else if (options.rightName == "none") {
            options.rightName = argument;
        }
    }
    return options;
}
