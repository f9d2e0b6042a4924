// duvuhost ended from outside: a session's end (SIGTERM), Ctrl+C in its terminal (SIGINT) and
// a closed terminal (SIGHUP) close the page as its quit step does, the controls first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "testkit/TestSupport.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;

TEST(HostSignals, AnEndSignalClosesThePageAndEndsWell) {
    PrivateDisplay display(false);
    if (!display.ok()) GTEST_SKIP() << "no X server";
    UserFolders user;
    {
        Program reg(display, user, DUVUREG_PATH, {DUVUCTRL_PATH});
        ASSERT_EQ(reg.WaitForExit(), 0);
    }
    const std::string page = user.dir.File("page.html"), ready = user.dir.File("ready.html");
    testsupport::WriteBytes(page,
                            "<html><body>\n<object id=\"c\" classid=\"progid:DUOVUE.DuovueCtrl.1\" "
                            "width=\"160\" height=\"120\"></object>\n</body></html>\n");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::remove(ready.c_str());
        // The page saved once the control is up tells that the host is running its steps;
        // then it waits for a file that never comes, until the signal.
        Program host(display, user, DUVUHOST_PATH,
                     {page, "--do", "save " + ready, "--do", "wait for " + user.dir.File("never")});
        ASSERT_FALSE(host.WaitForWindow("^duvuhost - ").empty());
        for (int i = 0; i < 400 && testsupport::ReadBytes(ready).empty(); ++i) usleep(50000);
        ASSERT_FALSE(testsupport::ReadBytes(ready).empty()) << host.Output();
        ASSERT_TRUE(host.Signal(signal));
        EXPECT_EQ(host.WaitForExit(), 0) << host.Output();
        EXPECT_EQ(host.Output().find("did not come"), std::string::npos) << host.Output();
    }
}

}  // namespace
