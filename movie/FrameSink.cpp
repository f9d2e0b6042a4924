#include "movie/FrameSink.h"

#include <gst/video/gstvideosink.h>
#include <gst/video/video.h>

#include <cstring>
#include <vector>

#include "movie/FlippedBufferPool.h"
#include "platform/ThreadAnnotations.h"
#include "platform/Trace.h"

namespace {

// Buffers made up front: the converter runs on the sink's own thread and writes the next
// frame only once the sink has let go of the last, so one buffer goes round and round.
constexpr guint kPooledFrames = 1;

// The sink's GST_OBJECT_LOCK as the analysis sees it (GStreamer's own lock carries no
// attributes): LockObject and UnlockObject take and give back the real one.
class CAPABILITY("mutex") ObjectLock {};

// Threads: GStreamer calls set_caps and show_frame on the sink pad's streaming thread with its
// stream lock held, so what only they touch needs no lock of its own (the streaming role
// below). The pinned size and the opacity are set from other threads (the GUI thread, the
// decoder's as it links the video) under the object lock.
struct FrameSink {
    GstVideoSink parent;
    // Set before the element is shared, read by any thread afterwards.
    GLTextureRenderer* renderer;
    ObjectLock objectLock;
    platform::ThreadRole streaming;  // the sink pad's streaming thread, with STREAM_LOCK
    GstVideoInfo info GUARDED_BY(streaming);
    bool infoValid GUARDED_BY(streaming);
    // The only frame size taken once pinned; 0 while any size is.
    int pinnedWidth GUARDED_BY(objectLock);
    int pinnedHeight GUARDED_BY(objectLock);
    // The stream's frames may carry an alpha channel of their own past the converter (it
    // passes frames through untouched that already are RGBA): each is then copied opaque.
    bool forceOpaque GUARDED_BY(objectLock);
    // Only used for frames that are not tight, bottom-first rows, or need their alpha set.
    // Made and deleted with the element; the vector itself is the streaming thread's.
    std::vector<unsigned char>* repacked PT_GUARDED_BY(streaming);
};

// GStreamer's lock itself is out of the analysis's sight.
void LockObject(FrameSink* self) ACQUIRE(self->objectLock) NO_THREAD_SAFETY_ANALYSIS {
    GST_OBJECT_LOCK(self);
}
void UnlockObject(FrameSink* self) RELEASE(self->objectLock) NO_THREAD_SAFETY_ANALYSIS {
    GST_OBJECT_UNLOCK(self);
}

struct FrameSinkClass {
    GstVideoSinkClass parent_class;
};

GType frame_sink_get_type();
#define FRAME_SINK(obj) (reinterpret_cast<FrameSink*>(obj))

G_DEFINE_TYPE(FrameSink, frame_sink, GST_TYPE_VIDEO_SINK)

// The planar layout handed on as it is; every other format is RGBA by now.
FramePixels PlanarPixelsOf(GstVideoFormat format) {
    if (format == GST_VIDEO_FORMAT_I420) return FramePixels::I420;
    return FramePixels::Rgba;
}

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("video/x-raw, format=(string){ RGBA, I420 }, "
                                            "width=(int)[1, 2147483647], "
                                            "height=(int)[1, 2147483647], "
                                            "framerate=(fraction)[0/1, 2147483647/1]"));

gboolean FrameSinkSetCaps(GstBaseSink* base, GstCaps* caps) {
    FrameSink* self = FRAME_SINK(base);
    self->streaming.Claim();
    MediaType type = MediaTypeFromCaps(caps);
    if (self->renderer->CheckMediaType(&type) != S_OK) return FALSE;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) return FALSE;
    LockObject(self);
    const int pinnedWidth = self->pinnedWidth, pinnedHeight = self->pinnedHeight;
    UnlockObject(self);
    // Whoever takes the frames sized their copies when the movie opened: a frame of another
    // size would be read past its end.
    if (pinnedWidth != 0 && (GST_VIDEO_INFO_WIDTH(&info) != pinnedWidth ||
                             GST_VIDEO_INFO_HEIGHT(&info) != pinnedHeight)) {
        platform::Trace("Frames of %dx%d refused: the movie opened at %dx%d",
                        GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), pinnedWidth,
                        pinnedHeight);
        return FALSE;
    }
    self->info = info;
    self->infoValid = true;
    self->renderer->SetMediaType(&type);
    return TRUE;
}

GstFlowReturn FrameSinkShowFrame(GstVideoSink* base, GstBuffer* buffer) {
    FrameSink* self = FRAME_SINK(base);
    self->streaming.Claim();
    if (!self->infoValid) return GST_FLOW_NOT_NEGOTIATED;
    LockObject(self);
    const int pinnedWidth = self->pinnedWidth, pinnedHeight = self->pinnedHeight;
    UnlockObject(self);
    // Frames made before the size was pinned to a smaller one (a movie scaled to fit the
    // largest texture) are still on their way: they are dropped, not shown at the old size.
    if (pinnedWidth != 0 && (GST_VIDEO_INFO_WIDTH(&self->info) != pinnedWidth ||
                             GST_VIDEO_INFO_HEIGHT(&self->info) != pinnedHeight))
        return GST_FLOW_OK;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &self->info, buffer, GST_MAP_READ)) {
        platform::Trace("Could not map a video frame");
        return GST_FLOW_ERROR;
    }
    const FramePixels planar = PlanarPixelsOf(GST_VIDEO_INFO_FORMAT(&self->info));
    if (planar != FramePixels::Rgba) {
        // The decoder's planes as they are: the processor reads them in their own order.
        MovieFrame planes;
        planes.pixels = planar;
        planes.width = unsigned(GST_VIDEO_FRAME_WIDTH(&frame));
        planes.height = unsigned(GST_VIDEO_FRAME_HEIGHT(&frame));
        planes.bt601 = self->info.colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT601;
        for (unsigned p = 0; p < GST_VIDEO_FRAME_N_PLANES(&frame) && p < 3; ++p) {
            planes.planes[p] =
                static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
            planes.strides[p] = std::size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p));
        }
        MediaSample sample;
        sample.frame = &planes;
        self->renderer->DoRenderSample(&sample);
        gst_video_frame_unmap(&frame);
        return GST_FLOW_OK;
    }
    LockObject(self);
    const bool forceOpaque = self->forceOpaque;
    UnlockObject(self);
    MediaSample sample{BottomFirstRows(frame)};
    if (sample.buffer == nullptr || forceOpaque) {
        // Frames from any other allocator come top row first with the writer's own stride:
        // turned over into tight rows here, for the rare stream that takes this way.
        const auto* top = static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        const int width = GST_VIDEO_FRAME_WIDTH(&frame);
        const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
        const std::size_t packed = std::size_t(width) * kFrameBytesPerPixel;
        self->repacked->resize(packed * height);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = self->repacked->data() + std::size_t(height - 1 - y) * packed;
            std::memcpy(row, top + std::ptrdiff_t(y) * stride, packed);
            if (forceOpaque)
                for (std::size_t a = 3; a < packed; a += kFrameBytesPerPixel) row[a] = 0xFF;
        }
        sample.buffer = self->repacked->data();
    }
    self->renderer->DoRenderSample(&sample);
    gst_video_frame_unmap(&frame);
    return GST_FLOW_OK;
}

// Whoever writes the frames gets buffers that store them bottom row first (the frame
// contract) and are reused from frame to frame.
gboolean FrameSinkProposeAllocation(GstBaseSink* base, GstQuery* query) {
    FrameSink* self = FRAME_SINK(base);
    GstCaps* caps = nullptr;
    gboolean needPool = FALSE;
    gst_query_parse_allocation(query, &caps, &needPool);
    GstVideoInfo info;
    if (caps == nullptr || !gst_video_info_from_caps(&info, caps)) return FALSE;
    LockObject(self);
    const bool forceOpaque = self->forceOpaque;
    UnlockObject(self);
    // A frame that has to be copied anyway is better written where its writer likes, and
    // planes are read in the writer's own order.
    if (!needPool || forceOpaque ||
        PlanarPixelsOf(GST_VIDEO_INFO_FORMAT(&info)) != FramePixels::Rgba)
        return TRUE;
    GstBufferPool* pool = CreateFlippedBufferPool();
    GstStructure* config = gst_buffer_pool_get_config(pool);
    gst_buffer_pool_config_set_params(config, caps, guint(GST_VIDEO_INFO_SIZE(&info)),
                                      kPooledFrames, 0);
    gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
    if (!gst_buffer_pool_set_config(pool, config)) {
        gst_object_unref(pool);
        return FALSE;
    }
    gst_query_add_allocation_pool(query, pool, guint(GST_VIDEO_INFO_SIZE(&info)), kPooledFrames, 0);
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    gst_object_unref(pool);
    return TRUE;
}

// Called when the pipeline flushes or leaves the playing states: a frame callback that is
// waiting for the GUI thread would otherwise hold up the seek or state change.
gboolean FrameSinkUnlock(GstBaseSink* base) {
    FRAME_SINK(base)->renderer->ReleaseFrame();
    return TRUE;
}

// As a constructor and a destructor are, init and finalize are outside the analysis: no other
// thread knows the object yet, or any more.
void FrameSinkFinalize(GObject* object) NO_THREAD_SAFETY_ANALYSIS {
    delete FRAME_SINK(object)->repacked;
    G_OBJECT_CLASS(frame_sink_parent_class)->finalize(object);
}

void frame_sink_class_init(FrameSinkClass* klass) {
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    GstBaseSinkClass* baseClass = GST_BASE_SINK_CLASS(klass);
    GstVideoSinkClass* videoClass = GST_VIDEO_SINK_CLASS(klass);
    objectClass->finalize = FrameSinkFinalize;
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_set_static_metadata(elementClass, "Duovue frame sink", "Sink/Video",
                                          "Hands RGBA frames or YUV planes to the engine",
                                          "Duovue");
    baseClass->set_caps = FrameSinkSetCaps;
    baseClass->unlock = FrameSinkUnlock;
    baseClass->propose_allocation = FrameSinkProposeAllocation;
    videoClass->show_frame = FrameSinkShowFrame;
}

// Outside the analysis, as finalize is.
void frame_sink_init(FrameSink* self) NO_THREAD_SAFETY_ANALYSIS {
    self->renderer = nullptr;
    self->infoValid = false;
    self->pinnedWidth = 0;
    self->pinnedHeight = 0;
    self->forceOpaque = false;
    self->repacked = new std::vector<unsigned char>;
    gst_video_info_init(&self->info);
}

SubType SubTypeOf(GstVideoFormat format) {
    if (format == GST_VIDEO_FORMAT_BGR) return SubType::RGB24;
    if (format == GST_VIDEO_FORMAT_RGBA) return SubType::RGBA32;
    if (format == GST_VIDEO_FORMAT_I420) return SubType::YUV420;
    const GstVideoFormatInfo* info = gst_video_format_get_info(format);
    if (info == nullptr || format == GST_VIDEO_FORMAT_UNKNOWN) return SubType::Other;
    if (GST_VIDEO_FORMAT_INFO_IS_YUV(info)) return SubType::YUV;
    if (GST_VIDEO_FORMAT_INFO_IS_RGB(info) && GST_VIDEO_FORMAT_INFO_BITS(info) == 8 &&
        GST_VIDEO_FORMAT_INFO_PSTRIDE(info, 0) == 4)
        return SubType::RGB32;
    return SubType::Other;
}

}  // namespace

GstElement* CreateFrameSink(GLTextureRenderer* renderer, const char* name) {
    auto* sink =
        static_cast<FrameSink*>(g_object_new(frame_sink_get_type(), "name", name, nullptr));
    if (sink == nullptr) return nullptr;
    sink->renderer = renderer;
    return GST_ELEMENT(sink);
}

void ForceOpaqueFrames(GstElement* sink, bool on) {
    FrameSink* self = FRAME_SINK(sink);
    LockObject(self);
    self->forceOpaque = on;
    UnlockObject(self);
}

void PinFrameSize(GstElement* sink, int width, int height) {
    FrameSink* self = FRAME_SINK(sink);
    LockObject(self);
    self->pinnedWidth = width;
    self->pinnedHeight = height;
    UnlockObject(self);
}

MediaType MediaTypeFromCaps(const GstCaps* caps) {
    MediaType type;
    if (caps == nullptr || gst_caps_get_size(caps) == 0) return type;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    const char* name = gst_structure_get_name(structure);
    if (g_str_has_prefix(name, "video/")) type.majorType = MajorType::Video;
    if (g_str_has_prefix(name, "audio/")) type.majorType = MajorType::Audio;

    // Only uncompressed frames in plain memory have the layout the renderer reads.
    GstCapsFeatures* features = gst_caps_get_features(caps, 0);
    bool systemMemory =
        features == nullptr ||
        (!gst_caps_features_is_any(features) &&
         gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY));
    if (std::strcmp(name, "video/x-raw") != 0 || !systemMemory) return type;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) return type;
    type.formatType = FormatType::VideoInfo;
    type.subType = SubTypeOf(GST_VIDEO_INFO_FORMAT(&info));
    type.width = GST_VIDEO_INFO_WIDTH(&info);
    type.height = GST_VIDEO_INFO_HEIGHT(&info);
    return type;
}
