#pragma once

#include <QList>
#include <QSize>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Shared preset tables and helpers of the preview and recording paths: the
// capture-mode choices of a camera, the preview output presets, the recording
// output profiles and quality ids, and the disk rules of a recording (its
// staging name, which file is usable, a full or low volume). Stateless; what
// moves and flushes recording files is the video layer's
// (video/RecordingFilePublish.h).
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
QSize fitSizeWithin(int width, int height, int maxWidth, int maxHeight);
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

// ---- Recording output profiles and quality presets ----

struct RecordingOutputProfile
{
    QString id;
    int width = 0;
    int height = 0;
    int fps = 0;
    bool original = false; // keeps the source's size and rate
};

inline constexpr char kDefaultRecordingOutputProfileId[] = "1080p30";
inline constexpr char kDefaultEncodingQuality[] = "standard";

QList<RecordingOutputProfile> recordingOutputProfiles();
RecordingOutputProfile defaultRecordingOutputProfile();
QString normalizeOutputProfileId(const QString& text);
// The exact id of a profile with its own size and rate: not "original" or one
// of its other names, not a text that only normalises to a profile.
bool isFixedRecordingOutputProfileId(const QString& id);
// The ids of the profiles with their own size and rate, in the order a user is
// offered them.
QStringList fixedRecordingOutputProfileIds();
RecordingOutputProfile recordingOutputProfileById(const QString& text);
QString recordingOutputProfileIdForSize(int width, int height, int fps);
// Whether a recording keeps the camera's own H.264 stream instead of encoding
// one: only a wireless camera sends H.264, and only a profile that keeps the
// source's size and rate can be recorded from it as it comes. Every other
// recording is encoded.
bool recordingStreamCopies(bool wireless, const RecordingOutputProfile& profile);
QString normalizeEncodingQuality(const QString& text);

// ---- Recording disk helpers ----

// Below this many available bytes a volume counts as low.
inline constexpr qint64 kRecordingDiskLowBytes = 64LL * 1024 * 1024;
// Smaller files hold at most the container headers.
inline constexpr qint64 kUsableRecordingMinBytes = 2048;

bool isDiskFullMessage(const QString& text);
QString stagingPathFor(const QString& finalPath);
bool recordingFileUsable(const QString& path);
QStorageInfo storageVolumeFor(const QString& path);
QString storageRootFor(const QString& path);
bool storageSpaceLow(const QString& path);
// MAVO_RECORDING_DISK_LOW, trimmed and lower-cased.
QString recordingDiskLowMode();
bool recordingDiskLowSimulated();
bool recordingDiskLowFailForced();

} // namespace mavo::app
