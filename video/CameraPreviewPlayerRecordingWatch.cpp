// Recording watchdogs, disk checks, branch errors and the encoder fallback.
#include "CameraPreviewPlayer.h"

#include "settings/RecordingPresets.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace mavo::video {

using namespace mavo::app;

// Called with the session the readiness was measured for. A report for an earlier session, or for
// one that has ended or is being stopped, is dropped, so a late report cannot set a closing
// recording back to "recording".
void CameraPreviewPlayer::onRecordingReady(quint64 session)
{
    if (session != m_ctx->recordingSession.load() || !m_ctx->recordingActive.load() || m_ctx->recordingStopping.load())
        return;
    // Stopped before the status changes, so that onReadinessTimeout does not run for a recording
    // that has become ready.
    if (m_readinessTimer)
        m_readinessTimer->stop();
    setRecordingStatus(QStringLiteral("recording"));
    Q_EMIT recordingReady(m_cameraId, session);
}

// Ends a recording that never became ready. Session 0 stands for no recording. The timer's session
// must match both the armed one and the current one, and readinessSignalled covers the case where
// readiness was noted but onRecordingReady has not run yet.
void CameraPreviewPlayer::onReadinessTimeout(quint64 session)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (session == 0 || session != ctx.readinessSession.load() || session != ctx.recordingSession.load()
        || ctx.readinessSignalled.load() || !ctx.recordingActive.load() || ctx.recordingStopping.load())
        return;
    m_lastError = tr("녹화 준비 시간이 초과되었습니다");
    qWarning().noquote() << QStringLiteral("recording readiness-timeout camera=%1 session=%2")
                                .arg(m_cameraId, QString::number(session));
    disarmReadiness();
    stopRecording(QStringLiteral("readiness_timeout"));
}

// Single check of whether the encoder puts anything out. If frames go in and none come out, the
// recording moves to the next encoder candidate, whose own watchdog tryEncoderFallback arms.
void CameraPreviewPlayer::onEncoderStarveWatchdog(quint64 session)
{
    if (m_starveTimer) {
        // deleteLater keeps the timer valid until control is back in the event loop, so it is not
        // destroyed inside its own timeout signal. The member is cleared at once because
        // tryEncoderFallback below ends and re-arms m_starveTimer.
        m_starveTimer->deleteLater();
        m_starveTimer = nullptr;
    }
    PreviewPlayerContext& ctx = *m_ctx;
    if (session != ctx.recordingSession.load() || !ctx.recordingActive.load() || ctx.recordingStopping.load()
        || m_branchClosing || m_streamCopy)
        return;
    logEncoderBuffers(QStringLiteral("starve-watchdog"));
    const qint64 convertOut = ctx.convertOutBuffers.load();
    const qint64 encSink = ctx.encSinkBuffers.load();
    const qint64 encSrc = ctx.encSrcBuffers.load();
    // Starved means no buffer left the encoder although at least 15 reached it or left the
    // converter. With convertOut=15 and encSrc=0 the check goes on; with 14 and 14 there is too
    // little input to judge, and with encSrc=1 the encoder works, however slowly.
    if (!(encSrc < 1 && (convertOut > 14 || encSink > 14)))
        return;
    if (!m_fallbackCandidates.isEmpty()) {
        qWarning().noquote() << QStringLiteral("recording encoder-starve fallback camera=%1 from=%2 to=%3 convertOut=%4 "
                                               "encSink=%5 encSrc=%6")
                                    .arg(m_cameraId, m_recordingEncoderName, m_fallbackCandidates.first(),
                                         QString::number(convertOut), QString::number(encSink), QString::number(encSrc));
        tryEncoderFallback(QStringLiteral("encoder-vcl-starve (%1)").arg(m_recordingEncoderName));
        return;
    }
    // With no candidate left the starvation is only logged; this method does not stop the
    // recording.
    qWarning().noquote() << QStringLiteral("recording encoder-starve no-fallback camera=%1 encoder=%2 convertOut=%3 "
                                           "encSink=%4 encSrc=%5")
                                .arg(m_cameraId, m_recordingEncoderName, QString::number(convertOut),
                                     QString::number(encSink), QString::number(encSrc));
}

// Periodic check that also ends its own timer once the recording is over or stopping, so a tick
// that comes late requests no second stop.
void CameraPreviewPlayer::checkRecordingDiskSpace()
{
    if (!m_ctx->recordingActive.load() || m_ctx->recordingStopping.load()) {
        endTimer(m_diskMonitorTimer);
        return;
    }
    // While recording, data goes to the staging file, so its volume is the one that can fill up;
    // the final path serves only when no staging path is set.
    const QString path = m_stagingFilePath.isEmpty() ? m_recordingFilePath : m_stagingFilePath;
    if (storageSpaceLow(path)) {
        qWarning().noquote() << QStringLiteral("recording disk-low camera=%1 path=%2").arg(m_cameraId, path);
        stopRecording(QStringLiteral("disk_full"));
    }
}

void CameraPreviewPlayer::deliverRecordingSinkEos(quint64 session)
{
    onRecordingFileSinkEos(session);
}

// Handles the end of stream at the file sink, which starts the closing of the branch. It counts
// only for the current session, which must also be the one in m_closeSession. After
// onRecordingBranchError has set m_closeFailed it is ignored, because that path has already begun
// the close.
void CameraPreviewPlayer::onRecordingFileSinkEos(quint64 session)
{
    if (session == 0 || session != m_ctx->recordingSession.load() || session != m_closeSession
        || !(m_ctx->recordingActive.load() || m_ctx->recordingStopping.load()) || m_closeFailed)
        return;
    m_eosProcessed = true;
    qInfo().noquote() << QStringLiteral("recording filesink-eos camera=%1 session=%2").arg(m_cameraId, QString::number(session));
    if (!m_ctx->recordingStopping.load()) {
        // Nobody asked for this end: the source ended its stream (an RTSP
        // server that went away ends with EOS, not an error), and the end
        // reached the file before the preview's report of it. The recording
        // ends as one that a preview error stops, not as a user's stop.
        qWarning().noquote() << QStringLiteral("recording source-ended camera=%1 session=%2")
                                    .arg(m_cameraId, QString::number(session));
        markRecordingStopRequested(QStringLiteral("pipeline_error"));
    }
    // A stop requested earlier keeps its reason, such as "disk_full"; "user_stop" is used only
    // when none was recorded.
    beginRecordingBranchClose(session, m_requestedStopReason.isEmpty() ? QStringLiteral("user_stop") : m_requestedStopReason);
}

// Counts each overrun of the recording queue as one dropped frame. The log gets the first overrun
// and then every 25th (1, 25, 50, ...), so a steady overload does not flood it; the status turns
// to "warning" at the third.
void CameraPreviewPlayer::onRecordingQueueOverrun()
{
    ++m_ctx->droppedRecordingFrames;
    const int count = ++m_ctx->recordingQueueOverruns;
    if (count == 1 || count % 25 == 0) {
        // The jitter profile applies to an RTSP source only, here kind 2; other kinds log "n/a".
        const QString profile = m_ctx->sourceKind.load() == 2 ? rtspJitterProfileName(m_jitterLatencyMs, m_dropOnLatency)
                                                              : QStringLiteral("n/a");
        qWarning().noquote() << QStringLiteral("rtsp-queue-overrun camera=%1 branch=recording count=%2 profile=%3 session=%4")
                                    .arg(m_cameraId, QString::number(count), profile,
                                         QString::number(m_ctx->recordingSession.load()));
    }
    if (count >= 3 && m_recordingStatus != QLatin1String("warning"))
        setRecordingStatus(QStringLiteral("warning"));
}

// Decides what a preview error means for the recording. A full disk is treated as a disk-full stop
// and is not passed on through errorOccurred, and neither is an error that arrives after such a
// stop was requested. Other errors are emitted whether or not a recording runs.
void CameraPreviewPlayer::handleRecordingOnPreviewError(const QString& message)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (isDiskFullMessage(message) || m_requestedStopReason == QLatin1String("disk_full")) {
        if (ctx.recordingActive.load() && !ctx.recordingStopping.load())
            stopRecording(QStringLiteral("disk_full"));
        return;
    }
    // The file written so far is worth keeping: close the branch with EOS
    // (a short wait) instead of dropping it. A stop already under way, such
    // as the one the end of the camera's stream started, goes on.
    if (ctx.recordingActive.load() && !ctx.recordingStopping.load() && !m_branchClosing)
        stopRecording(QStringLiteral("pipeline_error"));
    Q_EMIT errorOccurred(m_cameraId, message);
}

// Sorts errors from the recording branch. During a stop they only push the close forward;
// otherwise a full disk stops the recording, an encoder candidate is tried next, and only when no
// attempt is possible is the recording finalized as failed. Once the whole player is stopping they
// are ignored.
void CameraPreviewPlayer::onRecordingBranchError(const QString& message)
{
    const bool noSpace = isDiskFullMessage(message);
    PreviewPlayerContext& ctx = *m_ctx;
    if (ctx.stopping.load())
        return;
    m_lastError = message;
    if (ctx.recordingStopping.load() || m_branchClosing) {
        qWarning().noquote() << QStringLiteral("recording-bus-error-during-stop camera=%1 session=%2 branchClosing=%3 msg=%4")
                                    .arg(m_cameraId, QString::number(ctx.recordingSession.load()),
                                         QString::number(m_branchClosing ? 1 : 0), message);
        const quint64 session = ctx.recordingSession.load();
        if (noSpace && m_requestedStopReason != QLatin1String("disk_full") && !m_branchClosing) {
            // The muxer could not finish the file on a disk that ran full
            // during the stop: it ends as a disk-full stop, whose file is kept.
            m_requestedStopReason = QStringLiteral("disk_full");
            Q_EMIT recordingStopRequested(m_cameraId, m_requestedStopReason);
        }
        // If the close has already begun it is left to run. Otherwise it is begun here, since
        // after an error the end of stream that normally starts it may never reach the file sink.
        if (!m_branchClosing && session != 0 && (ctx.recordingActive.load() || ctx.recordingStopping.load())) {
            // Makes onRecordingFileSinkEos ignore an end of stream that still arrives for this
            // session, so the close is not started twice.
            if (session == m_closeSession && !m_closeFailed)
                m_closeFailed = true;
            beginRecordingBranchClose(session, m_requestedStopReason.isEmpty() ? QStringLiteral("recording_error")
                                                                               : m_requestedStopReason);
        }
        return;
    }
    // Tested before the fallback, because another encoder would write to the same full disk.
    if (noSpace) {
        qWarning().noquote() << QStringLiteral("recording-disk-full camera=%1 msg=%2").arg(m_cameraId, message);
        stopRecording(QStringLiteral("disk_full"));
        return;
    }
    // True means the fallback has dealt with the error, even when the new branch failed, as it
    // then finalizes the recording itself. Finalizing here as well would do it twice.
    if (tryEncoderFallback(message))
        return;
    finalizeRecording(QStringLiteral("recording_error"), message, true);
}

// Replaces the recording branch with one that uses the next encoder, keeping the session and both
// file paths. What was recorded so far is discarded. Returns false only if nothing was touched;
// once a candidate is taken it returns true, having either restarted the recording or finalized it
// as failed.
bool CameraPreviewPlayer::tryEncoderFallback(const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (ctx.recordingStopping.load() || m_branchClosing || m_fallbackCandidates.isEmpty()
        || m_recordingFilePath.isEmpty() || m_stagingFilePath.isEmpty() || !m_pipeline || !m_tee)
        return false;
    // The candidate is used up whether it works or not. With two in the list, the first failure
    // takes the first, a later failure takes the second, and a third finds the list empty, so the
    // retries end.
    const QString next = m_fallbackCandidates.takeFirst();
    m_fallbackActive = true;
    // Copies taken before the teardown; both outcomes below write them back to the members.
    const QString finalPath = m_recordingFilePath;
    const QString stagingPath = m_stagingFilePath;
    m_fallbackFrom = m_recordingEncoderName;
    const bool wasStreamCopy = m_streamCopy;

    // Timers and probes go first, so that none of them acts on a branch that is being taken apart.
    // The readiness timer, the disk monitor and the starve watchdog are armed again after success.
    endTimer(m_starveTimer);
    disarmReadiness();
    endTimer(m_diskMonitorTimer);
    removeMuxFlowProbe();
    resetPtsRebase();
    removeConvertProbe();
    removeEncoderProbes();
    // A probe id is valid only on the pad it was added to, so the probe must go while the pad is
    // still held.
    if (m_recordingTeePad && m_teePadProbeId) {
        gst_pad_remove_probe(m_recordingTeePad, m_teePadProbeId);
        m_teePadProbeId = 0;
    }
    GstElement* tee = m_recordingTee ? m_recordingTee : m_tee;
    if (tee && m_recordingTeePad) {
        // The pad is unlinked before it is released. Releasing a request pad does not drop the
        // reference its holder owns, hence the separate unref. The context keeps a second copy of
        // the pointer, which must be cleared too or it would dangle.
        if (m_recordingQueue) {
            g_autoptr(GstPad) sink = gst_element_get_static_pad(m_recordingQueue, "sink");
            if (sink)
                gst_pad_unlink(m_recordingTeePad, sink);
        }
        gst_element_release_request_pad(tee, m_recordingTeePad);
        gst_object_unref(m_recordingTeePad);
        m_recordingTeePad = nullptr;
        ctx.recordingTeePad.store(nullptr);
    }
    m_recordingTee = nullptr;
    // An element must be in the NULL state before its last reference goes, and gst_bin_remove
    // drops the bin's reference. The pointers to single branch elements are cleared only
    // afterwards.
    for (GstElement* e : m_recordingElements) {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_pipeline), e);
    }
    m_recordingElements.clear();
    clearBranchElementPointers();
    // With recordingActive off, the timer and readiness handlers in this file return early while
    // the branch is rebuilt.
    ctx.recordingActive.store(false);
    ctx.recordingStopping.store(false);
    ctx.branchEosSent.store(false);
    m_branchClosing = false;
    // A tee with no linked output reports not-linked upstream, which can stop the source; with
    // this property it discards the data, so the source survives the loss of the branch.
    for (GstElement* t : {m_tee, m_rawTee}) {
        if (t)
            g_object_set(t, "allow-not-linked", TRUE, nullptr);
    }
    QFile::remove(stagingPath);

    // A planned value below 1 counts as not set and is taken from the source format. A key missing
    // there gives 0, so the value can stay unset.
    if (m_plannedOutputWidth < 1)
        m_plannedOutputWidth = m_sourceFormat.value(QStringLiteral("width")).toInt();
    if (m_plannedOutputHeight < 1)
        m_plannedOutputHeight = m_sourceFormat.value(QStringLiteral("height")).toInt();
    if (m_plannedOutputFps < 1)
        m_plannedOutputFps = m_sourceFormat.value(QStringLiteral("fps")).toInt();

    // Cleared before the build, so that a failure noted for the old branch is not held against the
    // new one.
    ctx.recordingBranchFailed.store(false);
    const bool wired = ctx.sourceKind.load() == 1;
    bool ok = buildReencodeBranch(stagingPath, next, wired);
    if (ok) {
        // Re-encoding needs decoded frames. A wired pipeline has them on its one tee behind
        // decodebin; the RTSP pipeline has encoded video on the first tee and decoded frames only
        // on the raw tee behind its decoder.
        m_recordingTee = wired ? m_tee : m_rawTee;
        ok = m_recordingTee && linkRecordingBranchToTee();
        if (!m_recordingTee && m_lastError.isEmpty())
            m_lastError = tr("녹화 소스 tee를 선택할 수 없습니다");
    }
    if (ok) {
        if (!m_ptsRebaseProbeId)
            installPtsRebaseProbe();
        m_plannedEncoder = next;
        ctx.recordingActive.store(true);
        m_recordingFilePath = finalPath;
        m_stagingFilePath = stagingPath;
        qInfo().noquote() << QStringLiteral("recording encoder-fallback camera=%1 from=%2 to=%3 streamCopyWas=%4 reason=%5 "
                                            "encCapsGeom=%6x%7@%8 ptsRebase=%9")
                                 .arg(m_cameraId, m_fallbackFrom, next,
                                      wasStreamCopy ? QStringLiteral("true") : QStringLiteral("false"), reason,
                                      QString::number(m_plannedOutputWidth), QString::number(m_plannedOutputHeight),
                                      QString::number(m_plannedOutputFps),
                                      m_ptsRebaseProbeId ? QStringLiteral("on") : QStringLiteral("off"));
        // The session number has not changed, so readiness and watchdog calls for the new branch
        // pass the same session checks as before.
        const quint64 session = ctx.recordingSession.load();
        armRecordingReadiness(session);
        startRecordingDiskMonitor();
        Q_EMIT recordingChanged(m_cameraId, true);
        // The new encoder is watched as well; if it starves too, the watchdog comes back here for
        // the next candidate.
        if (!m_streamCopy)
            armEncoderStarveWatchdog(session);
        return true;
    }
    // All three texts go into one arg() call, which fills the placeholders in a single pass, so a
    // "%1" inside an error message is not replaced.
    const QString failure = tr("%1 → fallback %2 실패: %3").arg(reason, next, m_lastError);
    m_lastError = failure;
    m_recordingFilePath = finalPath;
    m_stagingFilePath = stagingPath;
    // The half-built branch counts as active so that finalize reports it.
    ctx.recordingActive.store(true);
    finalizeRecording(QStringLiteral("encoder_fallback_failed"), failure, true);
    return true;
}

void CameraPreviewPlayer::logRecordingDropStats(const QString& phase)
{
    const QString profile = m_ctx->sourceKind.load() == 2 ? rtspJitterProfileName(m_jitterLatencyMs, m_dropOnLatency)
                                                          : QStringLiteral("n/a");
    // The size is 0 both when no staging path is set and when the file does not exist yet.
    const qint64 stagingBytes = m_stagingFilePath.isEmpty() ? 0 : QFileInfo(m_stagingFilePath).size();
    qInfo().noquote() << QStringLiteral("recording-drop-stats camera=%1 session=%2 phase=%3 droppedRecordingFrames=%4 "
                                        "queueOverruns=%5 stagingBytes=%6 profile=%7 previewStalls=%8 previewSkipped=%9")
                             .arg(m_cameraId, QString::number(m_ctx->recordingSession.load()), phase,
                                  QString::number(m_ctx->droppedRecordingFrames.load()),
                                  QString::number(m_ctx->recordingQueueOverruns.load()), QString::number(stagingBytes),
                                  profile, QString::number(m_ctx->stallCount.load()),
                                  QString::number(m_ctx->skippedFrames.load()));
}

// The counters follow the data from converter output to encoder input to encoder output, so the
// first one that stays at 0 shows where the flow stops. Stream copy is skipped, as these counters
// say nothing about it.
void CameraPreviewPlayer::logEncoderBuffers(const QString& phase)
{
    if (m_streamCopy)
        return;
    qInfo().noquote() << QStringLiteral("recording enc-buffers phase=%1 camera=%2 encoder=%3 convertOut=%4 encSink=%5 encSrc=%6")
                             .arg(phase, m_cameraId, m_recordingEncoderName,
                                  QString::number(m_ctx->convertOutBuffers.load()),
                                  QString::number(m_ctx->encSinkBuffers.load()),
                                  QString::number(m_ctx->encSrcBuffers.load()));
}

// Continues where logEncoderBuffers ends: encoder output, parser output, then buffers and bytes
// entering the muxer.
void CameraPreviewPlayer::logMuxFlow(const QString& phase)
{
    qInfo().noquote() << QStringLiteral("recording mux-flow phase=%1 camera=%2 encoder=%3 encSrc=%4 parseSrc=%5 muxIngress=%6 "
                                        "muxBytes=%7")
                             .arg(phase, m_cameraId, m_recordingEncoderName,
                                  QString::number(m_ctx->encSrcBuffers.load()),
                                  QString::number(m_ctx->muxFlowBuffers.load()),
                                  QString::number(m_ctx->muxInBuffers.load()), QString::number(m_ctx->muxInBytes.load()));
}

} // namespace mavo::video
