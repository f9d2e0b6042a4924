// The sink's decisions on our own records, the mapping of GStreamer caps onto them, the
// frame size a pinned sink takes, and the rows it hands on.
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "movie/FrameSink.h"
#include "movie/GLTextureRenderer.h"
#include "platform/Event.h"

namespace {

// The context the renderer passes back to both Record and Release, so one object logs everything a
// test wants to compare. `renderer` must be set before a frame can arrive, because Record
// dereferences it without a check.
struct Calls {
    int frames = 0, releases = 0;
    const unsigned char* pixels = nullptr;
    int slot = -1;
    GLTextureRenderer* renderer = nullptr;
    bool presentingInside = false;
};

// Runs inside the renderer's hand-over. It stores the address of the pixels, not a copy, so
// afterwards the pointer is good for comparing but must not be read once the buffer is gone.
// IsPresenting is sampled before the release, while the frame is still held.
void Record(void* context, const MovieFrame& frame, int slot) {
    auto* calls = static_cast<Calls*>(context);
    ++calls->frames;
    calls->pixels = frame.planes[0];
    calls->slot = slot;
    calls->presentingInside = calls->renderer->IsPresenting();
    calls->renderer->ReleaseFrame();  // as the pipeline's unlock would, mid hand-over
}

void Release(void* context, int) {
    ++static_cast<Calls*>(context)->releases;
}

MediaType Type(MajorType major, SubType sub, FormatType format, int w = 64, int h = 48) {
    return MediaType{major, sub, format, w, h};
}

}  // namespace

TEST(GLTextureRendererTest, AcceptsRgbaOrPlanarVideoWithAFrameDescription) {
    struct Case {
        MediaType type;
        HRESULT expected;
    } cases[] = {
        {Type(MajorType::Video, SubType::RGBA32, FormatType::VideoInfo), S_OK},
        // Any other byte order would be reordered by the upload on the GUI thread.
        {Type(MajorType::Video, SubType::RGB24, FormatType::VideoInfo), E_FAIL},
        {Type(MajorType::Video, SubType::RGB32, FormatType::VideoInfo), E_FAIL},
        {Type(MajorType::Video, SubType::YUV, FormatType::VideoInfo), E_FAIL},
        // I420 goes on as the decoder's planes.
        {Type(MajorType::Video, SubType::YUV420, FormatType::VideoInfo), S_OK},
        {Type(MajorType::Audio, SubType::RGBA32, FormatType::VideoInfo), E_FAIL},
        // The layout is looked at first: no frame description, no RGBA video either.
        {Type(MajorType::Video, SubType::RGBA32, FormatType::Other), E_INVALIDARG},
        {Type(MajorType::Audio, SubType::Other, FormatType::Other), E_INVALIDARG},
    };
    GLTextureRenderer renderer;
    // One renderer takes the cases one after another, so a refusal must leave nothing behind that
    // sways the next verdict.
    for (const Case& c : cases) EXPECT_EQ(renderer.CheckMediaType(&c.type), c.expected);
    EXPECT_EQ(renderer.CheckMediaType(nullptr), E_POINTER);
}

TEST(GLTextureRendererTest, RecordsTheFrameSizeWithAPositiveHeight) {
    // Starts as a failure, so the S_OK expected below shows that the constructor wrote it.
    HRESULT hr = E_FAIL;
    GLTextureRenderer renderer(&hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(renderer.GetVideoWidth(), 0);
    EXPECT_EQ(renderer.GetVideoHeight(), 0);
    // The negative height marks rows stored top first; -240 must be recorded as 240. SetMediaType
    // is also expected to take RGB24, which CheckMediaType refuses: here it records a size and
    // does not judge the format.
    MediaType topDown = Type(MajorType::Video, SubType::RGB24, FormatType::VideoInfo, 320, -240);
    EXPECT_EQ(renderer.SetMediaType(&topDown), S_OK);
    EXPECT_EQ(renderer.GetVideoWidth(), 320);
    EXPECT_EQ(renderer.GetVideoHeight(), 240);
}

TEST(GLTextureRendererTest, HandsTheSampleBufferItselfToTheCallback) {
    GLTextureRenderer renderer;
    Calls calls;
    calls.renderer = &renderer;
    unsigned char pixels[12] = {};
    MediaSample sample{pixels};

    // Before a callback is set a sample is dropped without error.
    EXPECT_EQ(renderer.DoRenderSample(&sample), S_OK);
    EXPECT_EQ(calls.frames, 0);

    renderer.SetFrameCallback(&Record, &calls, 1);
    renderer.SetFrameRelease(&Release);
    // With a callback in place a null sample is an error of its own, and the callback must not be
    // run for it.
    EXPECT_EQ(renderer.DoRenderSample(nullptr), E_POINTER);
    EXPECT_EQ(calls.frames, 0);
    EXPECT_EQ(renderer.DoRenderSample(&sample), S_OK);
    EXPECT_EQ(calls.frames, 1);
    // Equal addresses, not equal bytes: the callback must see the sample's own memory, without a
    // copy in between.
    EXPECT_EQ(calls.pixels, pixels);
    EXPECT_EQ(calls.slot, 1);

    // A release reaches the callback only while it holds a frame; one outside would cut
    // the next frame's wait short.
    EXPECT_TRUE(calls.presentingInside);
    // This one release is the ReleaseFrame call that Record made while it held the frame.
    EXPECT_EQ(calls.releases, 1);
    EXPECT_FALSE(renderer.IsPresenting());
    // No frame is held any more, so this call must be swallowed and the count stays at 1.
    renderer.ReleaseFrame();
    EXPECT_EQ(calls.releases, 1);
}

// A release from another thread can land after the callback took its frame but before it
// began to wait, and the wait's first step clears earlier releases, as the engine's does.
// The wait must still end.
TEST(GLTextureRendererTest, AReleaseJustBeforeTheCallbackWaitsStillEndsTheWait) {
    struct HandOver {
        // `entered` tells the test that the callback holds the frame, `released` tells the
        // callback that a release has come, and `wake` stands for what the engine waits on.
        platform::Event entered{true, false}, released{true, false}, wake{true, false};
        bool woken = false;
    } handOver;
    GLTextureRenderer renderer(nullptr);
    renderer.SetFrameCallback(
        [](void* context, const MovieFrame&, int) {
            auto* h = static_cast<HandOver*>(context);
            h->entered.Set();
            h->released.Wait(60000);  // the release has landed ...
            h->wake.Reset();          // ... and the wait clears it before waiting
            // If the Reset above wiped out the first release, only a further call of the release
            // callback can set `wake` again. A true result then means that the renderer repeated
            // the release while the frame was still held.
            h->woken = h->wake.Wait(10000);
        },
        &handOver, 0);
    renderer.SetFrameRelease([](void* context, int) {
        auto* h = static_cast<HandOver*>(context);
        h->released.Set();
        h->wake.Set();
    });
    const unsigned char pixels[4] = {};
    MediaSample sample{pixels};
    // The hand-over blocks until the release, so it needs a thread of its own while the test
    // thread does the releasing.
    std::thread streaming([&] { renderer.DoRenderSample(&sample); });
    // Releasing earlier would find no frame held, and such a release is dropped.
    ASSERT_TRUE(handOver.entered.Wait(60000));
    renderer.ReleaseFrame();
    // `woken` is a plain bool written on the streaming thread; the join is what makes it sound to
    // read below.
    streaming.join();
    EXPECT_TRUE(handOver.woken) << "the callback waited out its whole time";
}

// The repeated release ends only the frame it was meant for: a pause waits in it while the
// streaming thread may render the next frame, whose wait must stand.
TEST(GLTextureRendererTest, AReleaseEndsOnlyTheFrameItWasMeantFor) {
    struct HandOver {
        platform::Event firstEntered{true, false}, secondEntered{true, false};
        platform::Event finish{true, false}, wake{true, false};
        int frames = 0;
        bool secondReleased = false;
    } handOver;
    GLTextureRenderer renderer(nullptr);
    renderer.SetFrameCallback(
        [](void* context, const MovieFrame&, int) {
            auto* h = static_cast<HandOver*>(context);
            // Each frame clears what the frame before it left, so a set `wake` seen later in the
            // second frame comes from a release that arrived during that frame.
            h->wake.Reset();
            if (++h->frames == 1) {
                h->firstEntered.Set();
                h->wake.Wait(60000);
            } else {
                // The second frame does not wait on `wake`. It stays open until the test says so,
                // then looks whether anything set `wake` meanwhile. `secondEntered` comes after
                // the Reset, so the test cannot go on before the old release is cleared.
                h->secondEntered.Set();
                h->finish.Wait(60000);
                h->secondReleased = h->wake.IsSet();
            }
        },
        &handOver, 0);
    renderer.SetFrameRelease(
        [](void* context, int) { static_cast<HandOver*>(context)->wake.Set(); });
    const unsigned char pixels[4] = {};
    MediaSample sample{pixels};
    // Both samples go out back to back, so the second frame can begin while the ReleaseFrame call
    // for the first is still running on the test thread.
    std::thread streaming([&] {
        renderer.DoRenderSample(&sample);
        renderer.DoRenderSample(&sample);  // at once, as a late stream does
    });
    ASSERT_TRUE(handOver.firstEntered.Wait(60000));
    renderer.ReleaseFrame();
    ASSERT_TRUE(handOver.secondEntered.Wait(60000));
    // Set only after ReleaseFrame has returned, so whatever that call repeated has already landed
    // when the second callback looks at `wake`.
    handOver.finish.Set();
    streaming.join();
    EXPECT_FALSE(handOver.secondReleased) << "the next frame's wait was cut short";
}

TEST(GLTextureRendererTest, MapsGStreamerCapsOntoMediaTypes) {
    // GStreamer must be initialised before caps are parsed. Further calls in the same process do
    // nothing, so each test can make its own and run alone.
    gst_init(nullptr, nullptr);
    struct Case {
        const char* caps;
        MajorType major;
        SubType sub;
        FormatType format;
        // The verdict of CheckMediaType on the mapped type, which ties the two steps together:
        // NV12 maps to YUV with a frame description and is refused with E_FAIL, while GLMemory
        // caps, though they name BGR, map to Other and fail with E_INVALIDARG.
        HRESULT check;
    } cases[] = {
        {"video/x-raw, format=RGBA, width=66, height=40", MajorType::Video, SubType::RGBA32,
         FormatType::VideoInfo, S_OK},
        {"video/x-raw, format=BGR, width=66, height=40", MajorType::Video, SubType::RGB24,
         FormatType::VideoInfo, E_FAIL},
        {"video/x-raw, format=BGRx, width=66, height=40", MajorType::Video, SubType::RGB32,
         FormatType::VideoInfo, E_FAIL},
        {"video/x-raw, format=I420, width=66, height=40", MajorType::Video, SubType::YUV420,
         FormatType::VideoInfo, S_OK},
        {"video/x-raw, format=NV12, width=66, height=40", MajorType::Video, SubType::YUV,
         FormatType::VideoInfo, E_FAIL},
        {"video/x-raw, format=YUY2, width=66, height=40", MajorType::Video, SubType::YUV,
         FormatType::VideoInfo, E_FAIL},
        {"video/x-raw(memory:GLMemory), format=BGR, width=66, height=40", MajorType::Video,
         SubType::Other, FormatType::Other, E_INVALIDARG},
        {"video/x-h264, width=66, height=40", MajorType::Video, SubType::Other, FormatType::Other,
         E_INVALIDARG},
        {"audio/x-raw, format=S16LE, rate=44100, channels=2", MajorType::Audio, SubType::Other,
         FormatType::Other, E_INVALIDARG},
    };
    GLTextureRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr);
        MediaType type = MediaTypeFromCaps(caps);
        // The MediaType holds plain values, so the caps can go before it is checked.
        gst_caps_unref(caps);
        EXPECT_EQ(type.majorType, c.major);
        EXPECT_EQ(type.subType, c.sub);
        EXPECT_EQ(type.formatType, c.format);
        EXPECT_EQ(renderer.CheckMediaType(&type), c.check);
        // The size is compared only where a frame description was found; the H.264 caps carry a
        // size too, but nothing is expected of it.
        if (type.formatType == FormatType::VideoInfo) {
            EXPECT_EQ(type.width, 66);
            EXPECT_EQ(type.height, 40);
        }
    }
}

// Once pinned to the size a movie opened with, the sink takes frames of that size only: the
// engine's copies and texture were sized for it.
TEST(GLTextureRendererTest, APinnedSinkRefusesFramesOfAnotherSize) {
    gst_init(nullptr, nullptr);
    struct Case {
        int pinnedWidth, pinnedHeight;  // 0 x 0: not pinned
        int width, height;              // of the frames offered
        bool taken;
    } const cases[] = {
        {66, 40, 66, 40, true},
        {66, 40, 34, 20, false},
        {66, 40, 66, 20, false},
        {0, 0, 34, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pinned at "
                                        << c.pinnedWidth << "x" << c.pinnedHeight);
        GLTextureRenderer renderer;
        Calls calls;
        calls.renderer = &renderer;
        renderer.SetFrameCallback(&Record, &calls, 0);
        // The caps filter fixes the size of the single frame, and the identity named "end" gives
        // the hand-made sink an element to link to.
        std::string description = "videotestsrc num-buffers=1 ! video/x-raw, format=RGBA, width=" +
                                  std::to_string(c.width) + ", height=" + std::to_string(c.height) +
                                  " ! identity name=end";
        GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
        ASSERT_NE(pipeline, nullptr);
        GstElement* sink = CreateFrameSink(&renderer, "sink");
        // Pinned before the pipeline starts, so the limit is in force when the caps are
        // negotiated.
        PinFrameSize(sink, c.pinnedWidth, c.pinnedHeight);
        gst_bin_add(GST_BIN(pipeline), sink);
        GstElement* end = gst_bin_get_by_name(GST_BIN(pipeline), "end");
        ASSERT_TRUE(gst_element_link(end, sink));
        // gst_bin_get_by_name returned a reference of its own. The sink needs no such unref, as
        // the bin owns it and drops it with the pipeline.
        gst_object_unref(end);

        // Pausing is enough: a sink prerolls on its first buffer, which completes the state change
        // and posts ASYNC_DONE. Refused caps stop the stream with an ERROR instead. The wait below
        // is bounded in case neither comes.
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 5 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
        ASSERT_NE(message, nullptr) << "neither prerolled nor failed";
        EXPECT_EQ(GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE, c.taken);
        gst_message_unref(message);
        gst_object_unref(bus);
        // Going to NULL ends the streaming thread. It must come before the unref, and before
        // `calls` and the renderer are read below and then destroyed, since the sink works with
        // both.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);

        EXPECT_EQ(calls.frames, c.taken ? 1 : 0);
        // A refused frame must leave no trace: 34 x 20 offered to a sink pinned at 66 x 40 gives
        // no callback and a recorded size of 0 x 0.
        EXPECT_EQ(renderer.GetVideoWidth(), c.taken ? c.width : 0);
        EXPECT_EQ(renderer.GetVideoHeight(), c.taken ? c.height : 0);
    }
}

namespace {

// One frame of 5 x 3 pushed through the sink, top row red, middle green, bottom blue, alpha
// 0x40; returns the bytes the frame callback was handed.
struct RowsCase {
    const char* what;
    const char* format;  // of the pushed frame
    bool convert;        // through a converter, which writes where the sink asks it to
    // In bytes: 5 pixels of 4 bytes make a tight row of 20, so 28 leaves 8 bytes of padding after
    // each row.
    int stride;          // of the pushed frame's rows
    bool forceOpaque;
};

// Filled by Keep on the streaming thread and read by PushOneFrame once the pipeline has stopped;
// it has no lock, so keep to that order.
std::vector<unsigned char> Frame;

// The context is the renderer itself, so the frame's size can be compared with the recorded one.
// The bytes are copied because they are read after the pipeline is gone. The copy takes rows to be
// tight: 5 x 3 x 4 = 60 bytes in one run.
void Keep(void* context, const MovieFrame& frame, int) {
    auto* renderer = static_cast<GLTextureRenderer*>(context);
    const unsigned char* pixels = frame.planes[0];
    EXPECT_EQ(frame.pixels, FramePixels::Rgba);
    EXPECT_EQ(frame.width, unsigned(renderer->GetVideoWidth()));
    EXPECT_EQ(frame.height, unsigned(renderer->GetVideoHeight()));
    Frame.assign(pixels, pixels + std::size_t(renderer->GetVideoWidth()) *
                                      renderer->GetVideoHeight() * kFrameBytesPerPixel);
}

std::vector<unsigned char> PushOneFrame(const RowsCase& c) {
    constexpr int kW = 5, kH = 3;
    const unsigned char colours[kH][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The filler stays in the padding, so rows handed on with their padding show up as wrong
    // colours: at a stride of 28, byte 20 would be 0xEE where the second row's first pixel
    // belongs.
    std::vector<unsigned char> bytes(std::size_t(c.stride) * kH, 0xEE);
    const bool bgra = std::string(c.format) == "BGRA";
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            unsigned char* p = &bytes[std::size_t(y) * c.stride + x * 4];
            // BGRA swaps the outer two bytes, so the red row is written as 0, 0, 255 and must come
            // out of the converter as 255, 0, 0.
            p[0] = colours[y][bgra ? 2 : 0], p[1] = colours[y][1], p[2] = colours[y][bgra ? 0 : 2];
            p[3] = 0x40;
        }
    GLTextureRenderer renderer;
    renderer.SetFrameCallback(&Keep, &renderer, 0);
    const std::string description =
        std::string("appsrc name=source format=time caps=video/x-raw,format=") + c.format +
        ",width=5,height=3,framerate=25/1" + (c.convert ? " ! videoconvert" : "") +
        " ! identity name=end";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    GstElement* sink = CreateFrameSink(&renderer, "sink");
    ForceOpaqueFrames(sink, c.forceOpaque);
    gst_bin_add(GST_BIN(pipeline), sink);
    GstElement* end = gst_bin_get_by_name(GST_BIN(pipeline), "end");
    gst_element_link(end, sink);
    gst_object_unref(end);
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstBuffer* buffer = gst_buffer_new_memdup(bytes.data(), bytes.size());
    gsize offset[GST_VIDEO_MAX_PLANES] = {0};
    gint strides[GST_VIDEO_MAX_PLANES] = {c.stride};
    // Tells the elements downstream the real stride. Without it they would assume the default of
    // 20 bytes a row and misread the padded case.
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE,
                                   gst_video_format_from_string(c.format), kW, kH, 1, offset,
                                   strides);
    GST_BUFFER_PTS(buffer) = 0;
    GstFlowReturn flow;
    g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
    // The push-buffer signal takes a reference of its own, unlike the C function of that name, so
    // ours is still to be dropped.
    gst_buffer_unref(buffer);
    g_signal_emit_by_name(source, "end-of-stream", &flow);
    gst_object_unref(source);
    // Empties what the case before left, so a frame that never arrives gives an empty result and
    // fails the caller's size check.
    Frame.clear();
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 5 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    // Which message came, or none at all, is not judged here; the returned bytes tell.
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return Frame;
}

}  // namespace

TEST(GLTextureRendererTest, TheSinkHandsOnTightRowsBottomFirstWhoeverWroteThem) {
    gst_init(nullptr, nullptr);
    const RowsCase cases[] = {
        {"converted into the sink's own buffers", "BGRA", true, 20, false},
        {"straight from the source, tight", "RGBA", false, 20, false},
        {"straight from the source, padded rows", "RGBA", false, 28, false},
        {"straight from the source, made opaque", "RGBA", false, 20, true},
        {"converted, made opaque", "BGRA", true, 20, true},
    };
    // The frame is pushed red, green, blue from the top, so a flipped one starts with blue.
    const unsigned char bottomFirst[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> frame = PushOneFrame(c);
        ASSERT_EQ(frame.size(), 5u * 3 * 4) << "no frame, or not tight";
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Tight indexing: pixel 2 of row 1 is at (1 * 5 + 2) * 4 = 28, whatever the stride
                // of the pushed frame was.
                const unsigned char* p = &frame[std::size_t(y * 5 + x) * 4];
                EXPECT_EQ(p[0], bottomFirst[y][0]) << x << "," << y;
                EXPECT_EQ(p[1], bottomFirst[y][1]) << x << "," << y;
                EXPECT_EQ(p[2], bottomFirst[y][2]) << x << "," << y;
                // The pushed alpha of 0x40 must survive both the direct and the converted path
                // unless opaque frames are forced.
                EXPECT_EQ(p[3], c.forceOpaque ? 0xFF : 0x40) << x << "," << y;
            }
    }
}
