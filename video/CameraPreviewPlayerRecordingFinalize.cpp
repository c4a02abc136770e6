// The one end of every recording: publish or discard the staging file,
// write the metadata document and report the outcome.
#include "CameraPreviewPlayer.h"

#include "FragmentedMp4.h"
#include "RecordingMetadata.h"
#include "RecordingStagingClaims.h"

#include "settings/RecordingPresets.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace mavo::video {

using namespace mavo::app;

namespace {

// A staging file that the muxer did not finalise is still fragmented: its
// header is brought up to its playable length before it is published.
void completeStagingFile(const QString& cameraId, const QString& staging)
{
    // Failure is only logged. The caller goes on to publish the file as it stands, so a header
    // that could not be completed does not cost the recording.
    QString error;
    if (!completeFragmentedMp4(staging, &error))
        qWarning().noquote() << QStringLiteral("recording finalize header-completion failed camera=%1 staging=%2 error=%3")
                                    .arg(cameraId, staging, error);
}

} // namespace

// Order matters: the branch is taken down first, then the staging file is judged and published,
// kept or deleted, then the metadata is written, and last the state is reset and the signals go
// out. With notify false nothing is published: the staging file is deleted and no metadata
// document is written.
void CameraPreviewPlayer::finalizeRecording(const QString& reason, const QString& message, bool notify)
{
    PreviewPlayerContext& ctx = *m_ctx;
    // A completed run leaves both flags false and the list and paths empty, so a repeated call
    // ends here instead of reporting the same recording twice.
    if (!ctx.recordingActive.load() && !ctx.recordingStopping.load() && m_recordingElements.isEmpty()
        && m_recordingFilePath.isEmpty() && m_stagingFilePath.isEmpty())
        return;
    m_lastStopReason = reason;
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    disarmReadiness();
    endTimer(m_diskMonitorTimer);
    // The tee has to be cut off before the elements change state or leave the bin; otherwise it
    // could still push buffers into a branch that is shutting down.
    releaseRecordingTeePad();

    // The worker started by beginRecordingBranchClose may still be inside gst_element_set_state
    // for these elements. A second state change from here could block on the element's state lock,
    // so the elements are parked in m_abandonedElements until a sweep finds them in NULL.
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
            // An element must be in NULL before the bin drops what may be its last reference. If
            // the worker has already brought it there, this call changes nothing.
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
    // Explains a rejection in the log without affecting it: 1500 bytes is logged as headers-only,
    // while an empty or absent file gives 0 and is passed over here.
    if (!hasContent && stagingBytes >= 1 && stagingBytes <= 2047) {
        qWarning().noquote() << QStringLiteral("recording finalize rejected camera=%1 reason=headers-only stagingBytes=%2 "
                                               "minBytes=2048 staging=%3")
                                    .arg(m_cameraId, QString::number(stagingBytes), staging);
    }
    // A later EOS does not make up for a close failure: once m_closeFailed is set, the other two
    // flags no longer matter.
    const bool closedCleanly = !m_closeFailed && m_eosProcessed && m_branchClosed;
    const bool diskFull = reason == QLatin1String("disk_full");
    const bool disconnected = reason == QLatin1String("pipeline_stop") || reason == QLatin1String("pipeline_error");
    // A full disk can stop the muxer before it finalised the file; what it
    // wrote up to its last fragment still plays and is kept.
    const bool salvageUnclosed = notify && diskFull && !closedCleanly && hasContent && !recordingDiskLowFailForced()
        && inspectMp4File(staging).frames > 0;
    bool published = false;
    bool ok = false;
    bool keepStaging = false;
    if (notify) {
        // In this case and the next two keepStaging stays false, so the staging file is deleted
        // below. A full disk replaces the caller's message with a fixed key; otherwise the message
        // wins, and a default fills in when it is empty.
        if (!closedCleanly && !salvageUnclosed) {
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
            if (salvageUnclosed) {
                const Mp4FileFacts facts = inspectMp4File(staging);
                qWarning().noquote() << QStringLiteral("recording finalize salvage-unclosed camera=%1 frames=%2 "
                                                       "durationMs=%3 staging=%4")
                                            .arg(m_cameraId, QString::number(facts.frames),
                                                 QString::number(facts.durationMs), staging);
            }
            // Done in place before the move, so that the header work is over by the time the file
            // appears under its final name.
            completeStagingFile(m_cameraId, staging);
            const QString target = freeRecordingPathFor(output);
            if (!target.isEmpty() && target != output) {
                qWarning().noquote() << QStringLiteral("recording finalize name-taken camera=%1 output=%2 publishAs=%3")
                                            .arg(m_cameraId, output, target);
            }
            // An empty target skips the move and is then handled like a move that failed.
            published = !target.isEmpty() && publishRecordingFile(staging, target);
            if (published) {
                output = target;
                ok = true;
                // After pipeline_error the caller's message is replaced even when it is set,
                // because the file was saved despite the error. After pipeline_stop a given
                // message is kept.
                if (diskFull)
                    text = QStringLiteral("disk_full_salvaged");
                else if (text.isEmpty() || reason == QLatin1String("pipeline_error"))
                    text = disconnected ? tr("연결 해제 — 녹화 종료") : tr("녹화 저장 완료");
            } else {
                // Tested again instead of reusing hasContent, because the header completion and
                // the attempted move have worked on the file since. If it is no longer usable, it
                // is deleted below.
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
    // Reached by failed recordings and by runs with notify false. A file that is already gone is
    // skipped, which avoids a pointless discard-failed warning.
    if (!ok && !keepStaging && !staging.isEmpty() && QFileInfo::exists(staging)) {
        const qint64 bytes = QFileInfo(staging).size();
        if (QFile::remove(staging))
            qInfo().noquote() << QStringLiteral("recording finalize discarded-staging camera=%1 bytes=%2 path=%3")
                                     .arg(m_cameraId, QString::number(bytes), staging);
        else
            qWarning().noquote() << QStringLiteral("recording finalize discard-failed camera=%1 bytes=%2 path=%3")
                                        .arg(m_cameraId, QString::number(bytes), staging);
    }
    // After a failed move the recording exists only under its staging name, so the metadata and
    // the signals must name that path.
    if (keepStaging)
        output = staging;
    // Failed recordings get a document too, with ok set to false. It is written before
    // recordingFinished is emitted, while the fields describing the recording are still in place.
    if (notify && !output.isEmpty())
        writeRecordingMetadata(output, reason, ok);

    // The old values decide below whether listeners are told even with notify false. Both flags
    // are down before the signals go out, so a slot that reads them sees no recording.
    const bool wasActive = ctx.recordingActive.exchange(false);
    const bool wasStopping = ctx.recordingStopping.exchange(false);
    m_branchClosing = false;
    // Makes outstanding callbacks stale. If session 7 ends here, the counter moves to 8, and a
    // timer or worker result still carrying 7 fails its session comparison.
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
    // The local copy is needed because m_stagingFilePath is already empty. The release waits until
    // the file has been published, kept or deleted.
    releaseStagingFile(staging);
    m_fallbackCandidates.clear();
    m_requestedStopReason.clear();
    emitBusyState();
}

// Stores requested, planned and applied settings side by side, so the document shows where the
// recording departed from what was asked for.
void CameraPreviewPlayer::writeRecordingMetadata(const QString& outputPath, const QString& reason, bool ok)
{
    if (outputPath.isEmpty())
        return;
    RecordingMetadata m;
    m.cameraId = m_cameraId;
    m.cameraType = m_cameraType;
    m.startedAt = m_recordingStartedAt;
    m.filePath = outputPath;
    m.encoderName = m_recordingEncoderName;
    m.requestedQualityPreset = m_requestedQualityPreset;
    m.appliedQualityPreset = m_appliedQualityPreset;
    m.fallbackActive = m_fallbackActive;
    m.fallbackFrom = m_fallbackFrom;
    m.encoderInputFormat = m_encoderInputFormat;
    m.droppedRecordingFrames = m_ctx->droppedRecordingFrames.load();
    m.ok = ok;
    m.stopReason = reason;
    m.sourceFormat = m_sourceFormat;
    m.maxWidth = m_maxWidth;
    m.maxHeight = m_maxHeight;
    m.targetFps = m_targetFps;
    m.preserveSourceSize = m_preserveSourceSize;
    m.preserveSourceFps = m_preserveSourceFps;
    m.requestedOutputProfileId = m_requestedOutputProfileId;
    m.appliedOutputProfileId = m_appliedOutputProfileId;
    m.streamCopy = m_streamCopy;
    m.plannedOutputWidth = m_plannedOutputWidth;
    m.plannedOutputHeight = m_plannedOutputHeight;
    m.plannedOutputFps = m_plannedOutputFps;
    m.plannedEncoderCandidates = m_plannedEncoderCandidates;
    m.plannedEncoder = m_plannedEncoder;
    m.planned.bitrateKbps = m_plannedBitrateKbps;
    m.planned.quantizer = m_plannedQuantizer;
    // An empty planned text is passed as an invalid QVariant, which keeps an unset value distinct
    // from a text.
    m.planned.speedPreset = m_plannedSpeedPreset.isEmpty() ? QVariant() : QVariant(m_plannedSpeedPreset);
    m.planned.tune = m_plannedTune.isEmpty() ? QVariant() : QVariant(m_plannedTune);
    m.planned.keyIntMax = m_plannedKeyIntMax;
    m.applied.bitrateKbps = m_appliedBitrateKbps;
    m.applied.quantizer = m_appliedQuantizer;
    m.applied.speedPreset = m_appliedSpeedPreset;
    m.applied.tune = m_appliedTune;
    m.applied.keyIntMax = m_appliedKeyIntMax;
    // Other source kinds leave m.rtsp at its default.
    if (m_ctx->sourceKind.load() == 2) {
        RecordingRtspMetadata rtsp;
        rtsp.jitterLatencyMs = m_jitterLatencyMs;
        rtsp.dropOnLatency = m_dropOnLatency;
        rtsp.jitterProfile = rtspJitterProfileName(m_jitterLatencyMs, m_dropOnLatency);
        rtsp.streamWarningCount = m_ctx->streamWarningCount.load();
        rtsp.previewDecoderName = m_previewDecoderName;
        rtsp.stallCount = m_ctx->stallCount.load();
        rtsp.deliveredFrames = m_ctx->deliveredFrames.load();
        rtsp.skippedFrames = m_ctx->skippedFrames.load();
        rtsp.osName = osName();
        m.rtsp = rtsp;
    }
    // A document that cannot be written is logged by the writer; the
    // recording's outcome stands.
    writeRecordingMetadataFile(m);
}

} // namespace mavo::video
