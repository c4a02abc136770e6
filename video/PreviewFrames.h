#pragma once

#include <QImage>

#include <gst/gst.h>

// What the preview does to single frames on the streaming threads.
namespace mavo::video {

// Copies one BGRA plane into a fresh ARGB32 image; a null image for a
// frame outside the bounds (size 1..8192, stride of at least 4 x width).
QImage copyBgraFrame(const uchar* data, int width, int height, int stride);

// A pad probe giving buffers without a duration one of a 30th of a second,
// before videorate, which aborts the process on such a buffer.
GstPadProbeReturn ensureBufferDuration(GstPad* pad, GstPadProbeInfo* info, gpointer data);

} // namespace mavo::video
