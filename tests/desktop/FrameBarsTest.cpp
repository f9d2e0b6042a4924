// The main frame's toolbar and status bar in the running program: the drop-down arrows open
// the View menu's choices, the buttons run their commands and show their state, and the
// status bar shows prompts and the lock keys. The buttons are found on screenshots by the
// colours of our own toolbar bitmap, whatever spacing the toolkit's theme gives them.
#include <climits>
#include <string>

#include "tests/desktop/FrameFixture.h"
#include "tests/movie/MovieFixtures.h"

namespace {

using namespace frametest;
using FrameBars = FrameTest;

// Colours of the toolbar bitmap that only one image has (or one image within a range).
constexpr Rgb kGlassesCyan{0, 176, 208}, kPlayGreen{0, 144, 0}, kArtRed{208, 0, 0},
    kArtBlue{0, 64, 208}, kArtBlack{0, 0, 0};

struct Span {
    int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1;
    bool found() const { return maxX >= 0; }
    int x() const { return (minX + maxX) / 2; }
    int y() const { return (minY + maxY) / 2; }
};

bool Same(Rgb a, Rgb b) {
    auto close = [](int x, int y) { return x - y < 3 && y - x < 3; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// Where `colour` stands in rows [top, bottom) and columns [from, to).
Span FindColour(const Picture& shot, Rgb colour, int top, int bottom, int from = 0,
                int to = INT_MAX) {
    Span span;
    for (int y = std::max(top, 0); y < std::min(bottom, shot.height); ++y)
        for (int x = std::max(from, 0); x < std::min(to, shot.width); ++x)
            if (Same(shot.at(x, y), colour)) {
                span.minX = std::min(span.minX, x);
                span.maxX = std::max(span.maxX, x);
                span.minY = std::min(span.minY, y);
                span.maxY = std::max(span.maxY, y);
            }
    return span;
}

// The images of the buttons this file presses.
struct Toolbar {
    Span format, stereoType, swap, statistics, playControl;
    bool found() const {
        return format.found() && stereoType.found() && swap.found() && statistics.found() &&
               playControl.found();
    }
};

Toolbar FindToolbar(const Picture& shot, int viewTop) {
    Toolbar t;
    t.stereoType = FindColour(shot, kGlassesCyan, 0, viewTop);
    t.playControl = FindColour(shot, kPlayGreen, 0, viewTop);
    if (!t.stereoType.found() || !t.playControl.found()) return t;
    // The format image stands just before the stereo-type button (whose own red lens is left
    // of its cyan one), the swap and statistics images between it and the play control.
    t.format =
        FindColour(shot, kArtRed, 0, viewTop, t.stereoType.minX - 100, t.stereoType.minX - 12);
    t.swap = FindColour(shot, kArtBlue, 0, viewTop, t.stereoType.maxX + 1, t.playControl.minX);
    if (t.swap.found())
        t.statistics = FindColour(shot, kArtBlack, 0, viewTop, t.swap.maxX + 1, t.playControl.minX);
    return t;
}

// The drop-down arrow right of a button's image: the first dark column after it.
int ArrowX(const Picture& shot, const Span& image) {
    for (int x = image.maxX + 3; x < std::min(image.maxX + 60, shot.width); ++x)
        for (int y = image.minY; y <= image.maxY; ++y) {
            const Rgb c = shot.at(x, y);
            if (c.r < 110 && c.g < 110 && c.b < 110) return x + 3;
        }
    return -1;
}

// A popup menu is a top-level window of its own; its size is what tells them apart.
struct PopupSize {
    int width = 0, height = 0;
    std::string window;
};

// Which of a popup's `items` rows carries the check mark: the row with the most dark pixels
// at its left, where the marks stand.
int CheckedRow(const Picture& popup, int items) {
    int best = -1, bestCount = 0;
    for (int row = 0; row < items; ++row) {
        int count = 0;
        for (int y = row * popup.height / items; y < (row + 1) * popup.height / items; ++y)
            for (int x = 0; x < std::min(40, popup.width); ++x) {
                const Rgb c = popup.at(x, y);
                count += c.r < 100 && c.g < 100 && c.b < 100;
            }
        if (count > bestCount) {
            best = row;
            bestCount = count;
        }
    }
    return best;
}

class Bars : public FrameBars {
  protected:
    // The window's picture once it has stopped changing: a frame that has just been resized
    // paints its bars a moment later.
    Picture SettledShot(Program& running, const std::string& window) {
        Picture last = running.Screenshot(window), shot;
        WaitFor([&] {
            shot = running.Screenshot(window);
            const bool same = shot.width == last.width && shot.height == last.height &&
                              shot.pixels == last.pixels;
            last = shot;
            return same && shot.width > 0;
        });
        return shot;
    }

    // The program's first top-level window of its own (a popup menu, a tooltip) at least this
    // large, once one is there.
    PopupSize OpenPopup(int minWidth = 50, int minHeight = 50) {
        PopupSize size;
        WaitFor([&] {
            const std::string roots = Capture("xwininfo -root -children");
            const std::regex popup(
                "(0x[0-9a-f]+) \"Duovue\": \\(\"Duovue\" \"Duovue\"\\)\\s+(\\d+)x(\\d+)");
            for (auto it = std::sregex_iterator(roots.begin(), roots.end(), popup);
                 it != std::sregex_iterator(); ++it) {
                const int w = std::stoi((*it)[2]), h = std::stoi((*it)[3]);
                if (w > minWidth && h > minHeight) size = {w, h, (*it)[1]};
            }
            return size.height > 0;
        });
        return size;
    }

    // The pixels of a part of the window.
    static std::vector<Rgb> Area(const Picture& shot, int x0, int y0, int x1, int y1) {
        std::vector<Rgb> area;
        for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x)
                area.push_back(shot.at(x, y));
        return area;
    }
};

// Each arrow opens its own popup of the View menu (nine stereo types, five formats, three
// play-control choices), and a choice in it reaches the engine.
TEST_F(Bars, TheDropDownArrowsOpenTheViewMenusChoices) {
    WriteOptions("");
    Program running(display, user, program, {PairSettingFile(640, 240, kGreen)});
    const std::string window = running.WaitForWindow("Duovue");
    ASSERT_FALSE(window.empty());
    const Sizes s = WaitForView(window, 640, 240);
    ClickIntoView(running, window);
    // The centre shows the left picture's right half.
    ASSERT_TRUE(WaitFor([&] { return Near(ViewCentre(running, window), kGreen); }));
    const Picture shot = SettledShot(running, window);
    const Toolbar toolbar = FindToolbar(shot, s.viewTop);
    ASSERT_TRUE(toolbar.found());

    auto openArrow = [&](const Span& image) {
        const int x = ArrowX(shot, image);
        EXPECT_GT(x, 0);
        running.Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " +
                        std::to_string(image.y()) + " click 1");
        return OpenPopup();
    };
    const PopupSize playControl = openArrow(toolbar.playControl);
    running.Xdotool("key Escape");
    ASSERT_TRUE(running.Running()) << "Esc closes the popup, not the program";
    WaitFor(
        [&] {
            return Capture("xwininfo -root -children").find("\"Duovue\": (\"Duovue\"") ==
                   std::string::npos;
        },
        2000ms);

    // The second stereo type is right only.
    const PopupSize stereoType = openArrow(toolbar.stereoType);
    // A popup just mapped may not be painted yet.
    auto checked = [&](const PopupSize& popup, int row) {
        return WaitFor([&] { return CheckedRow(running.Screenshot(popup.window), 9) == row; });
    };
    EXPECT_TRUE(checked(stereoType, 0)) << "left only";
    running.Xdotool("key --delay 100 Down Down Return");
    Rgb seen{};
    EXPECT_TRUE(WaitFor([&] { return Near(seen = ViewCentre(running, window), kBlue); }))
        << testsupport::ToString(seen);
    // Opened again, the popup marks the new choice, as the main menu does.
    const PopupSize again = openArrow(toolbar.stereoType);
    EXPECT_TRUE(checked(again, 1)) << "right only";
    running.Xdotool("key Escape");
    WaitFor(
        [&] {
            return Capture("xwininfo -root -children").find(again.window + " ") ==
                   std::string::npos;
        },
        2000ms);

    // The second format is horizontally combined: each eye half of the left picture, and the
    // window follows the half-width source.
    const PopupSize format = openArrow(toolbar.format);
    running.Xdotool("key --delay 100 Down Down Return");
    const Sizes combined = WaitForView(window, 320, 240);
    EXPECT_EQ(combined.viewWidth, 320) << combined;
    EXPECT_TRUE(WaitFor([&] { return Near(seen = ViewCentre(running, window), kGreen); }))
        << "the right eye is the left picture's right half: " << testsupport::ToString(seen);

    EXPECT_GT(stereoType.height, format.height);
    EXPECT_GT(format.height, playControl.height);
    EXPECT_GT(playControl.height, 0);
    running.Xdotool("key Escape");
    EXPECT_EQ(running.WaitForExit(), 0);
}

// A button runs its command (the stereo-type button itself cycles), and the swap and
// statistics buttons show pressed while their setting is on, however it was switched.
TEST_F(Bars, ButtonsRunTheirCommandsAndShowTheirState) {
    WriteOptions("");
    Program running(display, user, program, {PairSettingFile(640, 240)});
    const std::string window = running.WaitForWindow("Duovue");
    ASSERT_FALSE(window.empty());
    const Sizes s = WaitForView(window, 640, 240);
    ClickIntoView(running, window);
    ASSERT_TRUE(WaitFor([&] { return Near(ViewCentre(running, window), kRed); }));
    const Picture before = SettledShot(running, window);
    const Toolbar toolbar = FindToolbar(before, s.viewTop);
    ASSERT_TRUE(toolbar.found());
    auto click = [&](const Span& image) {
        running.Xdotool("mousemove --window " + window + " " + std::to_string(image.x()) + " " +
                        std::to_string(image.y()) + " click 1");
        // Away from the toolbar, where nothing lights up under the pointer.
        running.Xdotool("mousemove --window " + window + " " + std::to_string(s.viewWidth / 2) +
                        " " + std::to_string(s.viewTop + s.viewHeight / 3));
    };
    // The button's face beside its image.
    auto face = [&](const Picture& shot, const Span& image) {
        return Area(shot, image.minX - 4, image.minY, image.minX - 2, image.maxY);
    };

    click(toolbar.stereoType);
    Rgb seen{};
    EXPECT_TRUE(WaitFor([&] { return Near(seen = ViewCentre(running, window), kBlue); }))
        << "right only: " << testsupport::ToString(seen);

    const struct {
        const char* what;
        Span image;
        bool byKey;  // else by its button
        const char* key;
        bool swaps;  // the centre then shows the left eye
    } toggles[] = {
        {"swap", toolbar.swap, false, "w", true},
        {"statistics", toolbar.statistics, true, "s", false},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.what);
        const std::vector<Rgb> off = face(before, t.image);
        if (t.byKey)
            running.Xdotool(std::string("key ") + t.key);
        else
            click(t.image);
        EXPECT_TRUE(WaitFor([&] { return face(running.Screenshot(window), t.image) != off; }))
            << "shows pressed";
        if (t.swaps) {
            EXPECT_TRUE(Near(ViewCentre(running, window), kRed));
        }
        // The pressed face covers the whole button: 23 x 21 around the image.
        const Picture pressed = SettledShot(running, window);
        Span button;
        for (int y = 0; y < s.viewTop; ++y)
            for (int x = t.image.minX - 15; x <= t.image.maxX + 15; ++x)
                if (!(pressed.at(x, y) == before.at(x, y))) {
                    button.minX = std::min(button.minX, x);
                    button.maxX = std::max(button.maxX, x);
                    button.minY = std::min(button.minY, y);
                    button.maxY = std::max(button.maxY, y);
                }
        EXPECT_EQ(button.maxX - button.minX + 1, 23);
        EXPECT_EQ(button.maxY - button.minY + 1, 21);
        // Back off by the other way, and the button is up again.
        if (t.byKey)
            click(t.image);
        else
            running.Xdotool(std::string("key ") + t.key);
        EXPECT_TRUE(WaitFor([&] { return face(running.Screenshot(window), t.image) == off; }))
            << "shows up again";
    }
    running.Xdotool("key Escape");
    EXPECT_EQ(running.WaitForExit(), 0);
}

// The message pane shows a button's or a menu item's prompt while it is under the pointer
// and the idle text after; each lock indicator shows only while its lock is on.
TEST_F(Bars, TheStatusBarShowsPromptsAndTheLockKeys) {
    WriteOptions("");
    Program running(display, user, program, {PairSettingFile(640, 240)});
    const std::string window = running.WaitForWindow("Duovue");
    ASSERT_FALSE(window.empty());
    const Sizes s = WaitForView(window, 640, 240);
    ClickIntoView(running, window);
    const Picture first = SettledShot(running, window);
    const Toolbar toolbar = FindToolbar(first, s.viewTop);
    ASSERT_TRUE(toolbar.found());
    const int barTop = s.viewTop + s.viewHeight;
    auto pane = [&](const Picture& shot) {
        return Area(shot, 0, barTop, s.frameWidth / 2, s.frameHeight);
    };
    auto indicators = [&](const Picture& shot) {
        return Area(shot, s.frameWidth * 3 / 4, barTop, s.frameWidth - 20, s.frameHeight);
    };
    // On a loaded machine the pane may still be blank in the first settled picture: the idle
    // text is the pane once it holds dark text.
    auto holdsText = [](const std::vector<Rgb>& area) {
        int dark = 0;
        for (const Rgb& c : area) dark += c.r + c.g + c.b < 240;
        return dark >= 20;
    };
    std::vector<Rgb> ready = pane(first);
    ASSERT_TRUE(WaitFor([&] {
        ready = pane(SettledShot(running, window));
        return holdsText(ready);
    })) << "the idle text";

    running.Xdotool("mousemove --window " + window + " " + std::to_string(toolbar.swap.x()) + " " +
                    std::to_string(toolbar.swap.y()));
    EXPECT_TRUE(WaitFor([&] { return pane(running.Screenshot(window)) != ready; }))
        << "the swap button's prompt";
    running.Xdotool("mousemove --window " + window + " " + std::to_string(s.viewWidth / 2) + " " +
                    std::to_string(s.viewTop + s.viewHeight / 3));
    EXPECT_TRUE(WaitFor([&] { return pane(running.Screenshot(window)) == ready; }))
        << "back to the idle text";

    // A menu item's prompt while it is highlighted: "&View" opens on its first item.
    running.Xdotool("key alt+v");
    EXPECT_TRUE(WaitFor([&] { return pane(running.Screenshot(window)) != ready; }))
        << "the toolbar item's prompt";
    running.Xdotool("key Escape");
    EXPECT_TRUE(WaitFor([&] { return pane(running.Screenshot(window)) == ready; }))
        << "back to the idle text when the menu closes";
    ASSERT_TRUE(running.Running()) << "Esc closed the menu only";

    // Xvfb has no Scroll Lock to switch; Caps and Num Lock it has.
    for (const char* key : {"Caps_Lock", "Num_Lock"}) {
        SCOPED_TRACE(key);
        const std::vector<Rgb> unlocked = indicators(running.Screenshot(window));
        running.Xdotool(std::string("key ") + key);
        EXPECT_TRUE(WaitFor([&] { return indicators(running.Screenshot(window)) != unlocked; }));
        running.Xdotool(std::string("key ") + key);
        EXPECT_TRUE(WaitFor([&] { return indicators(running.Screenshot(window)) == unlocked; }));
    }
    running.Xdotool("key Escape");
    EXPECT_EQ(running.WaitForExit(), 0);
}

// A movie that fails while it plays puts the reason in the message pane, where it stays; a
// movie of the same size that plays on leaves the idle text there. The trace, on here, says
// which event it was.
TEST_F(Bars, AMovieThatFailsShowsWhyInTheStatusBar) {
    WriteOptions("");
    struct Seen {
        std::vector<Rgb> pane, later;
        std::string output;
    };
    // Plays the movie until the trace says `awaited`, or for `patience`.
    auto run = [&](const moviefixtures::Movie& movie, const std::string& awaited,
                   std::chrono::milliseconds patience) {
        Seen seen;
        const std::string path = moviefixtures::Path(movie);
        EXPECT_FALSE(path.empty());
        Program running(display, user, program, {path}, "DUOVUE_TRACE=1");
        const std::string window = running.WaitForWindow("Duovue");
        EXPECT_FALSE(window.empty());
        if (window.empty()) return seen;
        // Wide enough for the pane to show the whole text. The frame takes the size first and
        // lays out the view inside it a moment later: the bar's place is known once both have.
        running.Xdotool("windowsize " + window + " 640 360");
        const Sizes s = WaitForSizes(
            window, [](const Sizes& now) { return now.frameWidth == 640 && now.viewWidth == 640; });
        WaitFor([&] { return running.Output().find(awaited) != std::string::npos; }, patience);
        const int barTop = s.viewTop + s.viewHeight;
        auto pane = [&](const Picture& shot) {
            return Area(shot, 0, barTop, s.frameWidth / 2, s.frameHeight);
        };
        // The movie goes on changing the view; the pane is the bar's alone.
        const Picture shot = running.Screenshot(window);
        seen.pane = pane(shot);
        std::this_thread::sleep_for(1000ms);
        seen.later = pane(running.Screenshot(window));
        seen.output = running.Output();
        return seen;
    };
    const std::string failed = "Event: movie error in slot 0: its stream failed while playing";
    // Three seconds, well past where the other one fails: no event comes.
    const Seen playing = run(moviefixtures::kAvi, "Event: ", 3000ms);
    const Seen failing = run(moviefixtures::kCodecChange, failed, 20000ms);
    ASSERT_FALSE(playing.pane.empty());
    ASSERT_EQ(failing.pane.size(), playing.pane.size()) << "windows of the same size";
    EXPECT_EQ(playing.output.find("Event: "), std::string::npos) << playing.output;
    EXPECT_NE(failing.output.find(failed), std::string::npos) << failing.output;
    auto holdsText = [](const std::vector<Rgb>& area) {
        int dark = 0;
        for (const Rgb& c : area) dark += c.r + c.g + c.b < 240;
        return dark >= 20;
    };
    EXPECT_TRUE(holdsText(playing.pane)) << "the idle text";
    EXPECT_TRUE(holdsText(failing.pane)) << "the reason";
    EXPECT_NE(failing.pane, playing.pane) << "the reason, not the idle text";
    EXPECT_EQ(failing.later, failing.pane) << "it stays";
    EXPECT_EQ(playing.later, playing.pane);
}

// With a satellite, the drop-down popups come from its menu and the tooltips from its strings,
// while the main menu stays the program's own.
TEST_F(Bars, WithASatelliteTheDropDownsComeFromItsMenu) {
    WriteOptions("");
    const std::string pair = PairSettingFile(640, 240);
    const std::string localized =
        desktoptest::InstallProgram(DUOVUE_PATH, user.dir.File("localized"), GERMAN_SATELLITE);
    ASSERT_FALSE(localized.empty());
    testsupport::WriteBytes(user.dir.File("localized/options.xml"),
                            testsupport::ReadBytes(options));
    struct Seen {
        PopupSize popup, tooltip;
        std::vector<Rgb> menuBar;
    };
    // `menuBar`: the menu bar to wait for (a window just focused repaints it a moment later).
    auto look = [&](const std::string& executable, const std::vector<Rgb>& menuBar) {
        Seen seen;
        Program running(display, user, executable, {pair});
        const std::string window = running.WaitForWindow("Duovue");
        EXPECT_FALSE(window.empty());
        if (window.empty()) return seen;
        const Sizes s = WaitForView(window, 640, 240);
        ClickIntoView(running, window);
        const Picture shot = SettledShot(running, window);
        const Toolbar toolbar = FindToolbar(shot, s.viewTop);
        EXPECT_TRUE(toolbar.found());
        seen.menuBar = Area(shot, 0, 0, s.frameWidth, 20);
        // The bar as it settles after the focus came: the same in two looks a moment apart.
        WaitFor([&] {
            usleep(200000);
            const std::vector<Rgb> now = Area(running.Screenshot(window), 0, 0, s.frameWidth, 20);
            const bool settled = now == seen.menuBar;
            seen.menuBar = now;
            return settled;
        });
        if (!menuBar.empty())
            WaitFor([&] {
                seen.menuBar = Area(running.Screenshot(window), 0, 0, s.frameWidth, 20);
                return seen.menuBar == menuBar;
            });
        // The swap button's tooltip, a moment after the pointer came.
        running.Xdotool("mousemove --window " + window + " " + std::to_string(toolbar.swap.x()) +
                        " " + std::to_string(toolbar.swap.y()));
        seen.tooltip = OpenPopup(20, 10);
        running.Xdotool("mousemove --window " + window + " " + std::to_string(s.viewWidth / 2) +
                        " " + std::to_string(s.viewTop + s.viewHeight / 3));
        WaitFor([&] {
            return Capture("xwininfo -root -children").find(seen.tooltip.window + " ") ==
                   std::string::npos;
        });
        const int x = ArrowX(shot, toolbar.stereoType);
        running.Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " +
                        std::to_string(toolbar.stereoType.y()) + " click 1");
        seen.popup = OpenPopup();
        running.Xdotool("key --delay 200 Escape Escape");
        EXPECT_EQ(running.WaitForExit(), 0);
        return seen;
    };
    const Seen own = look(program, {});
    const Seen satellite = look(localized, own.menuBar);
    EXPECT_GT(own.popup.height, 0);
    EXPECT_EQ(satellite.popup.height, own.popup.height) << "the same nine choices";
    EXPECT_NE(satellite.popup.width, own.popup.width) << "in other words";
    EXPECT_TRUE(satellite.menuBar == own.menuBar) << "the main menu is the program's own";
    EXPECT_GT(own.tooltip.width, 0);
    EXPECT_GT(satellite.tooltip.width, 0);
    EXPECT_NE(satellite.tooltip.width, own.tooltip.width) << "the tooltip is the satellite's";
}

}  // namespace
