// The engine's calling contract as debug builds check it: a call from a thread other than the
// engine's own, or GL work without a current context, stops the program with a line that
// says what the caller did wrong. Release builds compile the checks out.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <GL/glx.h>

namespace {

#ifdef NDEBUG

TEST(EngineContract, IsCheckedInDebugBuildsOnly) {
    GTEST_SKIP() << "a release build: the checks are compiled out";
}

#else

void ReleaseCurrentContext() {
    glXMakeCurrent(glXGetCurrentDisplay(), 0, nullptr);
}

TEST(EngineContractDeathTest, ACallFromAnotherThreadStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StereoEngine engine;
    const std::function<void(StereoEngine&)> calls[] = {
        [](StereoEngine& e) { e.SetZoom(2.0f); },
        [](StereoEngine& e) { e.GetZoom(); },
        [](StereoEngine& e) { e.Play(); },
        [](StereoEngine& e) {
            EngineEvent event;
            e.PollEvent(event);
        },
    };
    for (const auto& call : calls)
        EXPECT_DEATH(std::thread([&] { call(engine); }).join(),
                     "a thread other than the one that made it or first called InitGL");
}

// With GL up and no context current, each call that does GL work stops the program.
TEST(EngineContractDeathTest, GLWorkWithoutACurrentContextStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::GLTestWindow window(64, 48);
    ASSERT_TRUE(window.ok());
    StereoEngine engine;
    engine.InitGL();
    const std::function<void(StereoEngine&)> calls[] = {
        [](StereoEngine& e) { e.DrawFrame(); },
        [](StereoEngine& e) { e.OpenSource(0, "none", true); },
        [](StereoEngine& e) { e.Resize(32, 24); },
        [](StereoEngine& e) { e.SetStatisticsFont("Courier", 12); },
        [](StereoEngine& e) { e.ReleaseGL(); },
        [](StereoEngine& e) { e.InitGL(); },
    };
    for (const auto& call : calls)
        EXPECT_DEATH(
            {
                ReleaseCurrentContext();
                call(engine);
            },
            "no GL context is current on this thread");
    engine.ReleaseGL();
}

// An engine made on one thread belongs to the thread that first brings its GL up, and from
// then on to that thread alone. Before GL is up, and once it is down, no call needs a context.
TEST(EngineContractDeathTest, TheEngineBelongsToTheThreadThatFirstCallsInitGL) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto engine = std::make_unique<StereoEngine>();
    engine->SetZoom(1.5f);
    engine->Resize(32, 24);
    engine->DrawFrame();
    std::promise<void> up, done;
    std::thread gui([&] {
        {
            testsupport::GLTestWindow window(64, 48);
            EXPECT_TRUE(window.ok());
            engine->InitGL();
            engine->Resize(64, 48);
            engine->DrawFrame();
            EXPECT_FLOAT_EQ(engine->GetZoom(), 1.5f);
            up.set_value();
            done.get_future().wait();
            engine->ReleaseGL();
        }
        engine->SetZoom(1.0f);  // GL down: no context needed
        engine.reset();
    });
    up.get_future().wait();
    EXPECT_DEATH(engine->SetZoom(2.0f), "a thread other than the one that made it");
    done.set_value();
    gui.join();
}

#endif

}  // namespace
