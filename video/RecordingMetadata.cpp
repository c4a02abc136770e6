/*
 * Turns the snapshot of a recording into a JSON document and stores it beside the recordings'
 * other documents. Small helpers map single values and sub-objects, recordingMetadataJson joins
 * them into one object without writing anything, and writeRecordingMetadataFile picks the end
 * time, serialises and replaces the file in one step. publishRecordingWithMetadata calls the
 * writer before the recording is moved, and a second time when the flush failed, so writing must
 * be repeatable for the same path.
 */
#include "RecordingMetadata.h"

#include "RecordingFilePublish.h"

#include "AppFolders.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace mavo::video {

namespace {

// Tells "not known" from a value: readers of the document get null, never "", for the keys that
// pass through here.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A planned or applied setting: a number, a text ("unsupported" or a label),
// or null when it was never set.
QJsonValue settingValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    // Texts are sorted out before the number conversion, which would otherwise turn a text of
    // digits into a number: the text "23" stays "23", while an integer 23 becomes the number 23.
    if (value.typeId() == QMetaType::QString)
        return textOrNull(value.toString());
    bool isNumber = false;
    // The conversion is to a whole number, so a fraction in a setting does not reach the document.
    const qlonglong number = value.toLongLong(&isNumber);
    if (isNumber)
        return QJsonValue(number);
    return textOrNull(value.toString());
}

// A value of the source-format map as the player knows it; a missing one gives null.
QJsonValue sourceValueOrNull(const QVariantMap& map, const QString& key)
{
    return map.contains(key) ? QJsonValue::fromVariant(map.value(key)) : QJsonValue(QJsonValue::Null);
}

// The player keeps an empty pixel format for a source whose caps name none
// (an H.264 stream): the format is unknown, not an empty name.
QJsonValue sourcePixelFormat(const QVariantMap& map)
{
    const QJsonValue value = sourceValueOrNull(map, QStringLiteral("pixelFormat"));
    // Only an empty text is turned into null; a missing key is null already, and a value of
    // another type passes unchanged.
    return value.isString() ? textOrNull(value.toString()) : value;
}

// All five keys are present even for an empty map, each then null. The map's "pixelFormat" is
// written under the shorter key "format".
QJsonObject captureSourceJson(const QVariantMap& sourceFormat)
{
    return {
        {QStringLiteral("media"), sourceValueOrNull(sourceFormat, QStringLiteral("media"))},
        {QStringLiteral("format"), sourcePixelFormat(sourceFormat)},
        {QStringLiteral("width"), sourceValueOrNull(sourceFormat, QStringLiteral("width"))},
        {QStringLiteral("height"), sourceValueOrNull(sourceFormat, QStringLiteral("height"))},
        {QStringLiteral("fps"), sourceValueOrNull(sourceFormat, QStringLiteral("fps"))},
    };
}

// The size, rate and preserve flags come from the PreviewPolicy base of the metadata; the output
// format is a constant here and does not follow a field.
QJsonObject previewPolicyJson(const RecordingMetadata& m)
{
    return {
        {QStringLiteral("outputFormat"), QStringLiteral("BGRA")},
        {QStringLiteral("maxWidth"), m.maxWidth},
        {QStringLiteral("maxHeight"), m.maxHeight},
        {QStringLiteral("targetFps"), m.targetFps},
        {QStringLiteral("preserveSourceSize"), m.preserveSourceSize},
        {QStringLiteral("preserveSourceFps"), m.preserveSourceFps},
    };
}

// Reached only when the metadata carries RTSP data. The keys differ from the field names, for
// example stallCount becomes "preview_stall_count", so renaming a field does not change the
// document but renaming a key does.
QJsonObject rtspJson(const RecordingRtspMetadata& r)
{
    return {
        {QStringLiteral("latency_ms"), r.jitterLatencyMs},
        {QStringLiteral("drop_on_latency"), r.dropOnLatency},
        {QStringLiteral("jitter_profile"), r.jitterProfile},
        {QStringLiteral("pipeline_warning_count"), r.streamWarningCount},
        {QStringLiteral("decoder"), r.previewDecoderName},
        {QStringLiteral("preview_stall_count"), r.stallCount},
        {QStringLiteral("preview_delivered_frames"), r.deliveredFrames},
        {QStringLiteral("preview_skipped_frames"), r.skippedFrames},
        {QStringLiteral("os"), r.osName},
    };
}

// Sets what was planned against what the encoder got: "planned_" keys come from the plan,
// "actual_" keys from the values in use. Several values appear under two keys or both flat and
// nested, so a change to one has to be made at its twin as well. The capture source and preview
// policy are passed in ready-made so that they equal the ones at the top level of the document.
QJsonObject recordingJson(const RecordingMetadata& m, const QJsonObject& captureSource,
                          const QJsonObject& previewPolicy)
{
    const EncoderSettingValues& planned = m.planned;
    const EncoderSettingValues& applied = m.applied;
    QJsonObject recording;
    recording.insert(QStringLiteral("requestedPreset"), m.requestedQualityPreset);
    recording.insert(QStringLiteral("appliedPreset"), m.appliedQualityPreset);
    recording.insert(QStringLiteral("requested_output_profile"), m.requestedOutputProfileId);
    recording.insert(QStringLiteral("applied_output_profile"), m.appliedOutputProfileId);
    recording.insert(QStringLiteral("stream_copy"), m.streamCopy);
    recording.insert(QStringLiteral("planned_output_width"), m.plannedOutputWidth);
    recording.insert(QStringLiteral("planned_output_height"), m.plannedOutputHeight);
    recording.insert(QStringLiteral("planned_output_fps"), m.plannedOutputFps);
    recording.insert(QStringLiteral("planned_encoder_candidates"), QJsonArray::fromStringList(m.plannedEncoderCandidates));
    recording.insert(QStringLiteral("planned_encoder"), textOrNull(m.plannedEncoder));
    recording.insert(QStringLiteral("planned_bitrate_kbps"), settingValue(planned.bitrateKbps));
    recording.insert(QStringLiteral("planned_quantizer"), settingValue(planned.quantizer));
    // The quantizer again under a second key; "actual_qp" below does the same for the applied
    // value.
    recording.insert(QStringLiteral("planned_qp"), settingValue(planned.quantizer));
    recording.insert(QStringLiteral("planned_speed_preset"), settingValue(planned.speedPreset));
    recording.insert(QStringLiteral("planned_tune"), settingValue(planned.tune));
    recording.insert(QStringLiteral("planned_key_int_max"), settingValue(planned.keyIntMax));
    // The nested form writes the names as they are, so an unset one is an empty text here, while
    // the flat "actual_encoder" and "actual_fallback_from" give null for it.
    recording.insert(QStringLiteral("encoder"), QJsonObject{
        {QStringLiteral("actual"), m.encoderName},
        {QStringLiteral("fallback"), m.fallbackActive},
        {QStringLiteral("fallbackFrom"), m.fallbackFrom},
    });
    recording.insert(QStringLiteral("actual_encoder"), textOrNull(m.encoderName));
    recording.insert(QStringLiteral("fallback"), m.fallbackActive);
    recording.insert(QStringLiteral("actual_fallback_from"), textOrNull(m.fallbackFrom));
    // The applied settings in nested form; the flat "actual_" keys after it repeat the same five
    // values.
    recording.insert(QStringLiteral("encoderSettings"), QJsonObject{
        {QStringLiteral("bitrateKbps"), settingValue(applied.bitrateKbps)},
        {QStringLiteral("keyIntMax"), settingValue(applied.keyIntMax)},
        {QStringLiteral("quantizer"), settingValue(applied.quantizer)},
        {QStringLiteral("speedPreset"), settingValue(applied.speedPreset)},
        {QStringLiteral("tune"), settingValue(applied.tune)},
    });
    recording.insert(QStringLiteral("actual_bitrate_kbps"), settingValue(applied.bitrateKbps));
    recording.insert(QStringLiteral("actual_quantizer"), settingValue(applied.quantizer));
    recording.insert(QStringLiteral("actual_qp"), settingValue(applied.quantizer));
    recording.insert(QStringLiteral("actual_speed_preset"), settingValue(applied.speedPreset));
    recording.insert(QStringLiteral("actual_tune"), settingValue(applied.tune));
    recording.insert(QStringLiteral("actual_key_int_max"), settingValue(applied.keyIntMax));
    recording.insert(QStringLiteral("input"), QJsonObject{{QStringLiteral("pixelFormat"), m.encoderInputFormat}});
    // Size and rate are the planned ones, not measured from the finished file.
    recording.insert(QStringLiteral("output"), QJsonObject{
        {QStringLiteral("codec"), QStringLiteral("H.264")},
        {QStringLiteral("width"), m.plannedOutputWidth},
        {QStringLiteral("height"), m.plannedOutputHeight},
        {QStringLiteral("fps"), m.plannedOutputFps},
        {QStringLiteral("profileId"), m.appliedOutputProfileId},
    });
    // Follows from the presence of RTSP data alone, whereas "actual_input_format" below comes from
    // encoderInputFormat.
    recording.insert(QStringLiteral("planned_input_format"),
                     m.rtsp ? QStringLiteral("H.264") : QStringLiteral("NV12"));
    recording.insert(QStringLiteral("actual_input_format"), textOrNull(m.encoderInputFormat));
    recording.insert(QStringLiteral("output_codec"), QStringLiteral("H.264"));
    recording.insert(QStringLiteral("planned_capture_source"), captureSource);
    recording.insert(QStringLiteral("planned_preview_policy"), previewPolicy);
    return recording;
}

} // namespace

// Each derived number has an order of sources. For the length, durationMs wins when it is 0 or
// more: 12900 ms gives 12 s, the rest being cut off. Otherwise the time from startedAt to endedAt
// counts, so 10:00:00 to 10:00:45 gives 45, and without a valid start the length is 0.
QJsonObject recordingMetadataJson(const RecordingMetadata& m, const QDateTime& endedAt)
{
    // A clock set back during the recording gives no negative length.
    const qint64 durationSec = m.durationMs >= 0 ? m.durationMs / 1000
        : m.startedAt.isValid()                  ? qMax<qint64>(0, m.startedAt.secsTo(endedAt))
                                                 : 0;
    const QFileInfo file(m.filePath);
    // A size of 0 counts as known and is written as it is; only a negative one makes the file at
    // filePath be looked up, and an empty path or a missing file then gives 0.
    const qint64 fileSize = m.fileSizeBytes >= 0                         ? m.fileSizeBytes
                            : (!m.filePath.isEmpty() && file.isFile()) ? file.size()
                                                                       : 0;
    const QJsonObject captureSource = captureSourceJson(m.sourceFormat);
    const QJsonObject previewPolicy = previewPolicyJson(m);
    // QJsonValue takes signed 64-bit integers and has no constructor for unsigned ones.
    const qint64 dropped = static_cast<qint64>(m.droppedRecordingFrames);

    // QJsonObject keeps its keys sorted, so the order of these inserts does not show in the file;
    // inserting a key twice would replace the first value.
    QJsonObject doc;
    doc.insert(QStringLiteral("cameraId"), m.cameraId);
    doc.insert(QStringLiteral("cameraType"), m.cameraType);
    // Qt::ISODate leaves out milliseconds, and an invalid start becomes an empty text.
    doc.insert(QStringLiteral("startedAt"), m.startedAt.toString(Qt::ISODate));
    doc.insert(QStringLiteral("endedAt"), endedAt.toString(Qt::ISODate));
    doc.insert(QStringLiteral("durationSec"), durationSec);
    doc.insert(QStringLiteral("filePath"), m.filePath);
    doc.insert(QStringLiteral("codec"), QStringLiteral("h264"));
    doc.insert(QStringLiteral("encoder"), m.encoderName);
    doc.insert(QStringLiteral("preset"), m.appliedQualityPreset);
    doc.insert(QStringLiteral("requestedPreset"), m.requestedQualityPreset);
    doc.insert(QStringLiteral("fallback"), m.fallbackActive);
    doc.insert(QStringLiteral("pixelFormat"), m.encoderInputFormat);
    // One count under two keys, as with "stop_reason" and "stopReason" below; both of a pair have
    // to stay equal.
    doc.insert(QStringLiteral("queue_dropped_frame_count"), dropped);
    doc.insert(QStringLiteral("droppedRecordingFrames"), dropped);
    // For other recordings the key is left out altogether rather than set to null, so a reader has
    // to test for its presence; "stagingSyncError" is handled the same way.
    if (m.rtsp)
        doc.insert(QStringLiteral("rtsp"), rtspJson(*m.rtsp));
    doc.insert(QStringLiteral("ok"), m.ok);
    if (!m.stagingSyncError.isEmpty())
        doc.insert(QStringLiteral("stagingSyncError"), m.stagingSyncError);
    doc.insert(QStringLiteral("stop_reason"), m.stopReason);
    doc.insert(QStringLiteral("stopReason"), m.stopReason);
    doc.insert(QStringLiteral("fileSizeBytes"), fileSize);
    doc.insert(QStringLiteral("captureSource"), captureSource);
    doc.insert(QStringLiteral("decode"), QJsonObject{{QStringLiteral("outputFormat"), QStringLiteral("BGRA")}});
    doc.insert(QStringLiteral("preview"), previewPolicy);
    doc.insert(QStringLiteral("recording"), recordingJson(m, captureSource, previewPolicy));
    return doc;
}

QString recordingMetadataPathFor(const QString& recordingFilePath)
{
    return mavo::base::recordingMetaPathFor(recordingFilePath);
}

bool writeRecordingMetadataFile(const RecordingMetadata& metadata, QString* writtenPath, QString* errorText)
{
    // Both outputs are emptied before anything can fail, so a reused string never carries the
    // result of an earlier call.
    if (writtenPath)
        writtenPath->clear();
    if (errorText)
        errorText->clear();
    if (metadata.filePath.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("no recording file path");
        return false;
    }
    const QString path = recordingMetadataPathFor(metadata.filePath);
    // Without a valid endedAt every call takes the current time anew; a caller that may rewrite
    // the document has to set it if the end is to stay the same.
    const QDateTime endedAt = metadata.endedAt.isValid() ? metadata.endedAt : QDateTime::currentDateTime();
    const QByteArray text = QJsonDocument(recordingMetadataJson(metadata, endedAt)).toJson(QJsonDocument::Indented);

    // Written aside and moved over the old document only when complete, so a
    // full disk leaves the earlier document rather than half a new one.
    QSaveFile file(path);
    // Stays empty as long as all goes well; the error branch below is chosen by its text.
    QString failure;
    if (!file.open(QIODevice::WriteOnly))
        failure = file.errorString();
    else if (file.write(text) != text.size() || !file.commit())
        failure = file.errorString();
    if (!failure.isEmpty()) {
        // Drops the temporary file, so the document under the real name is not touched.
        file.cancelWriting();
        qWarning().noquote() << QStringLiteral("recording metadata write failed path=\"%1\" file=\"%2\" error=\"%3\"")
                                    .arg(path, metadata.filePath, failure);
        if (errorText)
            *errorText = failure;
        return false;
    }
    // The result is not used: the document is in place by now, and flushFileToStorage logs its own
    // failure.
    flushFileToStorage(path);
    if (writtenPath)
        *writtenPath = path;
    return true;
}

} // namespace mavo::video
