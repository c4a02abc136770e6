#include "CameraPreviewPlayer.h"

#include "VideoImageProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace mavo::video {

QObject* PreviewPlayerContext::ownerObject() const
{
    return m_owner;
}

namespace {

QString stateChangeName(GstStateChangeReturn ret)
{
    return QString::fromLatin1(gst_element_state_change_return_get_name(ret));
}

QString stateName(GstState state)
{
    return QString::fromLatin1(gst_element_state_get_name(state));
}

} // namespace

CameraPreviewPlayer::CameraPreviewPlayer(VideoImageProvider* provider, const QString& cameraId, QObject* parent)
    : QObject(parent),
      m_ctx(std::make_shared<PreviewPlayerContext>(this, provider, cameraId)),
      m_provider(provider),
      m_cameraId(cameraId)
{
}

CameraPreviewPlayer::~CameraPreviewPlayer()
{
    stop();
    // Streaming threads and workers still holding the context post nothing from here on.
    m_ctx->detachOwner();
}

void CameraPreviewPlayer::setTransitionLimits(int playWaitMs, int nullWaitMs)
{
    m_playWaitMs = qMax(1, playWaitMs);
    m_nullWaitMs = qMax(1, nullWaitMs);
}

bool CameraPreviewPlayer::finishAndPlay()
{
    if (!m_pipeline) {
        m_lastError = QStringLiteral("Failed to set pipeline to PLAYING");
        return false;
    }
    g_object_set(m_pipeline, "message-forward", TRUE, nullptr);
    {
        g_autoptr(GstBus) bus = gst_element_get_bus(m_pipeline);
        if (bus)
            gst_bus_set_sync_handler(bus, &CameraPreviewPlayer::onBusMessage, PreviewContextRef::make(m_ctx),
                                     &PreviewContextRef::destroy);
    }

    m_ctx->noticePacer.reset();
    m_ctx->previewErrorReported.store(false);
    const quint64 session = ++m_ctx->previewSession;
    m_ctx->playPending.store(true);

    gst_object_ref(m_pipeline);
    PreviewPlayerContextPtr ctx = m_ctx;
    GstElement* pipeline = m_pipeline;
    const QString cameraId = m_cameraId;
    const int playWaitMs = m_playWaitMs;
    const int nullWaitMs = m_nullWaitMs;
    QThreadPool::globalInstance()->start([ctx, pipeline, session, cameraId, playWaitMs, nullWaitMs]() {
        runPlayWorker(ctx, pipeline, session, cameraId, playWaitMs, nullWaitMs);
    });
    return true;
}

void CameraPreviewPlayer::runPlayWorker(PreviewPlayerContextPtr ctx, GstElement* pipeline, quint64 session,
                                        QString cameraId, int playWaitMs, int nullWaitMs)
{
    const bool hadOwner = ctx->ownerAlive();
    if (hadOwner)
        ctx->playWorkerActive.store(true);

    qInfo().noquote() << QStringLiteral("pipeline-state-playing-begin camera=%1 session=%2 thread=worker")
                             .arg(cameraId)
                             .arg(session);
    QElapsedTimer stopwatch;
    stopwatch.start();
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;

    auto current_ = [&]() {
        return ctx->ownerAlive() && ctx->previewSession.load() == session && !ctx->stopping.load();
    };

    const GstStateChangeReturn setRet = gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstStateChangeReturn waitRet = setRet;
    if (current_() && setRet != GST_STATE_CHANGE_FAILURE) {
        // Waited in slices so that a stop does not leave the worker blocked
        // for the whole limit on a camera that never answers.
        for (;;) {
            waitRet = gst_element_get_state(pipeline, &current, &pending, 50 * GST_MSECOND);
            if (waitRet != GST_STATE_CHANGE_ASYNC || stopwatch.elapsed() >= playWaitMs || !current_())
                break;
        }
    }

    bool expected = true;
    const bool abandon = !(current_() && ctx->playPending.compare_exchange_strong(expected, false));
    const bool ownerGone = !ctx->ownerAlive();
    const QString fields =
        QStringLiteral("camera=%1 session=%2 elapsedMs=%3 setRet=%4 waitRet=%5 current=%6 pending=%7 stale=%8 "
                       "stopped=%9 thread=worker")
            .arg(cameraId)
            .arg(session)
            .arg(stopwatch.elapsed())
            .arg(stateChangeName(setRet), stateChangeName(waitRet), stateName(current), stateName(pending),
                 abandon ? QStringLiteral("true") : QStringLiteral("false"),
                 (ownerGone || ctx->stopping.load()) ? QStringLiteral("true") : QStringLiteral("false"));

    auto finishWorker = [&]() {
        if (ctx->ownerAlive())
            ctx->playWorkerActive.store(false);
    };

    if (abandon) {
        qInfo().noquote() << QStringLiteral("pipeline-state-playing-abandon %1").arg(fields);
        setPipelineToNull(pipeline, cameraId, nullWaitMs);
        ctx->post([cameraId](CameraPreviewPlayer* player) { Q_EMIT player->playTransitionFinished(cameraId, false); });
        finishWorker();
        return;
    }

    qInfo().noquote() << QStringLiteral("pipeline-state-playing-end %1").arg(fields);
    if (waitRet == GST_STATE_CHANGE_SUCCESS || waitRet == GST_STATE_CHANGE_NO_PREROLL) {
        gst_object_unref(pipeline);
        ctx->post([session](CameraPreviewPlayer* player) { player->onPlaySucceeded(session); });
        finishWorker();
        return;
    }
    const bool expired = waitRet == GST_STATE_CHANGE_ASYNC;
    if (expired) {
        qInfo().noquote() << QStringLiteral("pipeline-state-playing-async-expired camera=%1 session=%2 elapsedMs=%3")
                                 .arg(cameraId)
                                 .arg(session)
                                 .arg(stopwatch.elapsed());
    }
    setPipelineToNull(pipeline, cameraId, nullWaitMs);
    ctx->post([session, expired](CameraPreviewPlayer* player) { player->onPlayFailed(session, expired); });
    finishWorker();
}

void CameraPreviewPlayer::onPlaySucceeded(quint64 session)
{
    if (m_ctx->previewSession.load() != session)
        return;
    m_lastError.clear();
    Q_EMIT playTransitionFinished(m_cameraId, true);
}

void CameraPreviewPlayer::onPlayFailed(quint64 session, bool expired)
{
    if (m_ctx->previewSession.load() != session)
        return;
    m_lastError = expired ? QStringLiteral("PLAYING wait expired") : QStringLiteral("Failed to set pipeline to PLAYING");
    Q_EMIT playTransitionFinished(m_cameraId, false);
    reportPipelineError(m_lastError);
}

void CameraPreviewPlayer::setPipelineToNull(GstElement* pipeline, const QString& cameraId, int nullWaitMs)
{
    qInfo().noquote() << QStringLiteral("pipeline-state-null-begin camera=%1 thread=worker").arg(cameraId);
    QElapsedTimer stopwatch;
    stopwatch.start();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstState current = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn ret =
        gst_element_get_state(pipeline, &current, nullptr, GstClockTime(nullWaitMs) * GST_MSECOND);
    if (ret == GST_STATE_CHANGE_ASYNC && current != GST_STATE_NULL) {
        // A pipeline that has not stopped is never destroyed: its threads may still run.
        qWarning().noquote() << QStringLiteral("pipeline-state-null-timeout camera=%1 elapsedMs=%2 state=%3 abandon=true")
                                    .arg(cameraId)
                                    .arg(stopwatch.elapsed())
                                    .arg(int(current));
        return;
    }
    // Messages left on the bus hold references to the pipeline's objects
    // (and to the pipeline itself) and would keep it alive forever.
    {
        g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
        if (bus)
            gst_bus_set_flushing(bus, TRUE);
    }
    gst_object_unref(pipeline);
    qInfo().noquote() << QStringLiteral("pipeline-state-null-end camera=%1 elapsedMs=%2 waitRet=%3 thread=worker")
                             .arg(cameraId)
                             .arg(stopwatch.elapsed())
                             .arg(int(ret));
}

void CameraPreviewPlayer::reportPipelineError(const QString& message)
{
    if (m_ctx->stopping.load())
        return;
    m_ctx->previewErrorReported.store(true);
    m_lastError = message;
    if (m_connectTimeoutTimer)
        m_connectTimeoutTimer->stop();
    // One report per preview session: a bus error that fails the PLAYING
    // transition would otherwise come a second time as the transition failure.
    const quint64 session = m_ctx->previewSession.load();
    if (m_errorReportedSession == session)
        return;
    m_errorReportedSession = session;
    if (!m_ctx->recordingActive.load() && !m_ctx->recordingStopping.load()) {
        Q_EMIT errorOccurred(m_cameraId, message);
        return;
    }
    handleRecordingOnPreviewError(message);
}

void CameraPreviewPlayer::stop()
{
    PreviewPlayerContext& ctx = *m_ctx;
    // Only a running pipeline stores frames under the camera id; a player
    // stopped before (and deleted later) leaves its successor's frame alone.
    const bool hadPipeline = m_pipeline != nullptr;
    ctx.stopping.store(true);
    const quint64 oldSession = ctx.previewSession.fetch_add(1);
    ctx.previewErrorReported.store(false);
    const bool wasPlayPending = ctx.playPending.exchange(false);

    if (m_pipeline) {
        g_autoptr(GstBus) bus = gst_element_get_bus(m_pipeline);
        if (bus) {
            qInfo().noquote() << QStringLiteral("preview-bus-detach camera=%1 session=%2").arg(m_cameraId).arg(oldSession);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        }
    }

    const bool recordingBusy = ctx.recordingActive.load() || ctx.recordingStopping.load();
    if (recordingBusy) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QTimer drain;
        drain.setInterval(10);
        connect(this, &CameraPreviewPlayer::recordingFinished, &loop, &QEventLoop::quit);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&drain, &QTimer::timeout, this, &CameraPreviewPlayer::drainBus);
        drain.start();
        if (!ctx.recordingStopping.load())
            stopRecording(QStringLiteral("pipeline_stop"));
        if (ctx.recordingActive.load() || ctx.recordingStopping.load()) {
            deadline.start(m_timings.stopWaitMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        drain.stop();
        if (ctx.recordingActive.load() || ctx.recordingStopping.load()) {
            markCloseFailedForCurrentSession();
            failOpenRecordingNow(QStringLiteral("pipeline_stop"), tr("파이프라인 종료 중 녹화 저장 미완료"));
        }
    } else {
        for (QTimer** timer : {&m_eosWaitTimer, &m_closePollTimer}) {
            if (*timer) {
                (*timer)->stop();
                (*timer)->deleteLater();
                *timer = nullptr;
            }
        }
        finalizeRecording(QString(), QString(), false);
    }

    if (m_connectTimeoutTimer) {
        m_connectTimeoutTimer->stop();
        m_connectTimeoutTimer->deleteLater();
        m_connectTimeoutTimer = nullptr;
    }
    if (ctx.sourceKind.load() == 2 && ctx.firstFrameSeen.load())
        logRtspStats(QStringLiteral("pipeline-stop"));
    if (m_statsTimer) {
        m_statsTimer->stop();
        m_statsTimer->deleteLater();
        m_statsTimer = nullptr;
    }

    m_previewDecoderName.clear();
    ctx.lastDeliveredMs.store(0);
    ctx.lastStallReportMs.store(0);
    ctx.stallCount.store(0);
    ctx.streamWarningCount.store(0);

    if (m_appSink) {
        GstAppSinkCallbacks none = {};
        gst_app_sink_set_callbacks(GST_APP_SINK(m_appSink), &none, nullptr, nullptr);
    }
    removePreviewProbes();

    if (m_pipeline) {
        g_autoptr(GstElement) pipeline = std::exchange(m_pipeline, nullptr);
        // While a PLAYING worker runs, it holds its own reference and takes the
        // stale pipeline to NULL itself: the player's reference simply goes.
        if (!wasPlayPending) {
            GstElement* handed = g_steal_pointer(&pipeline);
            const QString cameraId = m_cameraId;
            const int nullWaitMs = m_nullWaitMs;
            QThreadPool::globalInstance()->start(
                [handed, cameraId, nullWaitMs]() { setPipelineToNull(handed, cameraId, nullWaitMs); });
        }
    }
    if (wasPlayPending && !ctx.playWorkerActive.load())
        Q_EMIT playTransitionFinished(m_cameraId, false);

    m_tee = m_rawTee = m_recordingTee = m_padAddedTarget = nullptr;
    m_sourceCapsFilter = m_previewScale = m_previewRate = m_bgraFilter = m_appSink = nullptr;
    ctx.recordingSink.store(nullptr);
    ctx.rateInputFrames.store(0);
    ctx.deliveredFrames.store(0);
    ctx.recordingQueueOverruns.store(0);
    m_sourceFormat.clear();
    ctx.skippedFrames.store(0);

    m_maxWidth = m_maxHeight = m_targetFps = 0;
    m_preserveSourceSize = true;
    m_preserveSourceFps = true;
    ctx.sourceKind.store(0);
    if (m_provider && hadPipeline)
        m_provider->removeFrame(m_cameraId);
}

void CameraPreviewPlayer::removePreviewProbes()
{
    auto removeProbe = [](GstElement* element, const char* padName, gulong& id) {
        if (element && id) {
            g_autoptr(GstPad) pad = gst_element_get_static_pad(element, padName);
            if (pad)
                gst_pad_remove_probe(pad, id);
        }
        id = 0;
    };
    if (m_sourceCapsFilter)
        removeProbe(m_sourceCapsFilter, "src", m_sourceProbeId);
    else
        removeProbe(m_tee, "sink", m_sourceProbeId);
    removeProbe(m_previewRate, "sink", m_rateProbeId);
}

QStringList CameraPreviewPlayer::missingRecordingElements()
{
    QStringList missing;
    for (const char* name : {"queue", "h264parse", "mp4mux", "filesink"}) {
        g_autoptr(GstElementFactory) factory = gst_element_factory_find(name);
        if (!factory)
            missing << QString::fromLatin1(name);
    }
    return missing;
}

int CameraPreviewPlayer::boundedIntFromEnvironment(const char* name, int fallback, int minimum, int maximum)
{
    bool ok = false;
    const int value = QString::fromLatin1(qgetenv(name)).trimmed().toInt(&ok, 10);
    if (!ok || value < minimum)
        return fallback;
    return qMin(value, maximum);
}

} // namespace mavo::video
