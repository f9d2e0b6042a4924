// The parts of a movie pipeline that appear only once the decoder knows what the file holds:
// the video path into the frame sink and, when sound is wanted, the audio path into the sound
// device (or a silent stand-in that keeps time when there is none).
#pragma once

#include <gst/gst.h>

#include <mutex>

#include "movie/MultiviewCaps.h"

struct MovieBranches {
    // Set before the pipeline starts, read by the decoder's pad-added handler.
    GstElement* pipeline = nullptr;
    // In the pipeline, held in the NULL state until linked; null once dropped (below).
    GstElement* frameSink = nullptr;
    bool loadAudio = false;
    // Decoded frames the processor can compose as they are go to the sink as the decoder's
    // planes (MoviePlayback::SetPlanarFrames).
    bool planarFrames = false;

    // Once built, with a video stream: every later frame is scaled back to this size, the
    // size the movie opened with (recordings joined end to end change it mid-stream), and
    // the frame sink refuses any other.
    void PinVideoSize(int width, int height);
    // Once built, without a video stream: takes the frame sink out of the pipeline. A bin
    // ends its stream only when every sink in it has, and this one would never get a frame.
    void DropFrameSink();

    // Written on the streaming thread as streams appear.
    std::mutex mutex;
    bool videoLinked = false;
    bool audioLinked = false;
    // A video stream came whose frames the chain refused (a size of 0 or beyond the
    // converter's, say): nothing of it will ever come.
    bool videoRefused = false;
    // The decoder has shown every stream the file has: what is not linked by now never will be.
    bool allStreamsShown = false;
    MovieLayout layout;               // what the video caps of every stage say of it
    GstElement* volume = nullptr;     // one reference, owned here
    GstElement* frameCaps = nullptr;  // the filter before the frame sink; one reference
    GstCaps* frameFormat = nullptr;   // what the filter asks for but the size; one reference
    // Stream time at which the file's timeline starts: the first segment of the shown
    // stream. Most containers start at 0; MPEG program streams start where their clock does.
    GstClockTime videoOrigin = GST_CLOCK_TIME_NONE;
    GstClockTime audioOrigin = GST_CLOCK_TIME_NONE;
    GstClockTime Origin();

    // Some demuxers land a seek well after the asked time, whatever the flags (MPEG program
    // streams: up to two groups of pictures late). For those the seek goes to an earlier time
    // and the streams behind the decoder are cut so that they start at the asked time.
    bool lateSeeking = false;
    // The file is a still picture: GStreamer would show it as a one-frame movie, but a
    // picture is not a movie, and the engine has already tried it as an image.
    bool stillPicture = false;
    guint32 seekSeqnum = 0;  // of the last seek, which its segment events carry too
    GstClockTime seekTarget = GST_CLOCK_TIME_NONE;
    // Stream time to ask the demuxer for when `target` is wanted; arms the cut.
    GstClockTime PrepareSeek(GstClockTime target, guint32 seqnum);

    ~MovieBranches();
    // Connects to the decoder's pad-added signal.
    void Attach(GstElement* decoder);
};
