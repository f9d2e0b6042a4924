// Duolite ended from outside: a session's end (SIGTERM), Ctrl+C in its terminal (SIGINT) and a
// closed terminal (SIGHUP) are a normal end, through the program's own way out.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "testkit/TestSupport.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;

TEST(DuoliteSignals, AnEndSignalEndsTheProgramThroughItsExit) {
    PrivateDisplay display(false);
    ASSERT_TRUE(display.ok());
    UserFolders user;
    const std::string picture = user.dir.File("left.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(320, 200, {200, 0, 0}), picture));
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The frame log of a run this short is written only on the way out, also when the
        // signal comes before the first frame was swapped.
        const std::string log = user.dir.File("frames-" + std::to_string(signal) + ".txt");
        Program program(display, user, DUOLITE_PATH, {picture}, "DUOLITE_FRAME_LOG=" + log);
        ASSERT_FALSE(program.WaitForWindow("^Duolite$").empty());
        ASSERT_TRUE(program.Signal(signal));
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
        EXPECT_TRUE(std::filesystem::exists(log)) << "the exit path ran";
    }
}

}  // namespace
