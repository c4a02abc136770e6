// Recording stop: the branch is cut off its tee, drained with EOS and closed
// on a worker while the preview keeps running.
#include "CameraPreviewPlayer.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

namespace mavo::video {

void CameraPreviewPlayer::emitBusyState()
{
    Q_EMIT recordingBusyChanged(m_cameraId, isRecordingBusy());
}

// Normally this only starts the stop; the outcome arrives later through the signals of
// finalizeRecording. The tee pad probe unlinks the branch and sends EOS, and the wait timer covers
// an EOS that does not come through. A second call during a stop returns at once, so the first
// reason stands.
void CameraPreviewPlayer::stopRecording(const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (!ctx.recordingActive.load() || ctx.recordingStopping.load())
        return;
    // Must be reset before the probe is added: on an idle pad the callback runs inside
    // gst_pad_add_probe and sends the EOS right there.
    ctx.branchEosSent.store(false);
    markRecordingStopRequested(reason);
    if (m_recordingQueue && m_pipeline) {
        if (!m_recordingTeePad) {
            sendBranchEos(m_ctx.get(), nullptr);
        } else if (m_teePadProbeId == 0) {
            // IDLE lets the probe fire at once on a pad that is not pushing. The callback gets its
            // own PreviewContextRef, which GStreamer hands to the destroy function when the probe
            // goes away.
            m_teePadProbeId = gst_pad_add_probe(m_recordingTeePad,
                                                GstPadProbeType(GST_PAD_PROBE_TYPE_IDLE | GST_PAD_PROBE_TYPE_BLOCK),
                                                &recordingTeePadBlocked, PreviewContextRef::make(m_ctx),
                                                &PreviewContextRef::destroy);
            // An id of 0 means that no probe is in place, for example because the callback asked
            // for its removal at once. If an EOS has already gone out, branchEosSent turns this
            // call into a no-op.
            if (m_teePadProbeId == 0)
                sendBranchEos(m_ctx.get(), nullptr);
        }
        endTimer(m_eosWaitTimer);
        const quint64 session = ctx.recordingSession.load();
        m_eosWaitTimer = new QTimer(this);
        m_eosWaitTimer->setSingleShot(true);
        connect(m_eosWaitTimer, &QTimer::timeout, this, [this, session, reason]() { onEosWaitTimeout(session, reason); });
        // A preview that already failed gets only a short wait for the branch.
        const bool previewFailed = reason == QLatin1String("pipeline_error");
        m_eosWaitTimer->start(previewFailed ? m_timings.errorEosWaitMs : m_timings.eosWaitMs);
        return;
    }
    finalizeRecording(reason, tr("녹화 브랜치 없음"), true);
}

// The stopping flag goes up before the first signal, so slots already see the stop in progress.
// The counters are logged before releaseRecordingTeePad takes the branch's probes away.
void CameraPreviewPlayer::markRecordingStopRequested(const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    disarmReadiness();
    endTimer(m_diskMonitorTimer);
    ctx.recordingStopping.store(true);
    Q_EMIT recordingBusyChanged(m_cameraId, true);
    m_requestedStopReason = reason;
    Q_EMIT recordingStopRequested(m_cameraId, reason);
    qInfo().noquote() << QStringLiteral("recording stop-request camera=%1 session=%2 reason=%3")
                             .arg(m_cameraId, QString::number(ctx.recordingSession.load()), reason);
    logRecordingDropStats(QStringLiteral("stop-request"));
    endTimer(m_starveTimer);
    if (!m_streamCopy) {
        qInfo().noquote() << QStringLiteral("recording convert-out buffers=%1 camera=%2 session=%3")
                                 .arg(QString::number(ctx.convertOutBuffers.load()), m_cameraId,
                                      QString::number(ctx.recordingSession.load()));
        logEncoderBuffers(QStringLiteral("stop-request"));
        logMuxFlow(QStringLiteral("stop-request"));
    }
}

GstPadProbeReturn CameraPreviewPlayer::recordingTeePadBlocked(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    // Runs on the tee's streaming thread, or at once on the GUI thread when
    // the pad is idle. It touches only GStreamer objects and the EOS flag.
    PreviewPlayerContext* ctx = PreviewContextRef::from(data);
    if (pad != ctx->recordingTeePad.load())
        return GST_PAD_PROBE_REMOVE;
    g_autoptr(GstPad) peer = gst_pad_get_peer(pad);
    if (peer) {
        // Unlinking first ensures that the tee pushes no buffer into the branch after the EOS. The
        // peer is handed over explicitly, since the tee pad can no longer name it once the link is
        // gone.
        gst_pad_unlink(pad, peer);
        sendBranchEos(ctx, peer);
    } else {
        sendBranchEos(ctx, nullptr);
    }
    return GST_PAD_PROBE_OK;
}

// Picks the entry to the branch in this order: the given pad, the peer of the tee pad, the sink
// pad of the queue. EOS sent there lines up behind the data already queued, so the muxer can still
// take in the last buffers.
void CameraPreviewPlayer::sendBranchEos(PreviewPlayerContext* ctx, GstPad* target)
{
    // The atomic exchange lets one caller through, even when the streaming thread and the GUI
    // thread arrive together.
    if (ctx->branchEosSent.exchange(true))
        return;
    GstPad* teePad = ctx->recordingTeePad.load();
    GstElement* queue = ctx->recordingQueue.load();
    g_autoptr(GstPad) pad = nullptr;
    if (target) {
        pad = GST_PAD(gst_object_ref(target));
    } else if (teePad) {
        pad = gst_pad_get_peer(teePad);
    }
    if (!pad && !teePad && !queue)
        return;
    if (!pad && queue)
        pad = gst_element_get_static_pad(queue, "sink");
    if (!pad) {
        // Nothing was sent, so the flag is taken back and a later call may try again.
        ctx->branchEosSent.store(false);
        return;
    }
    // A refused EOS is only logged; the wait timer of stopRecording then moves the stop along.
    const bool accepted = gst_pad_send_event(pad, gst_event_new_eos());
    qInfo().noquote() << QStringLiteral("[Recording] Isolated branch EOS accepted: %1")
                             .arg(accepted ? QStringLiteral("true") : QStringLiteral("false"));
}

// A failure counts only when the session being closed is the current one, so a leftover from an
// earlier recording does not mark a new one as failed.
void CameraPreviewPlayer::markCloseFailedForCurrentSession()
{
    const quint64 session = m_ctx->recordingSession.load();
    if (session != 0 && session == m_closeSession && !m_closeFailed)
        m_closeFailed = true;
}

// The branch is still closed in the normal way, but with m_closeFailed set first the recording
// ends as failed even if the EOS arrives meanwhile. The exception is a full disk, where
// finalizeRecording may salvage the file.
void CameraPreviewPlayer::onEosWaitTimeout(quint64 session, const QString& reason)
{
    if (m_ctx->recordingSession.load() != session
        || !(m_ctx->recordingActive.load() || m_ctx->recordingStopping.load()))
        return;
    if (session == m_closeSession && !m_closeFailed)
        m_closeFailed = true;
    beginRecordingBranchClose(session, reason);
}

// Setting an element to NULL can block while its streaming thread ends, so a pool thread does it
// and this thread just polls. m_branchClosing admits one close at a time; finalizeRecording lowers
// it again.
void CameraPreviewPlayer::beginRecordingBranchClose(quint64 session, const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (session == 0 || session != ctx.recordingSession.load()
        || !(ctx.recordingActive.load() || ctx.recordingStopping.load()) || m_branchClosing)
        return;
    m_branchClosing = true;
    qInfo().noquote() << QStringLiteral("recording branch-close camera=%1 session=%2 reason=%3")
                             .arg(m_cameraId, QString::number(session), reason);
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    releaseRecordingTeePad();
    qInfo().noquote() << QStringLiteral("recording-branch-close-unlink camera=%1 session=%2 elements=%3")
                             .arg(m_cameraId, QString::number(session), QString::number(m_recordingElements.size()));
    QList<GstElement*> elements;
    // The extra reference keeps each element alive for the worker, even if finalizeRecording takes
    // it out of the bin first.
    for (GstElement* e : m_recordingElements) {
        if (e)
            elements.append(GST_ELEMENT(gst_object_ref(e)));
    }
    // Set before the worker starts, because finalizeRecording relies on it to leave the elements'
    // states alone.
    m_asyncNullPending = true;
    m_closeStopwatch.start();
    m_closePollTimer = new QTimer(this);
    m_closePollTimer->setInterval(10);
    connect(m_closePollTimer, &QTimer::timeout, this, [this, session, reason]() { pollBranchClose(session, reason); });
    m_closePollTimer->start();

    PreviewPlayerContextPtr context = m_ctx;
    const QString cameraId = m_cameraId;
    QThreadPool::globalInstance()->start([context, session, reason, cameraId, elements]() {
        for (auto it = elements.crbegin(); it != elements.crend(); ++it) {
            // The reference taken for this worker goes only once the element reached NULL.
            g_autoptr(GstElement) e = *it;
            const QString elementName = [&e] {
                g_autofree gchar* name = gst_element_get_name(e);
                return QString::fromUtf8(name ? name : "unknown");
            }();
            qInfo().noquote() << QStringLiteral("recording-element-state-null-begin camera=%1 session=%2 element=%3 thread=worker")
                                     .arg(cameraId, QString::number(session), elementName);
            QElapsedTimer stopwatch;
            stopwatch.start();
            gst_element_set_state(e, GST_STATE_NULL);
            qInfo().noquote() << QStringLiteral("recording-element-state-null-end camera=%1 session=%2 element=%3 "
                                                "elapsedMs=%4 thread=worker")
                                     .arg(cameraId, QString::number(session), elementName,
                                          QString::number(stopwatch.elapsed()));
        }
        // Both this callback and the poll can notice the end of the close. Whichever comes first
        // finalises and advances the session, so the other finds its number outdated.
        context->post([session, reason](CameraPreviewPlayer* player) { player->onBranchCloseFinished(session, reason); });
    });
    // Polling at once, ahead of the first 10 ms tick, concludes the close immediately when the
    // list holds no elements.
    pollBranchClose(session, reason);
}

// finalizeRecording checks the same three flags again, so the choice here decides just whether a
// failure message goes along. After a timeout m_branchClosed is not set, even if the elements did
// reach NULL.
void CameraPreviewPlayer::concludeBranchClose(quint64 session, const QString& reason)
{
    if (session == m_closeSession) {
        if (!m_closeFailed)
            m_branchClosed = true;
    }
    if (!m_closeFailed && m_eosProcessed && m_branchClosed)
        finalizeOpenRecordingNow(reason);
    else
        failOpenRecordingNow(reason, tr("녹화 종료 확인 실패"));
}

void CameraPreviewPlayer::onBranchCloseFinished(quint64 session, const QString& reason)
{
    m_asyncNullPending = false;
    if (session == 0 || session != m_ctx->recordingSession.load()
        || !(m_ctx->recordingActive.load() || m_ctx->recordingStopping.load())) {
        // The recording was concluded without waiting for this report. Elements it had parked can
        // leave the bin once they are in NULL.
        sweepRecordingElements();
    } else {
        endTimer(m_closePollTimer);
        concludeBranchClose(session, reason);
    }
    emitBusyState();
}

// The zero timeout keeps the state query from waiting. The first element not yet in NULL ends the
// pass: before closeLimitMs the next tick tries again, after it the close counts as failed.
void CameraPreviewPlayer::pollBranchClose(quint64 session, const QString& reason)
{
    if (session == 0 || session != m_ctx->recordingSession.load()
        || !(m_ctx->recordingActive.load() || m_ctx->recordingStopping.load())) {
        endTimer(m_closePollTimer);
        return;
    }
    for (GstElement* e : m_recordingElements) {
        if (!e)
            continue;
        GstState state = GST_STATE_VOID_PENDING;
        const GstStateChangeReturn ret = gst_element_get_state(e, &state, nullptr, 0);
        if (ret != GST_STATE_CHANGE_FAILURE && state == GST_STATE_NULL)
            continue;
        if (m_closeStopwatch.elapsed() < m_timings.closeLimitMs)
            return;
        qWarning().noquote() << QStringLiteral("recording branch-close timeout camera=%1 session=%2 asyncPending=%3")
                                    .arg(m_cameraId, QString::number(session),
                                         m_asyncNullPending ? QStringLiteral("true") : QStringLiteral("false"));
        endTimer(m_closePollTimer);
        if (session == m_closeSession && !m_closeFailed)
            m_closeFailed = true;
        // m_asyncNullPending is still true if the worker has not reported, and finalizeRecording
        // then abandons the elements instead of touching their states.
        failOpenRecordingNow(reason, tr("녹화 파일 닫기 시간 초과"));
        return;
    }
    endTimer(m_closePollTimer);
    m_asyncNullPending = false;
    concludeBranchClose(session, reason);
}

void CameraPreviewPlayer::releaseRecordingTeePad()
{
    resetPtsRebase();
    removeMuxFlowProbe();
    removeConvertProbe();
    removeEncoderProbes();
    endTimer(m_starveTimer);
    if (m_recordingTee && m_recordingTeePad) {
        // stopRecording may already have left a probe on this pad; that one is then reused and
        // removed below.
        if (m_teePadProbeId == 0)
            m_teePadProbeId = gst_pad_add_probe(m_recordingTeePad,
                                                GstPadProbeType(GST_PAD_PROBE_TYPE_IDLE | GST_PAD_PROBE_TYPE_BLOCK),
                                                &holdPad, nullptr, nullptr);
        if (m_recordingQueue) {
            g_autoptr(GstPad) sink = gst_element_get_static_pad(m_recordingQueue, "sink");
            if (sink && gst_pad_is_linked(sink))
                gst_pad_unlink(m_recordingTeePad, sink);
        }
        if (m_teePadProbeId)
            gst_pad_remove_probe(m_recordingTeePad, m_teePadProbeId);
        m_teePadProbeId = 0;
        // Releasing takes the pad off the tee, while the unref returns the player's own reference.
        // Clearing the context's copy makes a late probe callback fail its pad comparison.
        gst_element_release_request_pad(m_recordingTee, m_recordingTeePad);
        gst_object_unref(m_recordingTeePad);
        m_recordingTeePad = nullptr;
        m_ctx->recordingTeePad.store(nullptr);
    } else if (m_recordingTeePad && m_teePadProbeId) {
        gst_pad_remove_probe(m_recordingTeePad, m_teePadProbeId);
        m_teePadProbeId = 0;
    }
    m_recordingTee = nullptr;
    // Without allow-not-linked, a tee that has no linked output reports not-linked upstream, which
    // can stop the stream.
    for (GstElement* tee : {m_tee, m_rawTee}) {
        if (tee)
            g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    }
}

void CameraPreviewPlayer::clearBranchElementPointers()
{
    m_recordingQueue = m_recordingMux = m_recordingCapsFilter = m_recordingConvert = m_recordingEncoder = nullptr;
    m_recordingParse = nullptr;
    m_ctx->recordingSink.store(nullptr);
    m_ctx->recordingQueue.store(nullptr);
}

// Takes out what has reached NULL and leaves the rest for a later sweep, so it can run while a
// worker is still busy with some elements.
void CameraPreviewPlayer::sweepRecordingElements()
{
    if (m_pipeline) {
        for (QList<GstElement*>* list : {&m_recordingElements, &m_abandonedElements}) {
            for (auto it = list->begin(); it != list->end();) {
                GstState state = GST_STATE_VOID_PENDING;
                if (*it && gst_element_get_state(*it, &state, nullptr, 0) != GST_STATE_CHANGE_FAILURE
                    && state == GST_STATE_NULL) {
                    gst_bin_remove(GST_BIN(m_pipeline), *it);
                    it = list->erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    if (m_recordingElements.isEmpty())
        clearBranchElementPointers();
}

// The empty message lets finalizeRecording choose the text for the outcome it finds.
void CameraPreviewPlayer::finalizeOpenRecordingNow(const QString& reason)
{
    if (!m_ctx->recordingActive.load() && !m_ctx->recordingStopping.load())
        return;
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    finalizeRecording(reason, QString(), true);
}

void CameraPreviewPlayer::failOpenRecordingNow(const QString& reason, const QString& message)
{
    if (!m_ctx->recordingActive.load() && !m_ctx->recordingStopping.load())
        return;
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    finalizeRecording(reason, message, true);
}

} // namespace mavo::video
