// The buffers the frame sink offers to whoever writes its frames (the converter, as a rule):
// tight RGBA rows stored bottom row first, described to the writer by a video meta whose
// stride is negative, so the writer turns the picture upside down as it writes it and no
// separate flip pass over every frame is needed. Buffers are reused for the whole stream:
// a 4K frame is 33 MB, and a fresh allocation of that size is a fresh mapping whose pages
// are faulted in one by one on every frame.
#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

// A new buffer pool (full reference); configure it with caps of RGBA video.
GstBufferPool* CreateFlippedBufferPool();

// The start of the frame's memory when its rows are the tight, bottom-first rows the pool
// makes (whoever allocated the buffer); null when they are stored any other way.
const unsigned char* BottomFirstRows(const GstVideoFrame& frame);
