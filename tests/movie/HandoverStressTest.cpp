// The frame hand-over with real streaming threads: open, play, seek, close and reopen movies in
// both slots for a bounded time, on the GL compositor and on the processor's (frames as the
// decoder's planes, converted in bands on the picture threads). Run under ThreadSanitizer in
// CI.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/MemoryPresenter.h"
#include "tests/movie/MovieFixtures.h"

using namespace moviefixtures;

class HandoverStress : public ::testing::TestWithParam<const char*> {};

TEST_P(HandoverStress, OpenPlaySeekCloseAndReopenWithoutRaceOrDeadlock) {
    testsupport::GLTestWindow window(160, 120);
    ASSERT_TRUE(window.ok());
    const std::string movies[] = {Path(kAvi), Path(kMp4), Path(kWebm), Path(kMpg)};
    ASSERT_FALSE(movies[0].empty());
    StereoEngine engine;
    setenv("DUOVUE_COMPOSITOR", GetParam(), 1);
    engine.InitGL();
    unsetenv("DUOVUE_COMPOSITOR");
    MemoryPresenter presenter;
    engine.SetCpuPresenter(&presenter);
    // At least a few seconds and six rounds (each slot opened three times), and no new round
    // after half a minute however slow the machine or the sanitizer.
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    int round = 0;
    while ((elapsed() < std::chrono::seconds(3) || round < 6) &&
           elapsed() < std::chrono::seconds(30)) {
        unsigned slot = round % 2;
        ASSERT_TRUE(engine.OpenSource(slot, movies[round % 4].c_str(), true));
        for (int i = 0; i < 6; ++i) {
            engine.DrawFrame();
            window.SwapBuffers();
        }
        switch (round % 4) {
            case 0:
                engine.SetPosition(1.5);
                break;
            case 1:
                engine.Pause();
                break;
            case 2:
                engine.Play();
                break;
            case 3:
                engine.SetSpeed(round % 8 == 3 ? 2.0 : 1.0);
                break;
        }
        for (int i = 0; i < 4; ++i) {
            engine.DrawFrame();
            window.SwapBuffers();
        }
        if (round % 3 == 2) {
            EXPECT_TRUE(engine.OpenSource(slot, "none", true));
        }
        ++round;
    }
    engine.SetCpuPresenter(nullptr);
    engine.ReleaseGL();
    EXPECT_FALSE(Inspect(engine).HasMovie(0));
    EXPECT_FALSE(Inspect(engine).HasMovie(1));
}

INSTANTIATE_TEST_SUITE_P(Compositors, HandoverStress, ::testing::Values("gl", "cpu"));
