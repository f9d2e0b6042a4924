// The frame hand-over between a streaming thread and the GUI thread, with real threads
// standing in for the media framework. Also run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/FrameHandover.h"
#include "engine/StereoEngine.h"
#include "platform/Event.h"

namespace {

using platform::Event;

// Long enough that a test relying on it would visibly hang rather than pass by luck.
constexpr unsigned kForever = 60000;

TEST(Event, ManualResetStaysSignalledAutomaticResetIsConsumed) {
    Event manual(true, false), automatic(false, false);
    EXPECT_FALSE(manual.Wait(0));
    EXPECT_FALSE(automatic.Wait(1));
    manual.Set();
    automatic.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
    Event initiallySet(false, true);
    EXPECT_TRUE(initiallySet.Wait(0));
}

TEST(Event, WaitEitherNamesTheSignalledEventOrTimesOut) {
    Event a(true, false), b(false, false);
    EXPECT_EQ(Event::WaitEither(a, b, 1), -1);
    b.Set();
    EXPECT_EQ(Event::WaitEither(a, b, 0), 1);
    EXPECT_EQ(Event::WaitEither(a, b, 0), -1) << "automatic reset consumed by the wait";
    a.Set();
    b.Set();
    EXPECT_EQ(Event::WaitEither(a, b, 0), 0) << "the first event wins when both are set";

    // A set from another thread wakes a waiter parked on both.
    Event c(true, false), d(true, false);
    std::thread setter([&] { d.Set(); });
    EXPECT_EQ(Event::WaitEither(c, d, kForever), 1);
    setter.join();
}

TEST(FrameHandover, UploadReadsTheStreamingThreadsBufferAndReleasesIt) {
    FrameHandover handover;
    unsigned char frame[12] = {1, 2, 3};
    std::thread streaming([&] { handover.Offer(frame, kForever); });
    ASSERT_TRUE(handover.ReadyToUseTexture.Wait(kForever));
    const unsigned char* seen = nullptr;
    EXPECT_TRUE(handover.Consume([&](const MovieFrame& taken) {
        const unsigned char* pixels = taken.planes[0];
        seen = pixels;
    }));
    streaming.join();  // returns only because the upload released it
    EXPECT_EQ(seen, frame) << "uploaded straight from the renderer's buffer, no copy";
    EXPECT_FALSE(handover.ReadyToUseTexture.IsSet());
    EXPECT_FALSE(handover.Consume([](const MovieFrame&) { FAIL() << "no second upload"; }));
}

TEST(FrameHandover, TimedOutFrameIsWithdrawnAndACopyIsUploadedLater) {
    FrameHandover handover;
    unsigned char frame[6] = {1, 2, 3, 4, 5, 6};
    handover.Offer(frame, 1);  // nobody uploads, and no frame size is known: nothing kept
    EXPECT_FALSE(handover.FrameReady());
    EXPECT_FALSE(handover.ReadyToUseTexture.IsSet());
    EXPECT_FALSE(
        handover.Consume([](const MovieFrame&) { FAIL() << "read a handed-back buffer"; }));

    handover.SetFrameBytes(sizeof frame);
    handover.Offer(frame, 1);
    std::memset(frame, 0xEE, sizeof frame);  // the renderer reuses its buffer
    EXPECT_TRUE(handover.ReadyToUseTexture.IsSet()) << "the kept copy still waits for upload";
    std::vector<unsigned char> uploaded;
    EXPECT_TRUE(handover.Consume([&](const MovieFrame& taken) {
        const unsigned char* pixels = taken.planes[0];
        EXPECT_NE(pixels, frame) << "never the handed-back buffer";
        uploaded.assign(pixels, pixels + 6);
    }));
    EXPECT_EQ(uploaded, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(handover.ReadyToUseTexture.IsSet());
    EXPECT_FALSE(handover.Consume([](const MovieFrame&) { FAIL() << "uploaded twice"; }));

    // A newer live frame replaces a kept copy.
    unsigned char older[6] = {7, 7, 7, 7, 7, 7}, newer[6] = {9, 9, 9, 9, 9, 9};
    handover.Offer(older, 1);
    std::thread streaming([&] { handover.Offer(newer, kForever); });
    while (!handover.FrameReady() || !handover.ReadyToUseTexture.IsSet()) std::this_thread::yield();
    // Wait until the live frame is published, then take it.
    const unsigned char* seen = nullptr;
    for (;;) {
        bool took = handover.Consume([&](const MovieFrame& taken) {
            const unsigned char* pixels = taken.planes[0];
            seen = pixels;
        });
        if (took && seen == newer) break;
        std::this_thread::yield();
    }
    streaming.join();
    EXPECT_FALSE(
        handover.Consume([](const MovieFrame&) { FAIL() << "stale copy after a newer frame"; }));
}

// A withdrawn frame of decoder planes, rows padded to their strides, is kept as tight planes
// of the same samples, its kind and matrix with it.
TEST(FrameHandover, AWithdrawnPlanarFrameIsKeptAsTightPlanes) {
    constexpr unsigned kW = 5, kH = 3, kStride = 8, kChromaStride = 4;  // chroma 3 x 2
    std::vector<unsigned char> luma(kStride * kH), u(kChromaStride * 2), v(kChromaStride * 2);
    for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = (i % kStride) < kW ? i : 0xEE;
    for (std::size_t i = 0; i < u.size(); ++i) {
        u[i] = (i % kChromaStride) < 3 ? 100 + i : 0xEE;
        v[i] = (i % kChromaStride) < 3 ? 200 + i : 0xEE;
    }
    MovieFrame frame;
    frame.pixels = FramePixels::I420;
    frame.planes[0] = luma.data(), frame.planes[1] = u.data(), frame.planes[2] = v.data();
    frame.strides[0] = kStride, frame.strides[1] = frame.strides[2] = kChromaStride;
    frame.width = kW, frame.height = kH;
    frame.bt601 = true;
    FrameHandover handover;
    handover.SetFrameBytes(kW * 4 * kH);  // a movie is open
    handover.Offer(frame, 1);
    for (auto* plane : {&luma, &u, &v}) std::fill(plane->begin(), plane->end(), 0xFF);
    MovieFrame kept;
    std::vector<unsigned char> samples[3];
    EXPECT_TRUE(handover.Consume([&](const MovieFrame& taken) {
        kept = taken;
        for (unsigned p = 0; p < 3; ++p)
            for (unsigned y = 0; y < PlaneRows(taken, p); ++y)
                samples[p].insert(samples[p].end(), taken.planes[p] + y * taken.strides[p],
                                  taken.planes[p] + y * taken.strides[p] + PlaneRowBytes(taken, p));
    }));
    EXPECT_EQ(kept.pixels, FramePixels::I420);
    EXPECT_TRUE(kept.bt601);
    EXPECT_EQ(kept.width, kW);
    EXPECT_EQ(kept.height, kH);
    EXPECT_EQ(samples[0],
              (std::vector<unsigned char>{0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20}));
    EXPECT_EQ(samples[1], (std::vector<unsigned char>{100, 101, 102, 104, 105, 106}));
    EXPECT_EQ(samples[2], (std::vector<unsigned char>{200, 201, 202, 204, 205, 206}));
}

TEST(FrameHandover, ReleaseLetsAWaitingStreamingThreadGoWithoutUpload) {
    FrameHandover handover;
    unsigned char frame[3] = {};
    std::thread streaming([&] { handover.Offer(frame, kForever); });
    ASSERT_TRUE(handover.ReadyToUseTexture.Wait(kForever));
    handover.ReleaseWait();
    streaming.join();
    EXPECT_FALSE(handover.FrameReady()) << "the released frame was withdrawn";

    // A release with nobody waiting was meant for an earlier frame: it must not withdraw the
    // next one before the GUI thread could take it (the first frame after a paused seek).
    handover.ReleaseWait();
    std::thread next([&] { handover.Offer(frame, kForever); });
    ASSERT_TRUE(handover.ReadyToUseTexture.Wait(kForever));
    const unsigned char* seen = nullptr;
    EXPECT_TRUE(handover.Consume([&](const MovieFrame& taken) {
        const unsigned char* pixels = taken.planes[0];
        seen = pixels;
    }));
    next.join();
    EXPECT_EQ(seen, frame);
}

// The streaming thread poisons each buffer as soon as Offer returns, as a renderer recycling
// it would. An upload that ever reads a withdrawn buffer sees the poison.
TEST(FrameHandover, StressNeverReadsAWithdrawnBuffer) {
    FrameHandover handover;
    constexpr int kFrames = 3000;
    constexpr std::size_t kSize = 4096;
    std::vector<unsigned char> buffers[2] = {std::vector<unsigned char>(kSize),
                                             std::vector<unsigned char>(kSize)};
    std::atomic<bool> done{false};
    std::atomic<int> uploads{0}, torn{0};

    std::thread streaming([&] {
        for (int i = 0; i < kFrames; ++i) {
            auto& buffer = buffers[i & 1];
            std::memset(buffer.data(), 1 + i % 200, kSize);
            handover.Offer(buffer.data(), i % 3);  // 0-2 ms: many time out
            std::memset(buffer.data(), 0xFF, kSize);
        }
        done = true;
    });
    Event never(true, false);
    while (!done) {
        Event::WaitEither(handover.ReadyToUseTexture, never, 1);
        handover.Consume([&](const MovieFrame& taken) {
            const unsigned char* pixels = taken.planes[0];
            unsigned char first = pixels[0];
            for (std::size_t i = 0; i < kSize; ++i)
                if (pixels[i] != first || first == 0xFF) {
                    ++torn;
                    break;
                }
            ++uploads;
        });
    }
    streaming.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(uploads.load(), 0);
}

// A GUI thread that never waits for frames hears of each one from the streaming thread and
// takes it; a notice taken away is not called again once that returns.
TEST(FrameHandover, ArrivalNoticesLetAGuiThreadThatNeverWaitsTakeEveryFrame) {
    FrameHandover handover;
    constexpr int kFrames = 600;
    unsigned char frame[16] = {};
    struct Counter {
        std::atomic<int> notices{0};
        std::atomic<bool> waiting{false};
    } first, second;
    auto notice = [](void* context) {
        auto* counter = static_cast<Counter*>(context);
        ++counter->notices;
        counter->waiting = true;
    };
    handover.SetArrivalNotice(notice, &first);
    std::atomic<bool> done{false};
    std::thread streaming([&] {
        for (int i = 0; i < kFrames; ++i) handover.Offer(frame, 2);
        done = true;
    });
    int uploads = 0, afterRemoval = -1;
    bool switched = false;
    while (!done) {
        // The notice changes hands while frames come, and goes once the second has been heard.
        if (!switched && first.notices >= 20) {
            handover.SetArrivalNotice(notice, &second);
            switched = true;
        }
        if (switched && afterRemoval < 0 && second.notices >= 20) {
            handover.SetArrivalNotice(nullptr, nullptr);
            afterRemoval = first.notices + second.notices;
        }
        for (Counter* c : {&first, &second})
            if (c->waiting.exchange(false)) handover.Consume([&](const MovieFrame&) { ++uploads; });
        std::this_thread::yield();
    }
    streaming.join();
    EXPECT_GT(first.notices.load(), 0);
    EXPECT_GT(uploads, 0);
    if (afterRemoval >= 0) {
        EXPECT_GT(second.notices.load(), 0);
        EXPECT_EQ(first.notices + second.notices, afterRemoval) << "no notice after removal";
    }
}

TEST(FrameHandover, EngineCallbackIgnoresMissingContextAndBadSlots) {
    unsigned char pixels[3] = {};
    MovieFrame frame;
    frame.planes[0] = pixels;
    StereoEngine::FrameCallback(nullptr, frame, 0);  // returns at once, no engine touched
    StereoEngine engine;
    StereoEngine::FrameCallback(&engine, frame, 2);
    StereoEngine::FrameCallback(&engine, frame, -1);
    // Before InitGL a frame may still arrive while DrawFrame runs: nothing is uploaded and
    // nothing hangs. (That DrawFrame releases the wait at once, rather than the wait running
    // out, only shows in time, which tests do not measure.)
    std::thread streaming([&] { StereoEngine::FrameCallback(&engine, frame, 1); });
    for (int i = 0; i < 5; ++i) engine.DrawFrame();
    streaming.join();
    SUCCEED();
}

}  // namespace
