#pragma once

#include <QString>

#include <gst/gst.h>

// What a source offers, read out of GStreamer's descriptions of it: caps
// text, a caps frame rate, a device's properties.
namespace mavo::video {

// Source caps text to caps: null for text that does not parse, empty caps
// or a structure without a media type.
GstCaps* parseSourceCaps(const QString& text);

// A caps "framerate" fraction rounded to whole frames a second (at least
// 1); 0 for a value that is no positive fraction.
int fpsFromFraction(const GValue* value);

// A string field of the structure; empty when the structure or the field is missing.
QString structureString(const GstStructure* structure, const char* field);

// The video device node (/dev/videoN) a device's properties name; empty when none.
QString v4l2DevicePath(const GstStructure* properties);

} // namespace mavo::video
