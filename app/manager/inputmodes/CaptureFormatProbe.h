#pragma once

#include "settings/RecordingPresets.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <gst/gst.h>

// Reading a wired camera's capture modes out of GStreamer caps.
namespace mavo::app {

// Plain and 64-bit ints as they are, an int range as its minimum and maximum,
// lists and arrays element by element; nothing for other types or null.
void collectIntValues(const GValue* value, QList<int>& out);
// Fractions as whole frames per second (positive ones only), a fraction
// range as its minimum and maximum, lists and arrays element by element.
void collectFpsValues(const GValue* value, QList<int>& out);
// Non-empty strings, lists and arrays element by element.
QStringList collectStringValues(const GValue* value);
QList<int> sortedUniqueInts(QList<int> values);

// Every candidate mode of the image/jpeg, image/jpg and video/x-raw
// structures; a mode is verified only when its structure fixes one width and
// one height and none of its sizes or rates is a range. All of them, formats
// by sizes by rates: the listing below never builds this list.
QList<CaptureMode> captureCandidatesFromCaps(const GstCaps* caps);
// The listed rows (see captureFormatRecords) of the caps; empty for null or
// empty caps. Only the modes that can still make the first
// kMaxCaptureFormatCandidates are looked at; candidatesExamined gets their
// number.
QVariantList captureFormatsFromCaps(const GstCaps* caps, qint64* candidatesExamined = nullptr);
// The listed rows of a device's caps; empty without a device or caps.
QVariantList probeCaptureFormats(GstDevice* device);

} // namespace mavo::app
