// Only a command line of at most one file name starts the picture's decode before the
// toolkit: an option may hand the file to a program already running, or change what the
// toolkit does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/EarlyStart.h"

namespace {

TEST(EarlyStart, OnlyACommandLineOfOneFileOrNoneStartsAhead) {
    struct Case {
        std::vector<const char*> arguments;  // after the program's name
        bool plain;
        const char* file;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"photo.jpg"}, true, "photo.jpg"},
        {{"./--help"}, true, "./--help"},
        {{"--shell-open", "photo.jpg"}, false, ""},
        {{"photo.jpg", "--shell-open"}, false, ""},
        {{"--display=:3", "photo.jpg"}, false, ""},
        {{"-"}, false, ""},
        {{""}, false, ""},
        {{"left.jpg", "right.jpg"}, false, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"Duovue"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        std::string file = "left over";
        EXPECT_EQ(desktop::PlainCommandLine(int(argv.size()), argv.data(), file), c.plain);
        EXPECT_EQ(file, c.plain ? c.file : "");
    }
}

}  // namespace
