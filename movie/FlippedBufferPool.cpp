#include "movie/FlippedBufferPool.h"

namespace {

struct FlippedBufferPool {
    // Must stay the first member: GObject and the cast macro below treat a pointer to the parent
    // as a pointer to this struct.
    GstBufferPool parent;
    // Written by set_config, which GstBufferPool runs with its own lock held and only while
    // the pool is inactive with no buffer out; read by alloc_buffer, which runs while the pool
    // is activated or active (on whichever thread acquires a buffer). The two never overlap,
    // so it needs no lock of ours.
    GstVideoInfo info;
};

struct FlippedBufferPoolClass {
    GstBufferPoolClass parent_class;
};

GType flipped_buffer_pool_get_type();
#define FLIPPED_BUFFER_POOL(obj) (reinterpret_cast<FlippedBufferPool*>(obj))

// Also defines flipped_buffer_pool_parent_class, through which the configuration is passed on to
// the base class.
G_DEFINE_TYPE(FlippedBufferPool, flipped_buffer_pool, GST_TYPE_BUFFER_POOL)

const gchar** FlippedPoolOptions(GstBufferPool*) {
    static const gchar* options[] = {GST_BUFFER_POOL_OPTION_VIDEO_META, nullptr};
    return options;
}

gboolean FlippedPoolSetConfig(GstBufferPool* pool, GstStructure* config) {
    GstCaps* caps = nullptr;
    guint size = 0, min = 0, max = 0;
    if (!gst_buffer_pool_config_get_params(config, &caps, &size, &min, &max) || caps == nullptr)
        return FALSE;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps) || GST_VIDEO_INFO_N_PLANES(&info) != 1) return FALSE;
    // The caps' own row layout, only stored upside down.
    const gsize bytes = gsize(GST_VIDEO_INFO_PLANE_STRIDE(&info, 0)) * GST_VIDEO_INFO_HEIGHT(&info);
    FLIPPED_BUFFER_POOL(pool)->info = info;
    // Replaces the caller's size before chaining up, so the base class records the size that
    // allocation really uses.
    gst_buffer_pool_config_set_params(config, caps, guint(bytes), min, max);
    return GST_BUFFER_POOL_CLASS(flipped_buffer_pool_parent_class)->set_config(pool, config);
}

GstFlowReturn FlippedPoolAlloc(GstBufferPool* pool, GstBuffer** buffer,
                               GstBufferPoolAcquireParams*) {
    const GstVideoInfo& info = FLIPPED_BUFFER_POOL(pool)->info;
    const gint stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    const gint height = GST_VIDEO_INFO_HEIGHT(&info);
    *buffer = gst_buffer_new_allocate(nullptr, gsize(stride) * height, nullptr);
    if (*buffer == nullptr) return GST_FLOW_ERROR;
    // The top row lives at the end; each row below it one stride earlier.
    gsize offset[GST_VIDEO_MAX_PLANES] = {gsize(stride) * (height - 1)};
    gint strides[GST_VIDEO_MAX_PLANES] = {-stride};
    gst_buffer_add_video_meta_full(*buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_INFO_FORMAT(&info),
                                   GST_VIDEO_INFO_WIDTH(&info), height, 1, offset, strides);
    return GST_FLOW_OK;
}

void flipped_buffer_pool_class_init(FlippedBufferPoolClass* klass) {
    GstBufferPoolClass* poolClass = GST_BUFFER_POOL_CLASS(klass);
    poolClass->get_options = FlippedPoolOptions;
    poolClass->set_config = FlippedPoolSetConfig;
    poolClass->alloc_buffer = FlippedPoolAlloc;
}

void flipped_buffer_pool_init(FlippedBufferPool* self) {
    gst_video_info_init(&self->info);
}

}  // namespace

GstBufferPool* CreateFlippedBufferPool() {
    // A new object's reference is floating; sinking it gives the caller a reference of its own to
    // release.
    return GST_BUFFER_POOL(
        gst_object_ref_sink(g_object_new(flipped_buffer_pool_get_type(), nullptr)));
}

// The frame must be mapped, and the result is valid only until it is unmapped. A positive stride
// or padded rows fail the test and give null.
const unsigned char* BottomFirstRows(const GstVideoFrame& frame) {
    const gint stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const gint height = GST_VIDEO_FRAME_HEIGHT(&frame);
    if (GST_VIDEO_FRAME_N_PLANES(&frame) != 1 ||
        -stride != GST_VIDEO_FRAME_WIDTH(&frame) * GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, 0))
        return nullptr;
    const auto* top = static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    // With a negative stride this steps back to the bottom row: from offset 32, -16 * 2 leads to
    // 0.
    return top + std::ptrdiff_t(stride) * (height - 1);
}
