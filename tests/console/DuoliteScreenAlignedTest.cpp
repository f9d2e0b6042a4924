// Duolite's row and column interleaves on the screen itself: the window is moved by one pixel
// on a private X server, and the root window's pixels keep the left eye on the screen's even
// rows (columns) wherever the window went.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "testkit/TestSupport.h"
#include "tests/desktop/ProgramDriver.h"

namespace {

using desktoptest::PrivateDisplay;
using desktoptest::Program;
using desktoptest::UserFolders;
using testsupport::Picture;
using testsupport::Rgb;

constexpr int kWidth = 64, kHeight = 48;
constexpr Rgb kWhite = {255, 255, 255}, kBlack = {0, 0, 0};

// Pixels of the window's inside that do not show the left (white) eye on the screen's even
// rows (columns) and the right (black) eye on the odd ones.
int Misplaced(const Picture& screen, int x0, int y0, bool byRows) {
    int wrong = 0;
    for (int y = y0; y < y0 + kHeight; ++y)
        for (int x = x0; x < x0 + kWidth; ++x) {
            const int count = byRows ? y : x;
            if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) continue;
            if (screen.at(x, y) != (count % 2 == 0 ? kWhite : kBlack)) ++wrong;
        }
    return wrong;
}

TEST(DuoliteScreenAligned, AWindowMovedByOnePixelKeepsTheLeftEyeOnTheSameScreenRows) {
    PrivateDisplay display(false, "640x480x24");
    ASSERT_TRUE(display.ok());
    UserFolders user;
    const std::string left = user.dir.File("left.png"), right = user.dir.File("right.png");
    ASSERT_TRUE(testsupport::SavePicture(Picture(kWidth, kHeight, kWhite), left));
    ASSERT_TRUE(testsupport::SavePicture(Picture(kWidth, kHeight, kBlack), right));
    const struct {
        const char* keys;  // 't' steps from left only to the method
        bool byRows;
        const char* what;
    } methods[] = {{"ttttt", true, "row interleave"}, {"tttttt", false, "column interleave"}};
    for (const auto& m : methods) {
        SCOPED_TRACE(m.what);
        Program program(display, user, DUOLITE_PATH, {left, right},
                        std::string("DUOLITE_KEYS=") + m.keys);
        const std::string window = program.WaitForWindow("^Duolite$");
        ASSERT_FALSE(window.empty()) << program.Output();
        int x = 0, y = 0;
        ASSERT_TRUE(program.Position(window, x, y));
        // Two moves by one pixel, along the pattern's axis, so that the window sits once at an
        // even and once at an odd place; each is waited for until the screen shows it.
        for (int step = 0; step < 3; ++step) {
            if (step > 0) {
                const int toX = m.byRows ? x : x + 1, toY = m.byRows ? y + 1 : y;
                ASSERT_TRUE(program.Xdotool("windowmove " + window + " " + std::to_string(toX) +
                                            " " + std::to_string(toY)));
            }
            int wrong = -1, atX = x, atY = y;
            for (int attempt = 0; attempt < 100 && wrong != 0; ++attempt) {
                if (attempt > 0) usleep(100000);
                if (!program.Position(window, atX, atY)) continue;
                const Picture screen = program.Screenshot("root");
                if (screen.width == 0) continue;
                wrong = Misplaced(screen, atX, atY, m.byRows);
            }
            EXPECT_EQ(wrong, 0) << "step " << step << ", window at " << atX << ", " << atY;
            if (step > 0) {
                EXPECT_NE(m.byRows ? atY : atX, m.byRows ? y : x) << "it moved";
            }
            x = atX;
            y = atY;
        }
        program.Signal(SIGTERM);
        program.WaitForExit();
    }
}

}  // namespace
