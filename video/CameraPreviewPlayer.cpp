/*
 * Runs the preview of one camera: it switches a GStreamer pipeline to PLAYING and back to NULL on
 * pool threads and passes recording calls on to PreviewRecording. finishAndPlay() raises the
 * session number, sets playPending and starts a worker and a timer; the worker, the timer and
 * stop() then compete to clear playPending, and the one that does decides the outcome. Results
 * carry their session number and are ignored once it has changed. Threads share the state through
 * PreviewPlayerContext, which they hold by shared pointer and which may therefore outlive the
 * player.
 */
#include "CameraPreviewPlayer.h"

#include "PreviewPipeline.h"
#include "PreviewPlayerContext.h"
#include "PreviewRecording.h"
#include "PreviewStreamingCallbacks.h"
#include "RtspPreviewStats.h"
#include "VideoImageProvider.h"

#include "FlagText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <utility>

namespace mavo::video {

using mavo::base::boolText;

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

// The steady clock does not jump when the system time is set, so a start time stored by the worker
// can be compared on another thread. Zero is kept for "not started".
qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Dereferences both the player and its recording, so the player must be alive and fully
// constructed.
PreviewRecording& PreviewPlayerContext::recordingOf(CameraPreviewPlayer* player)
{
    return *player->m_recording;
}

// The recording gets references to the player, the pipeline, the statistics and m_lastError. They
// have to be constructed before it and outlive it, which depends on the order of the members in
// the class, not on the order of this list.
CameraPreviewPlayer::CameraPreviewPlayer(VideoImageProvider* provider, const QString& cameraId, QObject* parent)
    : QObject(parent),
      m_ctx(std::make_shared<PreviewPlayerContext>(this, provider, cameraId)),
      m_provider(provider),
      m_cameraId(cameraId),
      m_preview(std::make_unique<PreviewPipeline>()),
      m_rtsp(std::make_unique<RtspPreviewStats>()),
      m_recording(std::make_unique<PreviewRecording>(*this, m_ctx, *m_preview, *m_rtsp, m_lastError))
{
}

CameraPreviewPlayer::~CameraPreviewPlayer()
{
    // stop() has to run while the members still exist, since it may spin a local event loop and
    // emit signals.
    stop();
    // Streaming threads and workers still holding the context post nothing from here on.
    m_ctx->detachOwner();
}

QVariantMap CameraPreviewPlayer::sourceFormat() const { return m_preview->sourceFormat; }
// The counters and flags down to recordingQueueOverruns() are atomics in the shared context. Each
// call is a snapshot of its own, so two values read one after the other need not belong together.
int CameraPreviewPlayer::deliveredFrames() const { return m_ctx->frames.deliveredFrames.load(); }
int CameraPreviewPlayer::untimedFrames() const { return m_ctx->frames.untimedFrames.load(); }
qint64 CameraPreviewPlayer::skippedFrames() const { return m_ctx->frames.skippedFrames.load(); }
qint64 CameraPreviewPlayer::recordingQueueDrops() const { return qint64(m_ctx->flow.droppedRecordingFrames.load()); }
bool CameraPreviewPlayer::playPending() const { return m_ctx->playPending.load(); }
bool CameraPreviewPlayer::playWorkerRunning() const { return m_ctx->playWorkerActive.load(); }
bool CameraPreviewPlayer::recordingActive() const { return m_ctx->recordingActive.load(); }
quint64 CameraPreviewPlayer::recordingSession() const { return m_ctx->recordingSession.load(); }
bool CameraPreviewPlayer::isRecordingStopping() const { return m_ctx->recordingStopping.load(); }
// Reads the same counter as skippedFrames(), only with another return type.
int CameraPreviewPlayer::previewSkippedFrames() const { return m_ctx->frames.skippedFrames.load(); }
int CameraPreviewPlayer::recordingQueueOverruns() const { return m_ctx->flow.recordingQueueOverruns.load(); }

void CameraPreviewPlayer::setPreviewPolicy(int maxWidth, int maxHeight, int targetFps, bool preserveSourceSize,
                                           bool preserveSourceFps)
{
    m_preview->setPolicy(PreviewPolicy{maxWidth, maxHeight, targetFps, preserveSourceSize, preserveSourceFps});
}

int CameraPreviewPlayer::teeSourcePadCount() const
{
    return m_preview->teeSourcePadCount();
}

// The recording, as the owner sees it.

bool CameraPreviewPlayer::startRecording(const QString& filePath, const QString& outputProfileId,
                                         const QString& qualityPreset, int /*reserved*/, int /*recordingCount*/)
{
    return m_recording->start(filePath, outputProfileId, qualityPreset);
}

void CameraPreviewPlayer::stopRecording(const QString& reason)
{
    m_recording->stop(reason);
}

bool CameraPreviewPlayer::isRecording() const
{
    return m_ctx->recordingActive.load();
}

bool CameraPreviewPlayer::isRecordingBusy() const
{
    return m_recording->isBusy();
}

bool CameraPreviewPlayer::isSavingRecording() const
{
    return m_recording->isSaving();
}

void CameraPreviewPlayer::setRecordingTimings(const RecordingTimings& timings)
{
    m_recording->setTimings(timings);
}

QString CameraPreviewPlayer::recordingStatus() const { return m_recording->status(); }
QString CameraPreviewPlayer::recordingFilePath() const { return m_recording->plan().filePath; }
QString CameraPreviewPlayer::lastStopReason() const { return m_recording->lastStopReason(); }
QString CameraPreviewPlayer::recordingEncoderName() const { return m_recording->plan().encoderName; }
QString CameraPreviewPlayer::appliedOutputProfileId() const { return m_recording->plan().appliedOutputProfileId; }
QString CameraPreviewPlayer::requestedQualityPreset() const { return m_recording->plan().requestedQualityPreset; }
bool CameraPreviewPlayer::isStreamCopy() const { return m_recording->plan().streamCopy; }
bool CameraPreviewPlayer::fallbackActive() const { return m_recording->plan().fallbackActive; }
QDateTime CameraPreviewPlayer::recordingStartedAt() const { return m_recording->plan().startedAt; }
QString CameraPreviewPlayer::requestedOutputProfileId() const { return m_recording->plan().requestedOutputProfileId; }
QString CameraPreviewPlayer::appliedQualityPreset() const { return m_recording->plan().appliedQualityPreset; }
int CameraPreviewPlayer::plannedOutputWidth() const { return m_recording->plan().plannedOutputWidth; }
int CameraPreviewPlayer::plannedOutputHeight() const { return m_recording->plan().plannedOutputHeight; }
int CameraPreviewPlayer::plannedOutputFps() const { return m_recording->plan().plannedOutputFps; }
QString CameraPreviewPlayer::fallbackEncoder() const { return m_recording->plan().fallbackEncoder; }
QString CameraPreviewPlayer::encoderInputFormat() const { return m_recording->plan().encoderInputFormat; }
QVariant CameraPreviewPlayer::appliedBitrateKbps() const { return m_recording->plan().applied.bitrateKbps; }
QVariant CameraPreviewPlayer::appliedQuantizer() const { return m_recording->plan().applied.quantizer; }
QVariant CameraPreviewPlayer::appliedSpeedPreset() const { return m_recording->plan().applied.speedPreset; }
QVariant CameraPreviewPlayer::appliedTune() const { return m_recording->plan().applied.tune; }
QVariant CameraPreviewPlayer::appliedKeyIntMax() const { return m_recording->plan().applied.keyIntMax; }

// The switch to PLAYING and back to NULL, on pool workers.

bool CameraPreviewPlayer::finishAndPlay()
{
    // Returning true means only that the switch was started; its outcome comes later with
    // playTransitionFinished. Without a pipeline nothing is started and no signal is sent.
    GstElement* pipeline = m_preview->pipeline.get();
    if (!pipeline) {
        m_lastError = QStringLiteral("Failed to set pipeline to PLAYING");
        return false;
    }
    // Makes the bin forward messages of its children that it would otherwise hold back, such as
    // the end of stream of a single sink while the other branches go on.
    g_object_set(pipeline, "message-forward", TRUE, nullptr);
    {
        // The handler runs on whichever thread posts a message, so it gets a context reference of
        // its own rather than the player. GStreamer releases that reference through destroy when
        // the handler is replaced, as detachBus() does.
        g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
        if (bus)
            gst_bus_set_sync_handler(bus, &PreviewStreamingCallbacks::onBusMessage, PreviewContextRef::make(m_ctx),
                                     &PreviewContextRef::destroy);
    }

    m_ctx->noticePacer.reset();
    m_ctx->previewErrorReported.store(false);
    // Raised before playPending is set, so that a worker of an earlier session can no longer claim
    // the new switch.
    const quint64 session = ++m_ctx->previewSession;
    m_ctx->playPending.store(true);

    // The worker's own reference, which it hands on to runPlayWorker.
    GstObjectRef<GstElement> workerRef = m_preview->pipeline;
    // The worker gets copies and no pointer to the player, which may be deleted while the worker
    // is still blocked in GStreamer.
    PreviewPlayerContextPtr ctx = m_ctx;
    const QString cameraId = m_cameraId;
    const int playWaitMs = m_playWaitMs;
    const int nullWaitMs = kNullWaitMs;
    // Cleared before the worker is queued; otherwise checkPlayWait() could measure from the start
    // of an earlier worker.
    m_ctx->playWorkerStartedMs.store(0);
    QThreadPool::globalInstance()->start(
        [ctx, workerRef = std::move(workerRef), session, cameraId, playWaitMs, nullWaitMs]() mutable {
            runPlayWorker(ctx, std::move(workerRef), session, cameraId, playWaitMs, nullWaitMs);
        });
    // The worker's wait starts only once gst_element_set_state returns, which
    // a source stuck in its own state change can hold for ever; this thread
    // keeps the same limit and ends the switch itself.
    if (!m_playWaitTimer) {
        m_playWaitTimer = new QTimer(this);
        m_playWaitTimer->setSingleShot(true);
        m_playWaitTimer->setTimerType(Qt::PreciseTimer);
    }
    // The timer is reused, and its old connection still carries the previous session number.
    // Without this, each restart would add one more slot call.
    m_playWaitTimer->disconnect();
    connect(m_playWaitTimer, &QTimer::timeout, this, [this, session] { checkPlayWait(session); });
    m_playWaitTimer->start(m_playWaitMs);
    return true;
}

void CameraPreviewPlayer::checkPlayWait(quint64 session)
{
    // The switch was already decided, or belongs to a session that stop() or a newer start has
    // replaced.
    if (m_ctx->previewSession.load() != session || !m_ctx->playPending.load())
        return;
    // A switch still queued behind other pool work has not begun its time.
    const qint64 startedMs = m_ctx->playWorkerStartedMs.load();
    // With a limit of 8000 ms and a worker that began 3000 ms after the timer, the first timeout
    // finds 5000 ms elapsed and sets the timer for the remaining 3000. A worker that has not begun
    // counts as 0 and gets the whole limit again.
    const qint64 elapsedMs = startedMs > 0 ? steadyNowMs() - startedMs : 0;
    if (startedMs <= 0 || elapsedMs < m_playWaitMs) {
        m_playWaitTimer->start(int(qMax<qint64>(1, m_playWaitMs - elapsedMs)));
        return;
    }
    bool expected = true;
    // The exchange lets just one side take the switch. If the worker was faster, its own result
    // stands and nothing is reported here.
    if (!m_ctx->playPending.compare_exchange_strong(expected, false))
        return;
    // The worker finds the switch no longer pending and abandons it, taking
    // its pipeline to NULL once GStreamer lets it go.
    qWarning().noquote() << QStringLiteral("pipeline-state-playing-wait-expired camera=%1 session=%2 elapsedMs=%3 "
                                           "thread=gui")
                                .arg(m_cameraId)
                                .arg(session)
                                .arg(elapsedMs);
    onPlayFailed(session, true);
}

namespace {

// Marks the PLAYING worker as ended when it goes out of scope; declared
// before the worker's pipeline reference, so that the reference is gone first.
struct PlayWorkerEnd
{
    // Only a reference, so the context must outlive this object; in runPlayWorker() it is a
    // parameter and goes after the locals.
    const PreviewPlayerContextPtr& ctx;
    ~PlayWorkerEnd()
    {
        // stop() reads this flag to decide whether the worker will report an abandoned switch or
        // whether it must do so itself.
        if (ctx->ownerAlive())
            ctx->playWorkerActive.store(false);
    }
};

} // namespace

void CameraPreviewPlayer::runPlayWorker(PreviewPlayerContextPtr ctx, GstObjectRef<GstElement> handed, quint64 session,
                                        QString cameraId, int playWaitMs, int nullWaitMs)
{
    if (ctx->ownerAlive()) {
        // Stored before gst_element_set_state, because that call may block and the time spent in
        // it has to count towards the limit.
        ctx->playWorkerStartedMs.store(steadyNowMs());
        ctx->playWorkerActive.store(true);
    }
    const PlayWorkerEnd end{ctx};
    GstObjectRef<GstElement> owned = std::move(handed);
    GstElement* const pipeline = owned.get();

    qInfo().noquote() << QStringLiteral("pipeline-state-playing-begin camera=%1 session=%2 thread=worker")
                             .arg(cameraId)
                             .arg(session);
    QElapsedTimer stopwatch;
    stopwatch.start();
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;

    // True while this worker's result is still wanted: the player exists, its session has not
    // changed and no stop is under way.
    auto current_ = [&]() {
        return ctx->ownerAlive() && ctx->previewSession.load() == session && !ctx->stopping.load();
    };

    const GstStateChangeReturn setRet = gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // If the loop below is skipped, the result of the state change itself decides.
    GstStateChangeReturn waitRet = setRet;
    if (current_() && setRet != GST_STATE_CHANGE_FAILURE) {
        // Waited in slices so that a stop does not leave the worker blocked
        // for the whole limit on a camera that never answers.
        for (;;) {
            // Any result but ASYNC ends the wait. The limit is looked at after each slice of 50
            // ms, so the wait can run over by about one slice.
            waitRet = gst_element_get_state(pipeline, &current, &pending, 50 * GST_MSECOND);
            if (waitRet != GST_STATE_CHANGE_ASYNC || stopwatch.elapsed() >= playWaitMs || !current_())
                break;
        }
    }

    bool expected = true;
    // The session is checked first, and only then is playPending claimed; the other way round, an
    // outdated worker could clear the flag of a newer switch. The switch is abandoned if stop() or
    // the timer has taken it already.
    const bool abandon = !(current_() && ctx->playPending.compare_exchange_strong(expected, false));
    const bool ownerGone = !ctx->ownerAlive();
    const QString fields =
        QStringLiteral("camera=%1 session=%2 elapsedMs=%3 setRet=%4 waitRet=%5 current=%6 pending=%7 stale=%8 "
                       "stopped=%9 thread=worker")
            .arg(cameraId)
            .arg(session)
            .arg(stopwatch.elapsed())
            .arg(stateChangeName(setRet), stateChangeName(waitRet), stateName(current), stateName(pending),
                 boolText(abandon),
                 boolText(ownerGone || ctx->stopping.load()));

    if (abandon) {
        qInfo().noquote() << QStringLiteral("pipeline-state-playing-abandon %1").arg(fields);
        // The pipeline is taken down before the signal is posted, so listeners hear of the
        // abandoned switch only after the attempt to stop it has ended.
        setPipelineToNull(std::move(owned), cameraId, nullWaitMs);
        ctx->post([cameraId](CameraPreviewPlayer* player) { Q_EMIT player->playTransitionFinished(cameraId, false); });
        return;
    }

    qInfo().noquote() << QStringLiteral("pipeline-state-playing-end %1").arg(fields);
    // NO_PREROLL counts as success as well: live sources return it because they produce no data
    // while paused.
    if (waitRet == GST_STATE_CHANGE_SUCCESS || waitRet == GST_STATE_CHANGE_NO_PREROLL) {
        // The player keeps its own reference; this one goes before the result is posted.
        owned.reset();
        ctx->post([session](CameraPreviewPlayer* player) { player->onPlaySucceeded(session); });
        return;
    }
    // ASYNC at this point means that the limit ran out while the state change was still in
    // progress; FAILURE is the other way to get here.
    const bool expired = waitRet == GST_STATE_CHANGE_ASYNC;
    if (expired) {
        qInfo().noquote() << QStringLiteral("pipeline-state-playing-async-expired camera=%1 session=%2 elapsedMs=%3")
                                 .arg(cameraId)
                                 .arg(session)
                                 .arg(stopwatch.elapsed());
    }
    setPipelineToNull(std::move(owned), cameraId, nullWaitMs);
    ctx->post([session, expired](CameraPreviewPlayer* player) { player->onPlayFailed(session, expired); });
}

void CameraPreviewPlayer::onPlaySucceeded(quint64 session)
{
    // stop() or a new start may have come between the posting of this call and its running, and
    // the result must not touch their state.
    if (m_ctx->previewSession.load() != session)
        return;
    m_lastError.clear();
    Q_EMIT playTransitionFinished(m_cameraId, true);
}

void CameraPreviewPlayer::onPlayFailed(quint64 session, bool expired)
{
    if (m_ctx->previewSession.load() != session)
        return;
    // Set before the signal, so that a slot reading the last error finds the reason for this
    // failure.
    m_lastError = expired ? QStringLiteral("PLAYING wait expired") : QStringLiteral("Failed to set pipeline to PLAYING");
    Q_EMIT playTransitionFinished(m_cameraId, false);
    reportPipelineError(m_lastError);
}

// Takes over the reference it is given and may block for up to nullWaitMs or longer, which is why
// its callers run it on a pool thread.
void CameraPreviewPlayer::setPipelineToNull(GstObjectRef<GstElement> pipeline, const QString& cameraId, int nullWaitMs)
{
    qInfo().noquote() << QStringLiteral("pipeline-state-null-begin camera=%1 thread=worker").arg(cameraId);
    QElapsedTimer stopwatch;
    stopwatch.start();
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    GstState current = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn ret =
        gst_element_get_state(pipeline.get(), &current, nullptr, GstClockTime(nullWaitMs) * GST_MSECOND);
    // Only a change still in progress after the wait counts as hung; other results go on to the
    // release below.
    if (ret == GST_STATE_CHANGE_ASYNC && current != GST_STATE_NULL) {
        // A pipeline that has not stopped is never destroyed: its threads may
        // still run. Its reference is kept on purpose.
        (void)pipeline.steal();
        qWarning().noquote() << QStringLiteral("pipeline-state-null-timeout camera=%1 elapsedMs=%2 state=%3 abandon=true")
                                    .arg(cameraId)
                                    .arg(stopwatch.elapsed())
                                    .arg(int(current));
        return;
    }
    {
        // Declared before the bus, so it is destroyed after it: the bus is flushed and let go
        // first, then the pipeline reference. The inner block ends both before the closing log
        // line is written.
        const GstObjectRef<GstElement> last = std::move(pipeline);
        // Messages left on the bus hold references to the pipeline's objects
        // (and to the pipeline itself) and would keep it alive forever.
        g_autoptr(GstBus) bus = gst_element_get_bus(last.get());
        if (bus)
            gst_bus_set_flushing(bus, TRUE);
    }
    qInfo().noquote() << QStringLiteral("pipeline-state-null-end camera=%1 elapsedMs=%2 waitRet=%3 thread=worker")
                             .arg(cameraId)
                             .arg(stopwatch.elapsed())
                             .arg(int(ret));
}

void CameraPreviewPlayer::reportPipelineError(const QString& message)
{
    // Errors that arrive during a stop are treated as its consequence and not reported.
    if (m_ctx->stopping.load())
        return;
    m_ctx->previewErrorReported.store(true);
    m_lastError = message;
    if (m_connectTimeoutTimer)
        m_connectTimeoutTimer->stop();
    // One report per preview session: a bus error that fails the PLAYING
    // transition would otherwise come a second time as the transition failure.
    const quint64 session = m_ctx->previewSession.load();
    // If a bus error was reported in session 4, the failed switch of session 4 ends here, having
    // only updated the last error and stopped the timer. A later start has another number and can
    // report again.
    if (m_errorReportedSession == session)
        return;
    m_errorReportedSession = session;
    // While a recording is active or closing, the error goes to the recording instead of out
    // through errorOccurred.
    if (!m_ctx->recordingActive.load() && !m_ctx->recordingStopping.load()) {
        Q_EMIT errorOccurred(m_cameraId, message);
        return;
    }
    m_recording->onPreviewError(message);
}

// Stop.

void CameraPreviewPlayer::stop()
{
    PreviewPlayerContext& ctx = *m_ctx;
    // Only a running pipeline stores frames under the camera id; a player
    // stopped before (and deleted later) leaves its successor's frame alone.
    const bool hadPipeline = bool(m_preview->pipeline);
    ctx.stopping.store(true);
    // Makes results that are already posted but not yet run outdated; the old number is needed
    // only for the log.
    const quint64 oldSession = ctx.previewSession.fetch_add(1);
    ctx.previewErrorReported.store(false);
    // Takes a pending switch away from the worker and the timer. True means that a worker, running
    // or still queued, will find it gone and abandon its pipeline.
    const bool wasPlayPending = ctx.playPending.exchange(false);

    // The order matters: the bus handler goes first, so that messages stay on the bus for
    // drainBus() while the recording closes. The timers end after that, and their RTSP summary is
    // logged before the values are cleared below.
    detachBus(oldSession);
    endRecordingForStop();
    endTimers();

    m_rtsp->decoderName.clear();
    ctx.frames.lastDeliveredMs.store(0);
    ctx.frames.lastStallReportMs.store(0);
    ctx.frames.stallCount.store(0);
    ctx.frames.streamWarningCount.store(0);

    // The pipeline goes to NULL later on another thread and may still deliver data until then, so
    // its callbacks into the preview are removed before the reference is given up.
    m_preview->detachAppSink();
    m_preview->removeProbes();
    releasePipeline(wasPlayPending);
    // A running worker reports the abandoned switch itself once its pipeline is down; with none
    // active, the report is made here.
    if (wasPlayPending && !ctx.playWorkerActive.load())
        Q_EMIT playTransitionFinished(m_cameraId, false);

    m_preview->clear();
    ctx.branch.recordingSink.store(nullptr);
    ctx.frames.rateInputFrames.store(0);
    ctx.frames.deliveredFrames.store(0);
    ctx.frames.untimedFrames.store(0);
    ctx.flow.recordingQueueOverruns.store(0);
    ctx.frames.skippedFrames.store(0);
    ctx.sourceKind.store(PreviewSourceKind::None);
    // hadPipeline had to be read at the top, as releasePipeline() has emptied the member by now.
    if (m_provider && hadPipeline)
        m_provider->removeFrame(m_cameraId);
}

void CameraPreviewPlayer::detachBus(quint64 oldSession)
{
    if (!m_preview->pipeline)
        return;
    g_autoptr(GstBus) bus = gst_element_get_bus(m_preview->pipeline.get());
    if (bus) {
        qInfo().noquote() << QStringLiteral("preview-bus-detach camera=%1 session=%2").arg(m_cameraId).arg(oldSession);
        // Removing the handler also releases the context reference it held. From here on, messages
        // queue up on the bus.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    }
}

void CameraPreviewPlayer::endRecordingForStop()
{
    PreviewPlayerContext& ctx = *m_ctx;
    // Covers both phases, because a recording that is no longer active may still be closing its
    // file.
    auto busy = [&ctx]() { return ctx.recordingActive.load() || ctx.recordingStopping.load(); };
    if (!busy()) {
        m_recording->clearIdle();
        return;
    }
    // The bus handler is off: its messages are read here while the branch closes.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The branch may take all of its time to close; a coarse timer may fire early.
    deadline.setTimerType(Qt::PreciseTimer);
    QTimer drain;
    drain.setInterval(10);
    connect(this, &CameraPreviewPlayer::recordingFinished, &loop, &QEventLoop::quit);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the handler gone, the end of the branch is noticed only through this polling every 10
    // ms, so the timer has to run before the recording is told to stop.
    connect(&drain, &QTimer::timeout, this, &CameraPreviewPlayer::drainBus);
    drain.start();
    // A recording that is already closing is not stopped a second time, only waited for.
    if (!ctx.recordingStopping.load())
        m_recording->stop(QStringLiteral("pipeline_stop"));
    // The recording may have ended inside stop(). A quit() sent before exec() has no effect, so
    // entering the loop then would wait for the whole deadline.
    if (busy()) {
        deadline.start(m_recording->timings().stopWaitMs);
        // Clicks and key presses are held back, but timers and posted calls still run, so other
        // code of this thread can be entered while stop() waits here.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    drain.stop();
    // Still busy means that the deadline ended the loop, not recordingFinished; the recording is
    // then given up so that the pipeline can go.
    if (busy())
        m_recording->abandonForPipelineStop(tr("파이프라인 종료 중 녹화 저장 미완료"));
}

void CameraPreviewPlayer::endTimers()
{
    // This timer is kept for the next start, while the two below are deleted.
    if (m_playWaitTimer)
        m_playWaitTimer->stop();
    if (m_connectTimeoutTimer) {
        m_connectTimeoutTimer->stop();
        // deleteLater() stays valid even when the stop was set off from within this timer's own
        // signal.
        m_connectTimeoutTimer->deleteLater();
        m_connectTimeoutTimer = nullptr;
    }
    // The summary is logged only for an RTSP source that has shown at least one frame.
    if (m_ctx->sourceKind.load() == PreviewSourceKind::Rtsp && m_ctx->firstFrameSeen.load())
        m_rtsp->log(QStringLiteral("pipeline-stop"), *m_ctx, m_cameraId);
    if (m_statsTimer) {
        m_statsTimer->stop();
        m_statsTimer->deleteLater();
        m_statsTimer = nullptr;
    }
}

void CameraPreviewPlayer::releasePipeline(bool wasPlayPending)
{
    if (!m_preview->pipeline)
        return;
    // Moving the reference out leaves the member empty, so a second stop() finds no pipeline and
    // returns early.
    GstObjectRef<GstElement> pipeline = std::move(m_preview->pipeline);
    // While a PLAYING worker runs, it holds its own reference and takes the
    // stale pipeline to NULL itself: the player's reference simply goes.
    if (wasPlayPending)
        return;
    const QString cameraId = m_cameraId;
    const int nullWaitMs = kNullWaitMs;
    // Going to NULL can block on a stuck source, so it is done on the pool. The lambda owns the
    // reference and copies the rest, and so does not depend on the player still existing.
    QThreadPool::globalInstance()->start([pipeline = std::move(pipeline), cameraId, nullWaitMs]() mutable {
        setPipelineToNull(std::move(pipeline), cameraId, nullWaitMs);
    });
}

} // namespace mavo::video
