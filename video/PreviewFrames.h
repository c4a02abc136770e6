#pragma once

#include <QImage>

#include <gst/gst.h>

// What the preview does to single frames on the streaming threads.
namespace mavo::video {

// Copies one BGRA plane into a fresh ARGB32 image; a null image for a
// frame outside the bounds (size 1..8192, stride of at least 4 x width).
QImage copyBgraFrame(const uchar* data, int width, int height, int stride);

// Readies a buffer that a pad probe sees on its way into videorate, which
// aborts the process on a buffer without a timestamp or, at a variable
// output rate, without a duration. False for a buffer without a timestamp:
// no time can be made up for it, and the probe drops it. A buffer without a
// duration gets one of a 30th of a second.
bool readyForRateLimit(GstPadProbeInfo* info);

} // namespace mavo::video
