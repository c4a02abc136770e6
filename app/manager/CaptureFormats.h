#pragma once

#include "settings/RecordingPresets.h"
#include "settings/SettingsRecords.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The capture modes a wired camera offers and the choices built from them:
// the rows the user interface lists, the mode a camera is in now, and a mode
// as caps text for the pipeline and as a label for people. Everything reads
// format maps by key ("pixelFormat", "width", "height", "fps", "verified");
// a missing number reads as 0 and a missing text as empty.
namespace mavo::app {

// Only this many of the first candidates (repeats removed) are considered,
// before the unverified ones are dropped.
inline constexpr int kMaxCaptureFormatCandidates = 40;

// "MJPEG" for the JPEG names, the format name (upper case) of a raw caps text,
// "RAW" for a raw text without one, other slash-free text in upper case,
// anything else unchanged.
QString pixelFormatLabel(const QString& pixelFormat);
// "1920×1080 @ 30fps (MJPEG)".
QString formatLabel(const QVariantMap& format);
// "image/jpeg,width=..,height=..,framerate=30/1" or
// "video/x-raw,format=YUY2,width=..": empty when a number is below 1 or the
// pixel format is empty.
QString capsForFormat(const QVariantMap& format);

// The listed rows from the shortlist of a device's candidates (the first
// kMaxCaptureFormatCandidates in the capture-format order, as the input modes'
// shortlist keeps them): its verified modes as records with id, label and caps.
QVariantList captureFormatRecords(const QList<CaptureMode>& shortlistedModes);

// Only a wired camera has selectable modes: false for an empty id, the fixed
// id of an unregistered wireless camera and a camera whose type is "wireless".
bool cameraHasCaptureFormats(const QString& cameraId, const QString& cameraType);

// The supported row that a stored format ({width, height, fps, pixelFormat})
// names, with any pixel format of that size and rate when its own is not
// listed; empty when nothing matches or nothing is stored.
QVariantMap findStoredFormat(const QVariantList& supportedFormats, const CaptureFormatRecord& stored);
// The caps to request at a preview start: those of the stored format's row,
// empty when nothing is stored or it is no longer offered.
QString sourceCapsForStoredFormat(const QVariantList& supportedFormats, const CaptureFormatRecord& stored);

// What the input mode controller knows of one camera's mode, first source first.
struct CurrentFormatSources
{
    std::optional<QVariantMap> appliedFormat; // set when an input-mode change holds one
    QVariantMap playerSourceFormat;           // the running player's sourceFormat(), empty without one
    CaptureFormatRecord storedFormat;         // the registration's stored format
    QVariantList supportedFormats;
};
// The applied format as it is; else the player's negotiated format with
// "verified" and "label" added when its size and rate are known; else the
// supported row of the stored format; else the first supported row; else empty.
QVariantMap currentFormatFrom(const CurrentFormatSources& sources);

// resolutionOptionsFor of the rows, with the current format's size in front,
// marked "retained", when it is known and not listed.
QVariantList resolutionOptionsWithCurrent(const QVariantList& supportedFormats, const QVariantMap& current);
// fpsOptionsFor of the rows for that size (empty when a side is below 1), with
// the current format's rate in front, marked "retained", when the current
// format has that size, a rate of at least 1 and the rate is not listed.
QVariantList fpsOptionsWithCurrent(const QVariantList& supportedFormats, int width, int height,
                                   const QVariantMap& current);

} // namespace mavo::app
