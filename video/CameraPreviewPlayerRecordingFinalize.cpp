// The one end of every recording: publish or discard the staging file,
// write the metadata document and report the outcome.
#include "CameraPreviewPlayer.h"

#include "settings/RecordingPresets.h"
#include "settings/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace mavo::video {

using namespace mavo::app;

namespace {

// A free name beside a taken one: "name-1.mp4", "name-2.mp4", ...
QString nextFreeRecordingPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int i = 1; i < 1000; ++i) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix));
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(stagingPathFor(candidate)))
            return candidate;
    }
    return QString();
}

QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue variantOrNull(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Null);
    if (value.typeId() == QMetaType::QString)
        return textOrNull(value.toString());
    return QJsonValue::fromVariant(value);
}

QJsonValue mapValueOrNull(const QVariantMap& map, const QString& key)
{
    return map.contains(key) ? QJsonValue::fromVariant(map.value(key)) : QJsonValue(QJsonValue::Null);
}

} // namespace

void CameraPreviewPlayer::finalizeRecording(const QString& reason, const QString& message, bool notify)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (!ctx.recordingActive.load() && !ctx.recordingStopping.load() && m_recordingElements.isEmpty()
        && m_recordingFilePath.isEmpty() && m_stagingFilePath.isEmpty())
        return;
    m_lastStopReason = reason;
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    disarmReadiness();
    endTimer(m_diskMonitorTimer);
    releaseRecordingTeePad();

    if (m_asyncNullPending) {
        qWarning().noquote() << QStringLiteral("recording-teardown-skip-sync-null camera=%1 reason=%2 elements=%3")
                                    .arg(m_cameraId, reason, QString::number(m_recordingElements.size()));
        for (GstElement* e : m_recordingElements) {
            if (e)
                m_abandonedElements.append(e);
        }
        m_recordingElements.clear();
        clearBranchElementPointers();
        sweepRecordingElements();
    } else if (m_pipeline) {
        for (GstElement* e : m_recordingElements) {
            if (!e)
                continue;
            gst_element_set_state(e, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(m_pipeline), e);
        }
        m_recordingElements.clear();
        clearBranchElementPointers();
        sweepRecordingElements();
    } else {
        m_recordingElements.clear();
        clearBranchElementPointers();
    }
    ctx.branchEosSent.store(false);
    m_branchClosing = false;

    QString output = m_recordingFilePath;
    const QString staging = m_stagingFilePath;
    QString text = message;
    const qint64 stagingBytes = staging.isEmpty() ? 0 : QFileInfo(staging).size();
    const bool hasContent = recordingFileUsable(staging);
    if (!hasContent && stagingBytes >= 1 && stagingBytes <= 2047) {
        qWarning().noquote() << QStringLiteral("recording finalize rejected camera=%1 reason=headers-only stagingBytes=%2 "
                                               "minBytes=2048 staging=%3")
                                    .arg(m_cameraId, QString::number(stagingBytes), staging);
    }
    const bool closedCleanly = !m_closeFailed && m_eosProcessed && m_branchClosed;
    const bool diskFull = reason == QLatin1String("disk_full");
    const bool disconnected = reason == QLatin1String("pipeline_stop") || reason == QLatin1String("pipeline_error");
    bool published = false;
    bool ok = false;
    bool keepStaging = false;
    if (notify) {
        if (!closedCleanly) {
            if (diskFull)
                text = QStringLiteral("disk_full_failed");
            else if (text.isEmpty())
                text = m_closeFailed ? tr("녹화 종료 확인 시간 초과") : tr("녹화 종료 확인 실패");
        } else if (!hasContent) {
            if (diskFull)
                text = QStringLiteral("disk_full_failed");
            else if (text.isEmpty())
                text = tr("녹화 파일이 비어 있습니다");
        } else if (diskFull && recordingDiskLowFailForced()) {
            text = QStringLiteral("disk_full_failed");
            qWarning().noquote() << QStringLiteral("recording disk-full fail forced skip-publish camera=%1 staging=%2")
                                        .arg(m_cameraId, staging);
        } else {
            // A cleanly closed, usable recording is never lost: a taken final
            // name moves it to the next free one, and a failed move keeps the
            // staging file where it is.
            const QString target = nextFreeRecordingPath(output);
            if (!target.isEmpty() && target != output) {
                qWarning().noquote() << QStringLiteral("recording finalize name-taken camera=%1 output=%2 publishAs=%3")
                                            .arg(m_cameraId, output, target);
            }
            published = !target.isEmpty() && publishRecordingFile(staging, target);
            if (published) {
                output = target;
                ok = true;
                if (diskFull)
                    text = QStringLiteral("disk_full_salvaged");
                else if (text.isEmpty() || reason == QLatin1String("pipeline_error"))
                    text = disconnected ? tr("연결 해제 — 녹화 종료") : tr("녹화 저장 완료");
            } else {
                keepStaging = recordingFileUsable(staging);
                if (diskFull)
                    text = QStringLiteral("disk_full_failed");
                else if (text.isEmpty())
                    text = disconnected ? tr("연결 해제 — 녹화 저장 실패") : tr("녹화 파일 저장 실패");
                if (keepStaging) {
                    qWarning().noquote() << QStringLiteral("recording finalize kept-staging camera=%1 staging=%2")
                                                .arg(m_cameraId, staging);
                }
            }
        }
        qInfo().noquote() << QStringLiteral("recording finalize camera=%1 session=%2 eosProcessed=%3 branchClosed=%4 "
                                            "hasContent=%5 published=%6 ok=%7 staging=%8 output=%9")
                                 .arg(m_cameraId, QString::number(m_closeSession), QString::number(m_eosProcessed ? 1 : 0),
                                      QString::number(m_branchClosed ? 1 : 0), QString::number(hasContent ? 1 : 0),
                                      QString::number(published ? 1 : 0), QString::number(ok ? 1 : 0), staging, output);
        logRecordingDropStats(QStringLiteral("finalize"));
        if (ctx.sourceKind.load() == 2)
            logRtspStats(QStringLiteral("recording-finalize"));
    }
    if (!ok && !keepStaging && !staging.isEmpty() && QFileInfo::exists(staging)) {
        const qint64 bytes = QFileInfo(staging).size();
        if (QFile::remove(staging))
            qInfo().noquote() << QStringLiteral("recording finalize discarded-staging camera=%1 bytes=%2 path=%3")
                                     .arg(m_cameraId, QString::number(bytes), staging);
        else
            qWarning().noquote() << QStringLiteral("recording finalize discard-failed camera=%1 bytes=%2 path=%3")
                                        .arg(m_cameraId, QString::number(bytes), staging);
    }
    if (!staging.isEmpty())
        QFile::remove(staging + QStringLiteral(".faststart"));
    if (keepStaging)
        output = staging;
    if (notify && !output.isEmpty())
        writeRecordingMetadata(output, reason, ok);

    const bool wasActive = ctx.recordingActive.exchange(false);
    const bool wasStopping = ctx.recordingStopping.exchange(false);
    m_branchClosing = false;
    ++ctx.recordingSession;
    if (notify || wasActive || wasStopping) {
        if (ok)
            setRecordingStatus(QStringLiteral("idle"));
        else if (!output.isEmpty() || wasActive || wasStopping)
            setRecordingStatus(QStringLiteral("error"));
        Q_EMIT recordingChanged(m_cameraId, false);
        if (!output.isEmpty())
            Q_EMIT recordingFinished(m_cameraId, output, ok, text);
        m_recordingFilePath.clear();
        m_stagingFilePath.clear();
    } else {
        m_recordingFilePath.clear();
        m_stagingFilePath.clear();
        m_recordingEncoderName.clear();
    }
    m_fallbackCandidates.clear();
    m_requestedStopReason.clear();
    emitBusyState();
}

void CameraPreviewPlayer::writeRecordingMetadata(const QString& outputPath, const QString& reason, bool ok)
{
    if (outputPath.isEmpty())
        return;
    const QString metaPath = recordingMetaPathFor(outputPath);
    const QDateTime endedAt = QDateTime::currentDateTime();
    const qint64 durationSec = m_recordingStartedAt.isValid() ? m_recordingStartedAt.secsTo(endedAt) : 0;
    const bool rtsp = m_ctx->sourceKind.load() == 2;

    QJsonObject captureSource{{QStringLiteral("media"), mapValueOrNull(m_sourceFormat, QStringLiteral("media"))},
                              {QStringLiteral("format"), mapValueOrNull(m_sourceFormat, QStringLiteral("pixelFormat"))},
                              {QStringLiteral("width"), mapValueOrNull(m_sourceFormat, QStringLiteral("width"))},
                              {QStringLiteral("height"), mapValueOrNull(m_sourceFormat, QStringLiteral("height"))},
                              {QStringLiteral("fps"), mapValueOrNull(m_sourceFormat, QStringLiteral("fps"))}};
    QJsonObject preview{{QStringLiteral("outputFormat"), QStringLiteral("BGRA")},
                        {QStringLiteral("maxWidth"), m_maxWidth},
                        {QStringLiteral("maxHeight"), m_maxHeight},
                        {QStringLiteral("targetFps"), m_targetFps},
                        {QStringLiteral("preserveSourceSize"), m_preserveSourceSize},
                        {QStringLiteral("preserveSourceFps"), m_preserveSourceFps}};
    const QJsonValue quantizer = variantOrNull(m_appliedQuantizer);
    QJsonObject recording{
        {QStringLiteral("requestedPreset"), m_requestedQualityPreset},
        {QStringLiteral("appliedPreset"), m_appliedQualityPreset},
        {QStringLiteral("requested_output_profile"), m_requestedOutputProfileId},
        {QStringLiteral("applied_output_profile"), m_appliedOutputProfileId},
        {QStringLiteral("stream_copy"), m_streamCopy},
        {QStringLiteral("planned_output_width"), m_plannedOutputWidth},
        {QStringLiteral("planned_output_height"), m_plannedOutputHeight},
        {QStringLiteral("planned_output_fps"), m_plannedOutputFps},
        {QStringLiteral("planned_encoder_candidates"), QJsonArray::fromStringList(m_plannedEncoderCandidates)},
        {QStringLiteral("planned_encoder"), textOrNull(m_plannedEncoder)},
        {QStringLiteral("planned_bitrate_kbps"), variantOrNull(m_plannedBitrateKbps)},
        {QStringLiteral("planned_quantizer"), variantOrNull(m_plannedQuantizer)},
        {QStringLiteral("planned_qp"), variantOrNull(m_plannedQuantizer)},
        {QStringLiteral("planned_speed_preset"), textOrNull(m_plannedSpeedPreset)},
        {QStringLiteral("planned_tune"), textOrNull(m_plannedTune)},
        {QStringLiteral("planned_key_int_max"), variantOrNull(m_plannedKeyIntMax)},
        {QStringLiteral("encoder"),
         QJsonObject{{QStringLiteral("actual"), m_recordingEncoderName},
                     {QStringLiteral("fallback"), m_fallbackActive},
                     {QStringLiteral("fallbackFrom"), m_fallbackFrom}}},
        {QStringLiteral("actual_encoder"), textOrNull(m_recordingEncoderName)},
        {QStringLiteral("fallback"), m_fallbackActive},
        {QStringLiteral("actual_fallback_from"), textOrNull(m_fallbackFrom)},
        {QStringLiteral("encoderSettings"),
         QJsonObject{{QStringLiteral("bitrateKbps"), variantOrNull(m_appliedBitrateKbps)},
                     {QStringLiteral("keyIntMax"), variantOrNull(m_appliedKeyIntMax)},
                     {QStringLiteral("quantizer"), quantizer},
                     {QStringLiteral("speedPreset"), variantOrNull(m_appliedSpeedPreset)},
                     {QStringLiteral("tune"), variantOrNull(m_appliedTune)}}},
        {QStringLiteral("actual_bitrate_kbps"), variantOrNull(m_appliedBitrateKbps)},
        {QStringLiteral("actual_quantizer"), quantizer},
        {QStringLiteral("actual_qp"), quantizer},
        {QStringLiteral("actual_speed_preset"), variantOrNull(m_appliedSpeedPreset)},
        {QStringLiteral("actual_tune"), variantOrNull(m_appliedTune)},
        {QStringLiteral("actual_key_int_max"), variantOrNull(m_appliedKeyIntMax)},
        {QStringLiteral("input"), QJsonObject{{QStringLiteral("pixelFormat"), m_encoderInputFormat}}},
        {QStringLiteral("output"),
         QJsonObject{{QStringLiteral("codec"), QStringLiteral("H.264")},
                     {QStringLiteral("width"), m_plannedOutputWidth},
                     {QStringLiteral("height"), m_plannedOutputHeight},
                     {QStringLiteral("fps"), m_plannedOutputFps},
                     {QStringLiteral("profileId"), m_appliedOutputProfileId}}},
        {QStringLiteral("planned_input_format"), rtsp ? QStringLiteral("H.264") : QStringLiteral("NV12")},
        {QStringLiteral("actual_input_format"), textOrNull(m_encoderInputFormat)},
        {QStringLiteral("output_codec"), QStringLiteral("H.264")},
        {QStringLiteral("planned_capture_source"), captureSource},
        {QStringLiteral("planned_preview_policy"), preview}};

    const qint64 dropped = qint64(m_ctx->droppedRecordingFrames.load());
    QJsonObject root{{QStringLiteral("cameraId"), m_cameraId},
                     {QStringLiteral("cameraType"), m_cameraType},
                     {QStringLiteral("startedAt"), m_recordingStartedAt.toString(Qt::ISODate)},
                     {QStringLiteral("endedAt"), endedAt.toString(Qt::ISODate)},
                     {QStringLiteral("durationSec"), durationSec},
                     {QStringLiteral("filePath"), outputPath},
                     {QStringLiteral("codec"), QStringLiteral("h264")},
                     {QStringLiteral("encoder"), m_recordingEncoderName},
                     {QStringLiteral("preset"), m_appliedQualityPreset},
                     {QStringLiteral("requestedPreset"), m_requestedQualityPreset},
                     {QStringLiteral("fallback"), m_fallbackActive},
                     {QStringLiteral("pixelFormat"), m_encoderInputFormat},
                     {QStringLiteral("queue_dropped_frame_count"), dropped},
                     {QStringLiteral("droppedRecordingFrames"), dropped},
                     {QStringLiteral("ok"), ok},
                     {QStringLiteral("stop_reason"), reason},
                     {QStringLiteral("stopReason"), reason},
                     {QStringLiteral("fileSizeBytes"), QFileInfo::exists(outputPath) ? QFileInfo(outputPath).size() : 0},
                     {QStringLiteral("captureSource"), captureSource},
                     {QStringLiteral("decode"), QJsonObject{{QStringLiteral("outputFormat"), QStringLiteral("BGRA")}}},
                     {QStringLiteral("preview"), preview},
                     {QStringLiteral("recording"), recording}};
    if (rtsp) {
        root.insert(QStringLiteral("rtsp"),
                    QJsonObject{{QStringLiteral("latency_ms"), m_jitterLatencyMs},
                                {QStringLiteral("drop_on_latency"), m_dropOnLatency},
                                {QStringLiteral("jitter_profile"), rtspJitterProfileName(m_jitterLatencyMs, m_dropOnLatency)},
                                {QStringLiteral("pipeline_warning_count"), m_ctx->streamWarningCount.load()},
                                {QStringLiteral("decoder"), m_previewDecoderName},
                                {QStringLiteral("preview_stall_count"), m_ctx->stallCount.load()},
                                {QStringLiteral("preview_delivered_frames"), m_ctx->deliveredFrames.load()},
                                {QStringLiteral("preview_skipped_frames"), m_ctx->skippedFrames.load()},
                                {QStringLiteral("os"), osName()}});
    }
    QFile file(metaPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    file.close();
}

} // namespace mavo::video
