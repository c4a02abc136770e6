#pragma once

#include "H264Encoder.h"
#include "PreviewPolicy.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

// The JSON document written beside every finished recording (in the data
// folder's "recording-meta/<day>"), built from a plain snapshot of what the
// player knew about the recording, so it can be built and checked without a
// running pipeline.
namespace mavo::video {

// The RTSP pipeline's settings and preview statistics of a wireless camera.
struct RecordingRtspMetadata
{
    int jitterLatencyMs = 0;
    bool dropOnLatency = false;
    QString jitterProfile;
    qint64 streamWarningCount = 0;
    QString previewDecoderName;
    qint64 stallCount = 0;
    qint64 deliveredFrames = 0;
    qint64 skippedFrames = 0;
    QString osName = QStringLiteral("linux");
};

// What a recording was asked for and what its encoding got: the part of the
// document that the recording's plan keeps as it goes.
struct RecordingEncoding
{
    QDateTime startedAt;
    QString encoderName; // element in use, or the stream-copy marker
    QString requestedQualityPreset = QStringLiteral("standard");
    QString appliedQualityPreset = QStringLiteral("standard");
    bool fallbackActive = false;
    QString fallbackFrom;
    QString encoderInputFormat = QStringLiteral("NV12");

    QString requestedOutputProfileId = QStringLiteral("original");
    QString appliedOutputProfileId = QStringLiteral("original");
    bool streamCopy = false;
    int plannedOutputWidth = 0;
    int plannedOutputHeight = 0;
    int plannedOutputFps = 0;
    QStringList plannedEncoderCandidates;
    QString plannedEncoder;
    EncoderSettingValues planned;
    EncoderSettingValues applied;
};

// With the preview policy the recording was made under.
struct RecordingMetadata : RecordingEncoding, PreviewPolicy
{
    QString cameraId;
    QString cameraType; // "wired" or "wireless"
    // The end of the recording; when invalid, the time of writing.
    QDateTime endedAt;
    // The length the file holds, which the duration tells; below 0 the
    // duration is the time from the start to the end.
    qint64 durationMs = -1;
    QString filePath;   // the final output path
    // The file's size when the document is written before the file reaches
    // its final path; below 0 the size is read from that path.
    qint64 fileSizeBytes = -1;
    quint64 droppedRecordingFrames = 0;
    bool ok = false;
    QString stopReason;
    // Why a sync of the staging file failed while it was written (the
    // recording is then not known to be whole); empty when none did.
    QString stagingSyncError;

    // Keys "media", "pixelFormat", "width", "height", "fps"; missing ones are null.
    QVariantMap sourceFormat;

    // Set exactly for a recording of an RTSP pipeline.
    std::optional<RecordingRtspMetadata> rtsp;
};

// The document as it is written, with endedAt as the end of the recording.
QJsonObject recordingMetadataJson(const RecordingMetadata& metadata, const QDateTime& endedAt);

// Where the document of the recording at that path goes (creates the day folder).
QString recordingMetadataPathFor(const QString& recordingFilePath);

// Writes the document (ended at endedAt, else now) to
// recordingMetadataPathFor(filePath), replacing an earlier one only once the
// new one is complete and on storage (the file and its folder flushed). Returns false
// with a reason (and a warning in the log) when it cannot be written; the
// recording itself and an earlier document are left as they were. Nothing is
// written for an empty file path.
bool writeRecordingMetadataFile(const RecordingMetadata& metadata, QString* writtenPath = nullptr,
                                QString* errorText = nullptr);

} // namespace mavo::video
