// The engine's own conversion of a movie's I420 planes against GStreamer's converter, which
// makes the GL path's RGBA frames: the same bytes, for either matrix, even and odd sizes,
// every sample value. Real pipelines on frames made here.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/PlanesToRgba.h"
#include "protocol/PictureThreads.h"

namespace {

// The colour matrix is given twice, so the two must agree in every row: colorimetry goes into the
// caps for GStreamer, bt601 into the MovieFrame for the engine.
struct Case {
    const char* colorimetry;
    bool bt601;
    unsigned width, height;
    bool threads;
};
constexpr Case kCases[] = {
    {"bt601", true, 64, 4, false},     {"bt709", false, 64, 4, false},
    {"bt601", true, 37, 7, false},     {"bt709", false, 131, 9, false},
    {"bt709", false, 1024, 600, true},  // in bands on the picture threads
};

// The converter's RGBA for the planes, rows top first.
std::vector<std::uint8_t> Converted(const Case& c, const std::vector<std::uint8_t>& i420) {
    // Runs once per case; gst_init does nothing when GStreamer is already initialised.
    gst_init(nullptr, nullptr);
    const std::string description =
        "appsrc name=source format=time caps=video/x-raw,format=I420,width=" +
        std::to_string(c.width) + ",height=" + std::to_string(c.height) +
        ",framerate=1/1,colorimetry=" + c.colorimetry +
        " ! videoconvert ! video/x-raw,format=RGBA ! appsink name=sink sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    std::vector<std::uint8_t> rgba;
    // Every failure here ends in an empty vector, which the caller's size assertion reports.
    if (pipeline == nullptr) return rgba;
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Copies the planes, so the buffer does not depend on the caller's vector.
    GstBuffer* buffer = gst_buffer_new_memdup(i420.data(), i420.size());
    GST_BUFFER_PTS(buffer) = 0;
    GstFlowReturn flow;
    g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
    // The push-buffer signal, unlike gst_app_src_push_buffer, leaves the caller its reference, so
    // it is dropped here.
    gst_buffer_unref(buffer);
    g_signal_emit_by_name(source, "end-of-stream", &flow);
    // Null at the end of the stream or after 20 seconds, so a failed conversion cannot hang the
    // test.
    if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 20 * GST_SECOND)) {
        GstMapInfo map;
        GstBuffer* out = gst_sample_get_buffer(sample);
        if (gst_buffer_map(out, &map, GST_MAP_READ)) {
            rgba.assign(map.data, map.data + map.size);
            gst_buffer_unmap(out, &map);
        }
        gst_sample_unref(sample);
    }
    // An element must be in the NULL state before its last reference goes; source and sink hold
    // references of their own from the lookup by name.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return rgba;
}

TEST(PlanesToRgba, GivesTheBytesOfGStreamersConverter) {
    // A fixed seed gives the same samples on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.colorimetry) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        // GStreamer's own I420 layout: rows padded to 4 bytes, the luma plane to an even
        // number of rows.
        const unsigned chromaWidth = (c.width + 1) / 2, chromaHeight = (c.height + 1) / 2;
        // For 37x7 the chroma planes are 19x4, the strides 40 and 20 and the luma rows 8, which
        // makes 40 * 8 + 2 * 20 * 4 = 480 bytes.
        const std::size_t lumaStride = (c.width + 3) / 4 * 4,
                          chromaStride = (chromaWidth + 3) / 4 * 4;
        const std::size_t lumaRows = (c.height + 1) / 2 * 2;
        std::vector<std::uint8_t> i420(lumaStride * lumaRows + 2 * chromaStride * chromaHeight);
        // The padding is random too, so a conversion that took it for picture would most likely
        // show as a mismatch.
        for (std::uint8_t& sample : i420) sample = std::uint8_t(random());
        MovieFrame frame;
        frame.pixels = FramePixels::I420;
        frame.width = c.width, frame.height = c.height, frame.bt601 = c.bt601;
        frame.planes[0] = i420.data();
        frame.planes[1] = i420.data() + lumaStride * lumaRows;
        frame.planes[2] = frame.planes[1] + chromaStride * chromaHeight;
        frame.strides[0] = lumaStride;
        frame.strides[1] = frame.strides[2] = chromaStride;
        const std::vector<std::uint8_t> expected = Converted(c, i420);
        // Must stop the test here: the loops below index expected by the frame's size.
        ASSERT_EQ(expected.size(), std::size_t(c.width) * c.height * 4);
        // A row wider than the frame, as the texture's with its fill.
        const std::size_t stride = c.width + 3;
        // This stride counts 32-bit pixels, while the planes' strides count bytes. The fill value
        // marks the three spare words of each row.
        std::vector<std::uint32_t> ours(stride * c.height, 0x12345678u);
        PlanesToRgba(frame, ours.data(), stride, c.threads ? &PictureThreads::Shared() : nullptr);
        int off = 0;
        for (unsigned y = 0; y < c.height; ++y) {
            // Ours are bottom row first.
            const std::uint32_t* row = ours.data() + std::size_t(c.height - 1 - y) * stride;
            for (unsigned x = 0; x < c.width; ++x) {
                const std::uint8_t* e = &expected[(std::size_t(y) * c.width + x) * 4];
                // Red is in the lowest byte and alpha in the highest: 1, 2, 3, 255 gives
                // 0xFF030201.
                const std::uint32_t word =
                    e[0] | e[1] << 8 | e[2] << 16 | std::uint32_t(e[3]) << 24;
                // The right side of && runs only on a mismatch, so off counts each wrong pixel
                // while only the first three are printed.
                if (row[x] != word && off++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << row[x] << " for "
                                  << word;
            }
            // The conversion must not write past the frame's width.
            for (unsigned x = c.width; x < stride; ++x) EXPECT_EQ(row[x], 0x12345678u) << "fill";
        }
        EXPECT_EQ(off, 0);
    }
}

}  // namespace
