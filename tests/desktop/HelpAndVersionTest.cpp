// Every graphical program and tool answers --help and --version on standard output and ends
// well, also where there is no display, as packagers' and users' scripts expect.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// Runs each program through a shell with DISPLAY removed, then checks its exit status and what it
// printed. The status stays -1 when the pipe cannot be opened or the shell does not exit normally,
// so it can't pass for success.
struct Outcome {
    int status = -1;
    std::string out;
};

Outcome RunWithoutDisplay(const std::string& command) {
    Outcome result;
    std::FILE* pipe = ::popen(("env -u DISPLAY " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> chunk;
    std::size_t n;
    // Reads to the end of the output before pclose(), so that a program with much to print is not
    // left blocked on a full pipe.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.out.append(chunk.data(), n);
    int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

struct ProgramCase {
    const char* path;
    const char* name;
    const char* helpStart;
};

const ProgramCase kPrograms[] = {
    {DUOVUE_PATH, "Duovue", "Usage: Duovue "},
    {DUVUREG_PATH, "duvureg", "usage: duvureg "},
};

TEST(HelpAndVersion, EachProgramPrintsThemAndEndsWellWithoutADisplay) {
    for (const ProgramCase& program : kPrograms) {
        SCOPED_TRACE(program.name);
        Outcome help = RunWithoutDisplay(std::string("'") + program.path + "' --help");
        EXPECT_EQ(help.status, 0);
        // rfind() from position 0 can match only at the very start, so this tests a prefix; the
        // rest of the help may change freely.
        EXPECT_EQ(help.out.rfind(program.helpStart, 0), 0u) << help.out;
        Outcome version = RunWithoutDisplay(std::string("'") + program.path + "' --version");
        EXPECT_EQ(version.status, 0);
        // The whole output must match, newline included.
        EXPECT_EQ(version.out, std::string(program.name) + " " + DUOVUE_VERSION + "\n");
    }
}

}  // namespace
