#pragma once

#include "FrameSizeFit.h"
#include "RecordingDiskRules.h"
#include "RecordingOutputProfiles.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Shared preset tables and helpers of the preview and recording paths: the
// capture-mode choices of a camera and the preview output presets, and under
// the same names the video layer's recording output profiles and quality ids
// and the disk rules of a recording (its staging name, which file is usable,
// a full or low volume). Stateless.
namespace mavo::app {

// ---- Capture modes and preview presets ----

struct CaptureMode
{
    QString pixelFormat;
    int width = 0;
    int height = 0;
    int fps = 0;
    bool verified = false;
};

struct PreviewOutputPreset
{
    QString id;
    int maxWidth = 0;   // 0: no limit
    int maxHeight = 0;  // 0: no limit
    int targetFps = 0;  // 0: none given
    bool preserveSourceSize = true;
    bool preserveSourceFps = true;
};

// Rows { width, height, label } of the verified sizes, largest first.
QVariantList resolutionOptionsFor(const QVariantList& formats);
// Rows { fps, label, pixelFormat, verified } of the verified rates of one size.
QVariantList fpsOptionsFor(const QVariantList& formats, int width, int height);
// The first verified format of that size and rate (any pixel format when the
// asked one is absent), or an empty map.
QVariantMap findVerifiedFormat(const QVariantList& formats, int width, int height, int fps,
                               const QString& pixelFormat);
CaptureMode captureModeFromFormat(const QVariantMap& format);
// Larger area first, then the higher rate, then the pixel format's text.
bool captureModeBefore(const CaptureMode& a, const CaptureMode& b);
QList<CaptureMode> sortUniqueCaptureModes(QList<CaptureMode> modes);
QList<QSize> distinctFrameSizes(const QList<CaptureMode>& modes);
using mavo::video::fitSizeWithin;
// Within 2 % of the reference (the first argument).
bool fpsCloseEnough(int reference, int other);
bool isFpsSufficient(double measuredFps, int targetFps);
// "normal", "degraded" or "error".
QString healthLabelForFps(double measuredFps, int targetFps);
QString resolutionLabel(int width, int height);
QString fpsLabel(int fps);
QString previewOutputLabel(const PreviewOutputPreset& preset, int sourceWidth, int sourceHeight,
                           int sourceFps);
QList<PreviewOutputPreset> previewResolutionPresetList();
QList<PreviewOutputPreset> previewFpsPresetList(int sourceFps);
PreviewOutputPreset previewOutputPresetById(const QString& id);
PreviewOutputPreset defaultPreviewOutputPreset();
QVariantMap previewOutputPresetToMap(const PreviewOutputPreset& preset);

// ---- Recording output profiles and disk rules ----

// Defined with the recording itself in the video layer; the services name
// them as their own.
using mavo::video::defaultRecordingOutputProfile;
using mavo::video::fixedRecordingOutputProfileIds;
using mavo::video::isFixedRecordingOutputProfileId;
using mavo::video::kDefaultEncodingQuality;
using mavo::video::kDefaultRecordingOutputProfileId;
using mavo::video::normalizeEncodingQuality;
using mavo::video::normalizeOutputProfileId;
using mavo::video::RecordingOutputProfile;
using mavo::video::recordingOutputProfileById;
using mavo::video::recordingOutputProfileIdForSize;
using mavo::video::recordingOutputProfiles;
using mavo::video::recordingStreamCopies;

using mavo::video::isDiskFullMessage;
using mavo::video::kRecordingDiskLowBytes;
using mavo::video::kUsableRecordingMinBytes;
using mavo::video::recordingDiskLowFailForced;
using mavo::video::recordingDiskLowMode;
using mavo::video::recordingDiskLowSimulated;
using mavo::video::recordingFileUsable;
using mavo::video::stagingPathFor;
using mavo::video::storageRootFor;
using mavo::video::storageSpaceLow;
using mavo::video::storageVolumeFor;

} // namespace mavo::app
