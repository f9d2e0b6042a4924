#include "movie/MovieBranches.h"

#include <gst/video/video.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "movie/FrameSink.h"
#include "platform/Trace.h"
#include "platform/UsableCores.h"

namespace {

GstElement* Make(const char* factory) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (element == nullptr) platform::Trace("GStreamer element %s is not installed", factory);
    return element;
}

// Adds the chain to the bin, links it in order, and brings it to the bin's state from the
// downstream end, so that no element pushes into one that is not ready yet.
bool AddChain(GstElement* bin, std::initializer_list<GstElement*> chain, bool lastIsInBin) {
    GstElement* previous = nullptr;
    std::size_t index = 0;
    for (GstElement* element : chain) {
        bool inBin = lastIsInBin && index + 1 == chain.size();
        if (!inBin) gst_bin_add(GST_BIN(bin), element);
        if (previous != nullptr && !gst_element_link(previous, element)) return false;
        previous = element;
        ++index;
    }
    std::vector<GstElement*> reversed(chain.begin(), chain.end());
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
        gst_element_set_locked_state(*it, FALSE);
        gst_element_sync_state_with_parent(*it);
    }
    return true;
}

bool LinkDecoderPad(GstPad* pad, GstElement* first) {
    GstPad* sinkPad = gst_element_get_static_pad(first, "sink");
    bool linked = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
    gst_object_unref(sinkPad);
    return linked;
}

// A sound device that cannot be opened must not keep the movie from playing: a fake sink
// that keeps time stands in for it.
GstElement* MakeAudioSink() {
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (sink != nullptr) {
        if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) return sink;
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
    }
    platform::Trace("No sound device: the sound plays into a silent sink");
    sink = gst_element_factory_make("fakesink", nullptr);
    if (sink) g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

void ReleaseAll(std::initializer_list<GstElement*> elements) {
    for (GstElement* element : elements)
        if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
}

// The frames the sink is to take of a stream decoded as `decoded`: the decoder's own planes
// where the engine converts them itself (I420, limited range, a BT.601 or BT.709 matrix),
// with the stream's colorimetry stated so that the converter passes them through untouched;
// RGBA for everything else. A full reference.
GstCaps* FrameFormatFor(const GstCaps* decoded, bool planar) {
    GstVideoInfo info;
    const GstStructure* structure = decoded != nullptr && gst_caps_get_size(decoded) > 0
                                        ? gst_caps_get_structure(decoded, 0)
                                        : nullptr;
    if (planar && structure != nullptr && gst_caps_is_fixed(decoded) &&
        gst_video_info_from_caps(&info, decoded)) {
        const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
        const GstVideoColorimetry& colour = info.colorimetry;
        // Only I420: the engine converts as GStreamer's converter does for the GL, whose NV12
        // path is another one.
        if (format == GST_VIDEO_FORMAT_I420 && colour.range == GST_VIDEO_COLOR_RANGE_16_235 &&
            (colour.matrix == GST_VIDEO_COLOR_MATRIX_BT601 ||
             colour.matrix == GST_VIDEO_COLOR_MATRIX_BT709)) {
            GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                                                gst_video_format_to_string(format), nullptr);
            if (const char* stated = gst_structure_get_string(structure, "colorimetry"))
                gst_caps_set_simple(caps, "colorimetry", G_TYPE_STRING, stated, nullptr);
            return caps;
        }
    }
    return gst_caps_from_string("video/x-raw, format=(string)RGBA");
}

// A movie's alpha channel is not part of its picture: a texture that kept it would show the
// background through wherever a blending pass draws it. The converter cannot be told to
// drop it (asked to set alpha to 1.0 it leaves the source's), and frames that already are
// RGBA pass it untouched anyway, so the sink makes the frames of such a stream opaque.
bool LinkVideo(MovieBranches& branches, GstPad* pad, const GstCaps* decoded, bool decodedAlpha) {
    // Passes frames through untouched while their size is the one the filter asks for.
    GstElement* scale = Make("videoscale");
    GstElement* convert = Make("videoconvert");
    GstElement* filter = Make("capsfilter");
    GstElement* queue = Make("queue");
    if (!scale || !convert || !filter || !queue) {
        ReleaseAll({scale, convert, filter, queue});
        return false;
    }
    // The converter writes straight into the sink's buffers, bottom row first (the sink's
    // buffers say so), so no pass of its own turns the frames over.
    // Its threads, the queue's frames and the decoder's threads follow the cores the process
    // may use.
    const platform::CoreSizes sizes = platform::UsableSizes();
    g_object_set(convert, "n-threads", guint(sizes.converterThreads), nullptr);
    ForceOpaqueFrames(branches.frameSink, decodedAlpha);
    GstCaps* caps = FrameFormatFor(decoded, branches.planarFrames && !decodedAlpha);
    g_object_set(filter, "caps", caps, nullptr);
    const char* format = gst_structure_get_string(gst_caps_get_structure(caps, 0), "format");
    platform::Trace("Video frames go to the sink as %s",
                    std::strcmp(format, "I420") == 0 ? "the decoder's I420 planes" : "RGBA");
    // Lets decoding run ahead of a GUI thread that is busy uploading. The queue holds decoded
    // frames, a third of the size of converted ones; the converter, on the sink's thread,
    // then needs no more than the one frame the sink is showing.
    g_object_set(queue, "max-size-buffers", guint(sizes.queuedFrames), "max-size-bytes", 0,
                 "max-size-time", guint64(0), nullptr);
    gst_object_ref(filter);
    if (!AddChain(branches.pipeline, {queue, scale, convert, filter, branches.frameSink}, true) ||
        !LinkDecoderPad(pad, queue)) {
        gst_object_unref(filter);
        gst_caps_unref(caps);
        return false;
    }
    branches.frameCaps = filter;
    branches.frameFormat = caps;
    return true;
}

bool LinkAudio(MovieBranches& branches, GstPad* pad) {
    GstElement* convert = Make("audioconvert");
    GstElement* resample = Make("audioresample");
    // Keeps the pitch when the rate changes.
    GstElement* tempo = Make("scaletempo");
    GstElement* volume = Make("volume");
    GstElement* sink = MakeAudioSink();
    if (!convert || !resample || !tempo || !volume || !sink) {
        ReleaseAll({convert, resample, tempo, volume, sink});
        return false;
    }
    gst_object_ref(volume);
    if (!AddChain(branches.pipeline, {convert, resample, tempo, volume, sink}, false) ||
        !LinkDecoderPad(pad, convert)) {
        gst_object_unref(volume);
        return false;
    }
    branches.volume = volume;
    return true;
}

// Per decoded stream: where its timeline starts, and the cut of a corrected seek.
struct StreamProbe {
    MovieBranches* branches;
    bool video;
    bool originSeen = false;
    GstClockTime cutBefore = GST_CLOCK_TIME_NONE;  // drop buffers that end before this
};

// Moves the segment's start to the asked time, so that running time 0 is the asked frame.
GstEvent* CutSegment(GstEvent* event, const GstSegment* segment, GstClockTime target,
                     GstClockTime* cutBefore) {
    if (segment->format != GST_FORMAT_TIME || target <= segment->time) return event;
    GstSegment cut;
    gst_segment_copy_into(segment, &cut);
    GstClockTime shift = target - segment->time;
    cut.start = segment->start + shift;
    cut.time = target;
    cut.position = cut.start;
    if (GST_CLOCK_TIME_IS_VALID(cut.stop) && cut.stop < cut.start) cut.stop = cut.start;
    GstEvent* replaced = gst_event_new_segment(&cut);
    gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
    gst_event_unref(event);
    *cutBefore = cut.start;
    return replaced;
}

GstPadProbeReturn WatchStream(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* probe = static_cast<StreamProbe*>(data);
    MovieBranches& branches = *probe->branches;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        // The probe was made on whichever thread announced the stream; the lock orders that
        // with this one.
        std::lock_guard lock(branches.mutex);
        if (!GST_CLOCK_TIME_IS_VALID(probe->cutBefore)) return GST_PAD_PROBE_OK;
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstClockTime pts = GST_BUFFER_PTS(buffer);
        GstClockTime duration = GST_BUFFER_DURATION(buffer);
        // Without a time stamp a frame cannot be placed: while cutting it may be early.
        if (!GST_CLOCK_TIME_IS_VALID(pts)) return GST_PAD_PROBE_DROP;
        GstClockTime end = pts + (GST_CLOCK_TIME_IS_VALID(duration) ? duration : 0);
        if (end <= probe->cutBefore) return GST_PAD_PROBE_DROP;
        probe->cutBefore = GST_CLOCK_TIME_NONE;  // the asked time is reached
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    std::lock_guard lock(branches.mutex);
    if (!probe->originSeen && segment->format == GST_FORMAT_TIME) {
        probe->originSeen = true;
        (probe->video ? branches.videoOrigin : branches.audioOrigin) = segment->time;
    }
    probe->cutBefore = GST_CLOCK_TIME_NONE;
    // Only segments that answer the last seek are cut: a segment of an earlier seek can
    // still be on its way when the next one is asked for. The demuxer may send the answer
    // twice (a program stream's demuxer does so when it is slow to find its streams), so
    // every one of them is cut, or the second would let the lead through.
    if (gst_event_get_seqnum(event) == branches.seekSeqnum &&
        GST_CLOCK_TIME_IS_VALID(branches.seekTarget))
        GST_PAD_PROBE_INFO_DATA(info) =
            CutSegment(event, segment, branches.seekTarget, &probe->cutBefore);
    return GST_PAD_PROBE_OK;
}

void WatchStream(MovieBranches& branches, GstPad* pad, bool video) {
    auto* probe = new StreamProbe{&branches, video};
    gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
        WatchStream, probe, [](gpointer data) { delete static_cast<StreamProbe*>(data); });
}

// Containers whose demuxer lands seeks late; matched on the type the decoder finds.
struct LateSeekingType {
    const char* name;
    const char* flag;  // a boolean field that must be true, or null
};
const LateSeekingType kLateSeekingTypes[] = {
    {"video/mpeg", "systemstream"},
};

bool StillPicture(const GstCaps* caps) {
    return gst_caps_get_size(caps) > 0 &&
           g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "image/");
}

// The decoder's own type finder names the file's type; every later stage names a stream's
// (the JPEG frames of a motion-JPEG movie are image/jpeg too). The decoder asks about its own
// pad in front of the element's.
bool FoundFileType(GstPad* pad) {
    GstPad* target = GST_IS_GHOST_PAD(pad) ? gst_ghost_pad_get_target(GST_GHOST_PAD(pad))
                                           : GST_PAD(gst_object_ref(pad));
    if (target == nullptr) return false;
    GstElement* owner = gst_pad_get_parent_element(target);
    gst_object_unref(target);
    if (owner == nullptr) return false;
    GstElementFactory* factory = gst_element_get_factory(owner);
    const bool typeFinder =
        factory != nullptr &&
        std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "typefind") == 0;
    gst_object_unref(owner);
    return typeFinder;
}

void OnHaveType(GstElement*, guint, GstCaps* caps, gpointer data) {
    auto& branches = *static_cast<MovieBranches*>(data);
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    if (StillPicture(caps)) {
        std::lock_guard lock(branches.mutex);
        branches.stillPicture = true;
    }
    for (const LateSeekingType& type : kLateSeekingTypes) {
        gboolean flag = FALSE;
        if (gst_structure_has_name(structure, type.name) &&
            (type.flag == nullptr ||
             (gst_structure_get_boolean(structure, type.flag, &flag) && flag))) {
            std::lock_guard lock(branches.mutex);
            branches.lateSeeking = true;
        }
    }
}

// Called for every stream the decoder finds, at every stage (demuxer, parser, decoder): the
// stereo layout may be stated at one stage and dropped at the next.
gboolean OnAutoplugContinue(GstElement*, GstPad* pad, GstCaps* caps, gpointer data) {
    auto& branches = *static_cast<MovieBranches*>(data);
    std::lock_guard lock(branches.mutex);
    // A file that is a still picture gets no demuxer: the build gives it up at once anyway,
    // and the one for GIF files leaks its reader's context when its open is cut short.
    if (FoundFileType(pad) && StillPicture(caps)) {
        branches.stillPicture = true;
        return FALSE;
    }
    GatherMultiview(caps, branches.layout);
    return TRUE;
}

void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory == nullptr ||
        !g_str_has_prefix(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "avdec_"))
        return;
    const platform::CoreSizes sizes = platform::UsableSizes();
    GObjectClass* type = G_OBJECT_GET_CLASS(element);
    if (g_object_class_find_property(type, "max-threads") != nullptr)
        g_object_set(element, "max-threads", int(sizes.decoderThreads), nullptr);
    if (g_object_class_find_property(type, "thread-type") != nullptr)
        gst_util_set_object_arg(G_OBJECT(element), "thread-type",
                                sizes.decoderFrameThreads ? "frame" : "slice");
}

void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto& branches = *static_cast<MovieBranches*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    bool video = std::strcmp(name, "video/x-raw") == 0;
    bool audio = std::strcmp(name, "audio/x-raw") == 0;

    const char* format = gst_structure_get_string(gst_caps_get_structure(caps, 0), "format");
    const GstVideoFormatInfo* formatInfo =
        format != nullptr ? gst_video_format_get_info(gst_video_format_from_string(format))
                          : nullptr;
    const bool decodedAlpha =
        video && formatInfo != nullptr && GST_VIDEO_FORMAT_INFO_HAS_ALPHA(formatInfo);

    std::lock_guard lock(branches.mutex);
    if (video && !branches.videoLinked) GatherMultiview(caps, branches.layout);
    // Only the first stream of each kind is shown or heard; the others stay unlinked.
    if (video && !branches.videoLinked && branches.frameSink != nullptr) {
        WatchStream(branches, pad, true);
        branches.videoLinked = LinkVideo(branches, pad, caps, decodedAlpha);
        gst_caps_unref(caps);
        if (!branches.videoLinked) {
            branches.videoRefused = true;
            platform::Trace("Could not link the video stream");
        }
        return;
    }
    gst_caps_unref(caps);
    if (audio && branches.loadAudio && !branches.audioLinked) {
        WatchStream(branches, pad, false);
        branches.audioLinked = LinkAudio(branches, pad);
        if (!branches.audioLinked) platform::Trace("Could not link the audio stream");
    }
}

void OnNoMorePads(GstElement*, gpointer data) {
    auto& branches = *static_cast<MovieBranches*>(data);
    std::lock_guard lock(branches.mutex);
    branches.allStreamsShown = true;
}

}  // namespace

MovieBranches::~MovieBranches() {
    if (volume != nullptr) gst_object_unref(volume);
    if (frameCaps != nullptr) gst_object_unref(frameCaps);
    if (frameFormat != nullptr) gst_caps_unref(frameFormat);
}

void MovieBranches::PinVideoSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    GstElement *filter = nullptr, *sink = nullptr;
    GstCaps* caps = nullptr;
    {
        std::lock_guard lock(mutex);
        if (frameCaps == nullptr || frameSink == nullptr || frameFormat == nullptr) return;
        filter = GST_ELEMENT(gst_object_ref(frameCaps));
        sink = frameSink;
        caps = gst_caps_copy(frameFormat);
    }
    PinFrameSize(sink, width, height);
    gst_caps_set_simple(caps, "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(filter);
}

void MovieBranches::DropFrameSink() {
    GstElement* sink = nullptr;
    {
        // No video stream may be linked to it once it is on its way out.
        std::lock_guard lock(mutex);
        if (videoLinked || frameSink == nullptr) return;
        sink = frameSink;
        frameSink = nullptr;
    }
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(pipeline), sink);
}

GstClockTime MovieBranches::Origin() {
    std::lock_guard lock(mutex);
    GstClockTime origin = videoLinked ? videoOrigin : audioOrigin;
    return GST_CLOCK_TIME_IS_VALID(origin) ? origin : 0;
}

GstClockTime MovieBranches::PrepareSeek(GstClockTime target, guint32 seqnum) {
    // Measured: up to about 1.4 s late with 12-frame groups; twice a second keeps well clear.
    constexpr GstClockTime kLead = 2 * GST_SECOND;
    std::lock_guard lock(mutex);
    seekSeqnum = seqnum;
    if (!lateSeeking) {
        seekTarget = GST_CLOCK_TIME_NONE;
        return target;
    }
    seekTarget = target;
    return target > kLead ? target - kLead : 0;
}

void MovieBranches::Attach(GstElement* decoder) {
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(OnNoMorePads), this);
    g_signal_connect(decoder, "deep-element-added", G_CALLBACK(OnElementAdded), nullptr);
    g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(OnAutoplugContinue), this);
    // decodebin finds the file's type with a child of this name.
    if (GstElement* typefind = gst_bin_get_by_name(GST_BIN(decoder), "typefind")) {
        g_signal_connect(typefind, "have-type", G_CALLBACK(OnHaveType), this);
        gst_object_unref(typefind);
    }
}
