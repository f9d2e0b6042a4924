// Playback control of one movie with its real streaming thread: seeks land on the asked frame,
// frames arrive bottom row first as tight RGBA rows, the end of the stream loops or stops, and
// the control operations answer with their status codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "movie/MovieSource.h"
#include "platform/Event.h"
#include "tests/movie/FrameRecorder.h"

using namespace moviefixtures;

namespace {

double FrameTime(int n) {
    return (n + 0.5) / kFramesPerSecond;
}

// Polls the movie as the engine's drawing does, until its position satisfies the predicate.
bool WaitForPosition(MovieSource& movie, const std::function<bool(double)>& predicate,
                     int timeoutMs = kPatienceMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        movie.PollEvents();
        double position = -1.0;
        if (movie.GetPosition(&position) == S_OK && predicate(position)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Polls the movie until its end of stream clears the running flag.
bool WaitUntilStopped(MovieSource& movie, int timeoutMs = kPatienceMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (!movie.PollEvents()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The loop query, answered as the engine's playback setting would be.
bool AnswerLoop(void* loop) {
    return *static_cast<const bool*>(loop);
}

std::string Kind(const testing::TestParamInfo<const Movie*>& info) {
    return info.param->kind;
}

}  // namespace

class MovieSeekTest : public testing::TestWithParam<const Movie*> {};

TEST_P(MovieSeekTest, SeeksLandOnTheAskedFrameWhetherPausedOrPlaying) {
    FrameRecorder frames;
    MovieSource movie;
    ASSERT_EQ(movie.Build(Path(*GetParam()).c_str(), true), S_OK);
    frames.Attach(movie);
    // Paused: the first frame of each seek is presented at once, and it is the asked one.
    for (int n : {51, 5, 0, 90, 26}) {
        frames.Clear();
        ASSERT_EQ(movie.SetPosition(FrameTime(n)), S_OK);
        ASSERT_TRUE(frames.WaitFor([](int) { return true; })) << "no frame after seek to " << n;
        EXPECT_EQ(frames.Numbers().front(), n);
        double position = 0.0;
        EXPECT_EQ(movie.GetPosition(&position), S_OK);
        EXPECT_NEAR(position, FrameTime(n), 0.02);
    }
    // Playing: a seek pauses, lands, and plays on from the asked frame.
    ASSERT_EQ(movie.Run(), S_OK);
    frames.Clear();
    ASSERT_EQ(movie.SetPosition(FrameTime(60)), S_OK);
    auto poll = [&] { movie.PollEvents(); };
    ASSERT_TRUE(frames.WaitFor([](int n) { return n >= 63; }, kPatienceMs, poll));
    std::vector<int> seen = frames.Numbers();
    auto first = std::find(seen.begin(), seen.end(), 60);
    ASSERT_NE(first, seen.end());
    for (auto it = first + 1; it != seen.end(); ++it) EXPECT_GE(*it, *(it - 1));
    EXPECT_TRUE(movie.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Formats, MovieSeekTest, testing::ValuesIn(kVideoMovies), Kind);

TEST(MoviePlayback, FramesArriveBottomRowFirstAsRgba) {
    FrameRecorder frames;
    MovieSource movie;
    ASSERT_EQ(movie.Build(Path(kMp4).c_str(), true), S_OK);
    frames.Attach(movie, 1);
    ASSERT_EQ(movie.SetPosition(FrameTime(37)), S_OK);
    ASSERT_TRUE(frames.WaitFor([](int n) { return n == 37; }));
    std::vector<unsigned char> pixels = frames.LastPixels();
    EXPECT_TRUE(BottomRowIsRed(pixels.data(), kStride));
    // The frame number is read from the top band through the RGBA stride: a BGR or
    // top-down layout would not decode.
    EXPECT_EQ(FrameNumber(pixels.data(), kWidth, kHeight, kStride), 37);
    EXPECT_EQ(frames.LastSlot(), 1);
}

TEST(MoviePlayback, EndOfStreamLoopsOrStopsOnTheLastFrame) {
    // Sound alone ends its stream too: no frame sink waits there for a picture.
    struct Case {
        const Movie* movie;
        bool loadAudio;
    } const cases[] = {{&kAvi, false}, {&kAudioOnly, true}};
    for (const Case& c : cases)
        for (bool loop : {true, false}) {
            SCOPED_TRACE(std::string(c.movie->kind) + (loop ? ", loop" : ", no loop"));
            FrameRecorder frames;
            MovieSource movie;
            ASSERT_EQ(movie.Build(Path(*c.movie).c_str(), c.loadAudio), S_OK);
            frames.Attach(movie);
            movie.SetLoopQuery(&AnswerLoop, &loop);
            ASSERT_EQ(movie.SetPosition(FrameTime(kFrameCount - 8)), S_OK);
            ASSERT_EQ(movie.Run(), S_OK);
            auto poll = [&] { movie.PollEvents(); };
            if (c.movie->hasVideo) {
                ASSERT_TRUE(
                    frames.WaitFor([](int n) { return n == kFrameCount - 1; }, kPatienceMs, poll));
            }
            if (loop) {
                // Back at the start while it keeps running.
                EXPECT_TRUE(WaitForPosition(movie, [](double p) { return p < 1.0; }));
                if (c.movie->hasVideo) {
                    EXPECT_TRUE(
                        frames.WaitFor([](int n) { return n >= 0 && n <= 3; }, kPatienceMs, poll));
                }
                EXPECT_TRUE(movie.IsRunning());
            } else {
                EXPECT_TRUE(WaitUntilStopped(movie));
                EXPECT_FALSE(movie.IsRunning());
                if (c.movie->hasVideo) {
                    EXPECT_EQ(frames.Last(), kFrameCount - 1);
                }
            }
        }
}

TEST(MoviePlayback, ControlOperationsAnswerWithTheirCodes) {
    MovieSource empty;
    // Without a pipeline every control fails, but the running flag still follows.
    EXPECT_EQ(empty.Run(), E_FAIL);
    EXPECT_TRUE(empty.IsRunning());
    EXPECT_EQ(empty.Stop(false), E_FAIL);
    EXPECT_FALSE(empty.IsRunning());
    EXPECT_EQ(empty.SetRate(1.0), E_FAIL);
    EXPECT_EQ(empty.SetVolume(0), E_FAIL);
    EXPECT_EQ(empty.SetPosition(1.0), E_FAIL);
    EXPECT_FALSE(empty.PollEvents());

    MovieSource movie;
    ASSERT_EQ(movie.Build(Path(kWebm).c_str(), true), S_OK);
    EXPECT_EQ(movie.Run(), S_OK);
    EXPECT_TRUE(movie.IsRunning());
    EXPECT_EQ(movie.Pause(), S_OK);
    EXPECT_FALSE(movie.IsRunning());
    EXPECT_EQ(movie.Run(), S_OK);
    EXPECT_EQ(movie.Stop(false), S_OK);
    EXPECT_FALSE(movie.IsRunning());

    // Volume in hundredths of a decibel; what is out of range is refused and changes nothing.
    int volume = 1;
    EXPECT_EQ(movie.SetVolume(-2000), S_OK);
    EXPECT_EQ(movie.GetVolume(&volume), S_OK);
    EXPECT_EQ(volume, -2000);
    for (int bad : {1, 100, -10001, -20000}) EXPECT_EQ(movie.SetVolume(bad), E_INVALIDARG);
    EXPECT_EQ(movie.GetVolume(&volume), S_OK);
    EXPECT_EQ(volume, -2000);
    EXPECT_EQ(movie.Mute(), S_OK);
    EXPECT_EQ(movie.GetVolume(&volume), S_OK);
    EXPECT_EQ(volume, -10000);
    EXPECT_EQ(movie.SetVolume(0), S_OK);
    EXPECT_EQ(movie.GetVolume(&volume), S_OK);
    EXPECT_EQ(volume, 0);

    for (double bad : {0.0, -1.0, -0.5}) EXPECT_EQ(movie.SetRate(bad), E_INVALIDARG);
    EXPECT_EQ(movie.SetRate(2.0), S_OK);
    EXPECT_EQ(movie.SetRate(0.5), S_OK);

    // A movie without sound has no volume to set.
    MovieSource silent;
    ASSERT_EQ(silent.Build(Path(kSilentMp4).c_str(), true), S_OK);
    EXPECT_EQ(silent.SetVolume(-100), E_NOTIMPL);
    EXPECT_EQ(silent.Mute(), E_NOTIMPL);
}

TEST(MoviePlayback, AFasterRateStillShowsEveryPartOfTheMovie) {
    FrameRecorder frames;
    MovieSource movie;
    ASSERT_EQ(movie.Build(Path(kMp4).c_str(), true), S_OK);
    frames.Attach(movie);
    ASSERT_EQ(movie.SetRate(2.0), S_OK);
    ASSERT_EQ(movie.SetPosition(FrameTime(10)), S_OK);
    ASSERT_TRUE(frames.WaitFor([](int n) { return n == 10; }));
    ASSERT_EQ(movie.Run(), S_OK);
    auto poll = [&] { movie.PollEvents(); };
    EXPECT_TRUE(frames.WaitFor([](int n) { return n >= 60; }, kPatienceMs, poll));
}

namespace {

// A GUI thread that never uploads: the callback waits far longer than any hand-over would,
// so only the sink's release can let it go.
struct StalledGui {
    platform::Event uploaded{false, false};
    std::atomic<int> inside{0};
    std::atomic<int> released{0};
    std::atomic<int> frames{0};

    static void Callback(void* context, const MovieFrame&, int) {
        auto* gui = static_cast<StalledGui*>(context);
        ++gui->frames;
        ++gui->inside;
        if (gui->uploaded.Wait(10000)) ++gui->released;
        --gui->inside;
    }
    static void Release(void* context, int) { static_cast<StalledGui*>(context)->uploaded.Set(); }
};

}  // namespace

TEST(MoviePlayback, SeeksAndTeardownReleaseACallbackThatWaits) {
    StalledGui gui;
    {
        MovieSource movie;
        ASSERT_EQ(movie.Build(Path(kAvi).c_str(), true), S_OK);
        movie.SetFrameCallback(&StalledGui::Callback, &gui, 0);
        movie.SetFrameRelease(&StalledGui::Release);
        ASSERT_EQ(movie.SetPosition(1.0), S_OK);  // its first frame waits in the callback
        for (int i = 0; i < 500 && gui.inside == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(gui.inside, 1);
        // The seek flushes the sink, which releases the waiting callback.
        ASSERT_EQ(movie.SetPosition(2.0), S_OK);
        for (int i = 0; i < 500 && gui.frames < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_GE(gui.released, 1);
        ASSERT_EQ(movie.Run(), S_OK);
    }  // destruction stops the pipeline, which releases the last one
    EXPECT_EQ(gui.inside, 0);
    EXPECT_EQ(gui.released, gui.frames);
}

// Recordings joined end to end change their frame size mid-stream; the engine sized its
// texture and frame copies when the movie was opened.
TEST(MoviePlayback, AFrameSizeChangeKeepsTheOpenedSize) {
    FrameRecorder frames;
    MovieSource movie;
    // As fast as it decodes, and without dropping late frames: every frame must arrive.
    movie.SetFreeRunning(true);
    ASSERT_EQ(movie.Build(Path(kSizeChange).c_str(), false), S_OK);
    EXPECT_EQ(movie.GetVideoWidth(), kWidth);
    EXPECT_EQ(movie.GetVideoHeight(), kHeight);
    frames.Attach(movie);
    ASSERT_EQ(movie.Run(), S_OK);
    EXPECT_TRUE(WaitUntilStopped(movie)) << "no end of stream";
    EXPECT_EQ(movie.GetVideoWidth(), kWidth);
    EXPECT_EQ(movie.GetVideoHeight(), kHeight);
    // The smaller frames come scaled back to the full size, where their numbers still read.
    std::vector<int> seen = frames.Numbers();
    for (int n = 0; n < kFrameCount; ++n)
        EXPECT_NE(std::find(seen.begin(), seen.end(), n), seen.end()) << "frame " << n;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(frames.Last(), kFrameCount - 1);
    std::vector<unsigned char> pixels = frames.LastPixels();
    EXPECT_TRUE(BottomRowIsRed(pixels.data(), kStride));
}
