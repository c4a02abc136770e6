/*
 * Runs one recording at a time as a branch on the preview's tee, from the checks before it starts
 * to the published file. start builds and links the branch; stop sends EOS down it, and the EOS at
 * the file sink, a timeout or a branch error leads to beginBranchClose, whose worker takes the
 * elements to NULL. finalize then tears the branch down and publishes, keeps or discards the
 * staging file. Slow work runs on pool workers that post back to the player's thread, where the
 * session number tells a late result from a current one. m_closeFailed, m_eosProcessed and
 * m_branchClosed together decide whether a close was clean.
 */
#include "PreviewRecording.h"

#include "FragmentedMp4.h"
#include "H264Encoder.h"
#include "PipelineElementChoice.h"
#include "PlatformName.h"
#include "PreviewPipeline.h"
#include "RecordingDiskRules.h"
#include "RecordingFilePublish.h"
#include "RecordingMetadata.h"
#include "RecordingOutputProfiles.h"
#include "RecordingStagingClaims.h"
#include "RtspPreviewStats.h"

#include "FlagText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace mavo::video {

using mavo::base::boolText;

namespace {

// A staging file that the muxer did not finalise is still fragmented: its
// header is brought up to its playable length before it is published; one
// cut before the muxer wrote any header gets one for the recording's rate.
bool completeStagingFile(const QString& cameraId, const QString& staging, int frameRate)
{
    QString error;
    if (completeFragmentedMp4(staging, &error, frameRate))
        return true;
    qWarning().noquote() << QStringLiteral("recording finalize header-completion failed camera=%1 staging=%2 error=%3")
                                .arg(cameraId, staging, error);
    return false;
}

// Takes the elements to NULL, last first, on a pool worker; the reference
// taken for the worker goes only once its element reached NULL.
void setElementsToNull(ElementRefs elements, const QString& cameraId, quint64 session)
{
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        // Moving the reference into the loop's own variable releases it at the end of this round,
        // after the state change has returned, while the remaining elements stay referenced.
        const GstObjectRef<GstElement> ref = std::move(*it);
        GstElement* const e = ref.get();
        const QString elementName = [e] {
            g_autofree gchar* name = gst_element_get_name(e);
            return QString::fromUtf8(name ? name : "unknown");
        }();
        qInfo().noquote() << QStringLiteral("recording-element-state-null-begin camera=%1 session=%2 element=%3 thread=worker")
                                 .arg(cameraId, QString::number(session), elementName);
        QElapsedTimer stopwatch;
        stopwatch.start();
        // This can block until the element's streaming threads let go, for instance a sink waiting
        // on a slow disk, which is why it runs on a worker and is timed in the log.
        gst_element_set_state(e, GST_STATE_NULL);
        qInfo().noquote() << QStringLiteral("recording-element-state-null-end camera=%1 session=%2 element=%3 "
                                            "elapsedMs=%4 thread=worker")
                                 .arg(cameraId, QString::number(session), elementName,
                                      QString::number(stopwatch.elapsed()));
    }
}

} // namespace

PreviewRecording::PreviewRecording(CameraPreviewPlayer& player, const PreviewPlayerContextPtr& ctx,
                                   PreviewPipeline& preview, RtspPreviewStats& rtsp, QString& lastError)
    : m_player(player), m_ctx(ctx), m_preview(preview), m_rtsp(rtsp), m_lastError(lastError),
      m_branch(ctx, preview, lastError)
{
}

// True while something of the last recording is still unsettled: a stop, a branch on its way to
// NULL, a file being published or elements that were given up on. A running recording that nobody
// has stopped is not busy in this sense.
bool PreviewRecording::isBusy() const
{
    return m_ctx->recordingStopping.load() || m_branchClosing || m_asyncNullPending || m_publishPending
        || m_branch.abandonedCount() > 0;
}

// Takes the pointer by reference and nulls it, so ending a timer twice does no harm. The deletion
// is deferred because this is also called from the timer's own timeout, as pollBranchClose does,
// where deleting the sender at once would pull it away under its signal.
void PreviewRecording::endTimer(QTimer*& timer)
{
    if (!timer)
        return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}

QTimer* PreviewRecording::makeTimeLimit()
{
    auto* timer = new QTimer(&m_player);
    timer->setSingleShot(true);
    // Each limit is time the encoder, muxer or sink may use up; a coarse
    // timer may fire up to 5 % early and cut it short.
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

QTimer* PreviewRecording::makePollTimer()
{
    // Repeats until endTimer, and keeps Qt's default coarse type, since a poll that comes a little
    // early or late just looks again.
    return new QTimer(&m_player);
}

void PreviewRecording::disarmReadiness()
{
    endTimer(m_readinessTimer);
    // With session 0 stored, a readiness timeout that still arrives matches no recording and
    // returns.
    m_ctx->branch.readinessSession.store(0);
    m_ctx->branch.readinessSignalled.store(false);
}

// The common way out of a start that failed after beginSession. finalize runs without notify, so
// the staging file is discarded and, as recordingActive was not set yet, neither recordingChanged
// nor recordingFinished is sent. The caller learns of the failure from the false result, the last
// error and the status.
bool PreviewRecording::failStart(const QString& logLine, bool critical)
{
    if (critical)
        qCritical().noquote() << logLine;
    else
        qWarning().noquote() << logLine;
    // Kept across finalize because the branch was given the same error string and its teardown may
    // write to it.
    const QString error = m_lastError;
    finalize(QStringLiteral("start_failed"), error, false);
    m_lastError = error;
    setStatus(QStringLiteral("error"));
    return false;
}

// Checks everything that can refuse a start before beginSession touches any state, so a refusal
// leaves the plan, the session number and the files as they were. The reason goes into
// m_lastError.
bool PreviewRecording::acceptStart()
{
    PreviewPlayerContext& ctx = *m_ctx;
    const QString& cameraId = ctx.cameraId;
    if (!m_preview.pipeline || !m_preview.tee) {
        m_lastError = CameraPreviewPlayer::tr("미리보기가 실행 중이 아닙니다");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=preview-not-running").arg(cameraId);
        return false;
    }
    if (ctx.recordingActive.load()) {
        m_lastError = CameraPreviewPlayer::tr("이미 녹화 중입니다");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=already-recording").arg(cameraId);
        return false;
    }
    if (ctx.sourceKind.load() == PreviewSourceKind::None) {
        m_lastError = CameraPreviewPlayer::tr("알 수 없는 소스 유형");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=unknown-source").arg(cameraId);
        return false;
    }
    const QStringList missing = missingRecordingElements();
    if (!missing.isEmpty()) {
        m_lastError = CameraPreviewPlayer::tr("녹화 구성요소 누락: %1").arg(missing.join(QStringLiteral(", ")));
        qCritical().noquote() << QStringLiteral("recording preflight failed camera=%1 missing=%2")
                                     .arg(cameraId, missing.join(QLatin1Char(',')));
        return false;
    }
    // Comes before the check below so that abandonedCount is read after the sweep: elements that
    // were given up on but have since finished need not hold back this start.
    m_branch.sweep();
    if (ctx.recordingStopping.load() || m_branchClosing || m_asyncNullPending || m_publishPending
        || m_branch.abandonedCount() > 0) {
        m_lastError = CameraPreviewPlayer::tr("이전 녹화 종료가 아직 진행 중입니다");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=prior-close-pending stopping=%2 "
                                               "branchClosing=%3 asyncNull=%4 abandoned=%5")
                                    .arg(cameraId, boolText(ctx.recordingStopping.load()),
                                         QString::number(m_branchClosing ? 1 : 0), boolText(m_asyncNullPending),
                                         QString::number(m_branch.abandonedCount()));
        return false;
    }
    return true;
}

// Resets what the last recording left and opens a new session. It must run before the branch is
// built, because the build reads the plan that is filled here.
quint64 PreviewRecording::beginSession(const QString& filePath, const QString& outputProfileId,
                                       const QString& qualityPreset)
{
    PreviewPlayerContext& ctx = *m_ctx;
    ctx.flow.droppedRecordingFrames.store(0);
    ctx.recordingBranchFailed.store(false);
    ctx.recordingStopping.store(false);
    ctx.branchEosSent.store(false);
    m_branch.removeProbes();
    endTimer(m_starveTimer);
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    // report raises the number as well, so from 0 the first recording runs as session 1, its end
    // moves the counter to 2 and the next one runs as 3. A timer or posted call that still carries
    // 1 then fails the comparison.
    const quint64 session = ++ctx.recordingSession;
    // The close flags below belong to this session; the handlers compare against it before they
    // set one.
    m_closeSession = session;
    m_eosProcessed = m_branchClosed = m_closeFailed = false;
    m_branchClosing = false;
    m_requestedStopReason.clear();
    m_lastStopReason.clear();
    m_plan.begin(filePath, outputProfileId, qualityPreset, m_preview.sourceWidth(), m_preview.sourceHeight(),
                 m_preview.sourceFps());
    // The recovery of an earlier run's files leaves this one alone.
    claimStagingFile(m_plan.stagingFilePath);
    ctx.streamCopy.store(false);

    // The muxer's file comes later, so the folder has to be there first. A leftover file of the
    // same staging name is removed so that its frames are not taken for this recording's.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QFile::remove(m_plan.stagingFilePath);
    return session;
}

// Chooses between re-encoding and stream copy and fills the plan's encoder list to match. When it
// has already gone through failStart it sets *rejected, so that start returns without failing the
// same recording a second time; a plain false means the branch could not be built and start still
// has to clean up.
bool PreviewRecording::buildForSource(bool wired, bool* rejected)
{
    const QString& cameraId = m_ctx->cameraId;
    const QStringList available = availablePreferredH264Encoders();
    if (wired) {
        m_plan.plannedEncoderCandidates = available;
        m_plan.plannedEncoder = available.value(0);
        m_plan.fillPlannedEncoderSettings();
        if (available.isEmpty()) {
            m_lastError = CameraPreviewPlayer::tr("사용 가능한 H.264 인코더가 없습니다");
            *rejected = true;
            return failStart(QStringLiteral("recording start rejected camera=%1 reason=no-h264-encoder tried=%2")
                                 .arg(cameraId, preferredH264EncoderCandidates().join(QLatin1Char(','))),
                             true);
        }
        // The first encoder is used now and the rest wait for a fallback: with A, B and C
        // available, A is built and B and C are the candidates.
        m_plan.fallbackCandidates = available.mid(1);
        return m_branch.buildReencode(m_plan.stagingFilePath, available.first(), true, m_plan);
    }
    // At this point the source is not wired, so the first argument is true and the output profile
    // decides.
    if (recordingStreamCopies(!wired, m_plan.outputProfile)) {
        m_plan.plannedEncoder = QStringLiteral("stream-copy");
        const bool built = m_branch.buildStreamCopy(m_plan.stagingFilePath, m_plan);
        // A stream copy can fall back to re-encoding when there are decoded frames to take, which
        // need the raw tee, and an encoder. As the copy itself uses none of the encoders, the
        // whole list stays available as candidates.
        if (built && m_preview.rawTee && !available.isEmpty()) {
            m_plan.plannedEncoderCandidates = QStringList{QStringLiteral("stream-copy")} + available;
            m_plan.fillPlannedEncoderSettings();
            m_plan.fallbackCandidates = available;
        }
        return built;
    }
    // Re-encoding a wireless source takes decoded frames from the raw tee, so it needs that tee as
    // well as an encoder. The log names the preferred candidates when none was available, to show
    // what was tried.
    if (!m_preview.rawTee || available.isEmpty()) {
        m_lastError = CameraPreviewPlayer::tr("무선 재인코딩에 필요한 raw tee/인코더가 없습니다");
        *rejected = true;
        return failStart(
            QStringLiteral("recording start rejected camera=%1 reason=no-reencode-codec rawTee=%2 encoders=%3")
                .arg(cameraId, m_preview.rawTee ? QStringLiteral("ok") : QStringLiteral("missing"),
                     (available.isEmpty() ? preferredH264EncoderCandidates() : available).join(QLatin1Char(','))),
            true);
    }
    m_plan.plannedEncoderCandidates = available;
    m_plan.plannedEncoder = available.first();
    m_plan.fillPlannedEncoderSettings();
    m_plan.fallbackCandidates = available.mid(1);
    return m_branch.buildReencode(m_plan.stagingFilePath, available.first(), false, m_plan);
}

// The order matters: accept, open the session, build, choose the tee, link, and then mark the
// recording active and arm its watchdogs. A failure before the mark goes through failStart and
// stays silent towards recordingChanged.
bool PreviewRecording::start(const QString& filePath, const QString& outputProfileId, const QString& qualityPreset)
{
    if (!acceptStart())
        return false;
    PreviewPlayerContext& ctx = *m_ctx;
    const QString& cameraId = ctx.cameraId;
    const quint64 session = beginSession(filePath, outputProfileId, qualityPreset);
    const bool wired = ctx.sourceKind.load() == PreviewSourceKind::Usb;
    bool rejected = false;
    const bool built = buildForSource(wired, &rejected);
    if (rejected)
        return false;
    if (!built) {
        return failStart(QStringLiteral("recording start rejected camera=%1 reason=branch-build-failed error=%2")
                             .arg(cameraId, m_lastError),
                         false);
    }
    // A wired re-encode and a stream copy both hang on the main tee; a wireless re-encode takes
    // the raw tee, where the decoded frames are.
    m_branch.setTee((wired || m_plan.streamCopy) ? m_preview.tee : m_preview.rawTee);
    if (!m_branch.tee()) {
        m_lastError = CameraPreviewPlayer::tr("녹화 소스 tee를 선택할 수 없습니다");
        return failStart(QStringLiteral("recording start rejected camera=%1 reason=recording-tee-missing streamCopy=%2")
                             .arg(cameraId, boolText(m_plan.streamCopy)),
                         false);
    }
    if (!m_branch.linkToTee(m_plan)) {
        return failStart(QStringLiteral("recording start rejected camera=%1 reason=tee-link-failed error=%2")
                             .arg(cameraId, m_lastError),
                         false);
    }
    ctx.recordingActive.store(true);
    // Taken from the branch now, because the verdict has to outlive the branch: the publishing
    // worker asks it for a sync failure after the teardown.
    m_stagingSync = m_branch.stagingSyncVerdict();
    qInfo().noquote() << QStringLiteral("recording start camera=%1 session=%2 encoder=%3 staging=%4")
                             .arg(cameraId, QString::number(session), m_plan.encoderName, m_plan.stagingFilePath);
    armStarveWatchdog(session);
    armReadiness(session);
    startDiskMonitor();
    Q_EMIT m_player.recordingChanged(cameraId, true);
    return true;
}

void PreviewRecording::armStarveWatchdog(quint64 session)
{
    endTimer(m_starveTimer);
    // A stream copy has no encoder that could starve, and session 0 stands for no recording.
    if (m_plan.streamCopy || session == 0)
        return;
    m_starveTimer = makeTimeLimit();
    // The session is captured by value, so a timeout that belongs to an earlier recording is
    // recognised. The player as context object ties the connection to its thread and lifetime.
    QObject::connect(m_starveTimer, &QTimer::timeout, &m_player, [this, session]() { onEncoderStarveWatchdog(session); });
    m_starveTimer->start(m_timings.starveMs);
}

// Sets the status to starting and limits how long the first buffer may take to reach the muxer.
// Used for a first start and again after an encoder fallback, which gets the full time anew.
void PreviewRecording::armReadiness(quint64 session)
{
    endTimer(m_readinessTimer);
    m_ctx->branch.readinessSession.store(session);
    m_ctx->branch.readinessSignalled.store(false);
    setStatus(QStringLiteral("starting"));
    m_readinessTimer = makeTimeLimit();
    QObject::connect(m_readinessTimer, &QTimer::timeout, &m_player, [this, session]() { onReadinessTimeout(session); });
    m_readinessTimer->start(m_timings.readinessMs);
}

void PreviewRecording::startDiskMonitor()
{
    endTimer(m_diskMonitorTimer);
    m_diskMonitorTimer = makePollTimer();
    QObject::connect(m_diskMonitorTimer, &QTimer::timeout, &m_player, [this]() { checkDiskSpace(); });
    m_diskMonitorTimer->start(m_timings.diskCheckMs);
    // A simulated shortage is checked at once, without waiting for the first period of the timer.
    if (recordingDiskLowSimulated()) {
        if (recordingDiskLowFailForced())
            qWarning().noquote() << QStringLiteral("recording disk-full fail forced env=MAVO_RECORDING_DISK_LOW=fail");
        else
            qWarning().noquote() << QStringLiteral("recording disk-low forced env=MAVO_RECORDING_DISK_LOW");
        checkDiskSpace();
    }
}

void PreviewRecording::setStatus(const QString& status)
{
    // A repeated status sends no second signal, so callers may set it freely.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT m_player.recordingStatusChanged(m_ctx->cameraId, status);
}

// Stop, close and finalize.

void PreviewRecording::emitBusyState()
{
    // Sends the value isBusy computes now, so call it after the flags have changed.
    Q_EMIT m_player.recordingBusyChanged(m_ctx->cameraId, isBusy());
}

// Asks for an orderly end. The first request wins: while a stop is under way another one returns,
// and its reason is not taken. The normal path sends EOS into the branch and leaves the rest to
// onFileSinkEos, with onEosWaitTimeout as the limit.
void PreviewRecording::stop(const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (!ctx.recordingActive.load() || ctx.recordingStopping.load())
        return;
    // Cleared before cutOffWithEos, so that an EOS noted earlier is not taken for the one of this
    // stop.
    ctx.branchEosSent.store(false);
    markStopRequested(reason);
    if (m_branch.hasQueue() && m_preview.pipeline) {
        m_branch.cutOffWithEos();
        endTimer(m_eosWaitTimer);
        const quint64 session = ctx.recordingSession.load();
        m_eosWaitTimer = makeTimeLimit();
        QObject::connect(m_eosWaitTimer, &QTimer::timeout, &m_player,
                         [this, session, reason]() { onEosWaitTimeout(session, reason); });
        // A preview that already failed gets only a short wait for the branch.
        const bool previewFailed = reason == QLatin1String("pipeline_error");
        m_eosWaitTimer->start(previewFailed ? m_timings.errorEosWaitMs : m_timings.eosWaitMs);
        return;
    }
    // Without a branch or a pipeline there is nothing to send EOS through and no EOS to wait for,
    // so the recording ends directly with an error text.
    finalize(reason, CameraPreviewPlayer::tr("녹화 브랜치 없음"), true);
}

// The part of a stop that does not touch the branch. onFileSinkEos uses it too when the source
// ended by itself, as there the EOS has already gone through and must not be sent again.
void PreviewRecording::markStopRequested(const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    const QString& cameraId = ctx.cameraId;
    disarmReadiness();
    endTimer(m_diskMonitorTimer);
    // Set before the signals go out, so that a handler that calls stop again returns at its first
    // check.
    ctx.recordingStopping.store(true);
    Q_EMIT m_player.recordingBusyChanged(cameraId, true);
    m_requestedStopReason = reason;
    Q_EMIT m_player.recordingStopRequested(cameraId, reason);
    qInfo().noquote() << QStringLiteral("recording stop-request camera=%1 session=%2 reason=%3")
                             .arg(cameraId, QString::number(ctx.recordingSession.load()), reason);
    logDropStats(QStringLiteral("stop-request"));
    endTimer(m_starveTimer);
    if (!m_plan.streamCopy) {
        qInfo().noquote() << QStringLiteral("recording convert-out buffers=%1 camera=%2 session=%3")
                                 .arg(QString::number(ctx.flow.convertOutBuffers.load()), cameraId,
                                      QString::number(ctx.recordingSession.load()));
        logEncoderBuffers(QStringLiteral("stop-request"));
        logMuxFlow(QStringLiteral("stop-request"));
    }
}

// Marks the close as failed if the flags still belong to the current session. A failed close is
// later published as a salvage and reported as not ok, except for a full disk.
void PreviewRecording::markCloseFailedForCurrentSession()
{
    const quint64 session = m_ctx->recordingSession.load();
    if (session != 0 && session == m_closeSession && !m_closeFailed)
        m_closeFailed = true;
}

// True while a recording with this number is running or stopping and its file has not gone to the
// publishing worker. The publish test is needed because publishFile keeps recordingStopping set:
// without it, a late close step would take the recording for one that is still open.
bool PreviewRecording::sessionOpen(quint64 session) const
{
    return session != 0 && session == m_ctx->recordingSession.load() && !m_publishPending
        && (m_ctx->recordingActive.load() || m_ctx->recordingStopping.load());
}

void PreviewRecording::onEosWaitTimeout(quint64 session, const QString& reason)
{
    if (m_ctx->recordingSession.load() != session
        || !(m_ctx->recordingActive.load() || m_ctx->recordingStopping.load()))
        return;
    // The EOS did not reach the file in time, so the file may lack its end. With the flag set, an
    // EOS that arrives after this is ignored by onFileSinkEos and does not turn the close into a
    // clean one.
    if (session == m_closeSession && !m_closeFailed)
        m_closeFailed = true;
    beginBranchClose(session, reason);
}

// Takes the branch off the tee and sends its elements to NULL on a worker. It can be reached from
// the sink's EOS, the EOS timeout and a branch error; m_branchClosing lets the first of them
// through and turns the others away.
void PreviewRecording::beginBranchClose(quint64 session, const QString& reason)
{
    if (!sessionOpen(session) || m_branchClosing)
        return;
    const QString cameraId = m_ctx->cameraId;
    m_branchClosing = true;
    qInfo().noquote() << QStringLiteral("recording branch-close camera=%1 session=%2 reason=%3")
                             .arg(cameraId, QString::number(session), reason);
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    // Comes before the change to NULL: a tee still linked to elements that are shutting down would
    // get a flow error back, which could stop the preview.
    releaseTeePad();
    qInfo().noquote() << QStringLiteral("recording-branch-close-unlink camera=%1 session=%2 elements=%3")
                             .arg(cameraId, QString::number(session), QString::number(m_branch.elementCount()));
    // The worker gets references of its own, so the elements stay alive for it even if this object
    // gives them up on a timeout in the meantime.
    ElementRefs elements = m_branch.referencedElements();
    // Tells finalize and the teardown that a worker may still be busy with the elements. It is
    // cleared when the worker reports back or when the poll finds them at NULL.
    m_asyncNullPending = true;
    m_closeStopwatch.start();
    m_closePollTimer = makePollTimer();
    m_closePollTimer->setInterval(10);
    // Two ways lead to the end of the close: this poll, which also enforces the time limit, and
    // the worker's message. Whichever comes first concludes it, and the other finds the session no
    // longer open.
    QObject::connect(m_closePollTimer, &QTimer::timeout, &m_player,
                     [this, session, reason]() { pollBranchClose(session, reason); });
    m_closePollTimer->start();

    PreviewPlayerContextPtr context = m_ctx;
    QThreadPool::globalInstance()->start([context, session, reason, cameraId, elements = std::move(elements)]() mutable {
        setElementsToNull(std::move(elements), cameraId, session);
        context->postToRecording(
            [session, reason](PreviewRecording& recording) { recording.onBranchCloseFinished(session, reason); });
    });
    // A first look right away, as the elements may be at NULL already.
    pollBranchClose(session, reason);
}

// Decides between a clean and a failed end. Clean needs the EOS to have reached the file sink and
// the elements to have reached NULL with no failure noted on the way; a branch that got to NULL
// without its EOS gets the failure text.
void PreviewRecording::concludeBranchClose(quint64 session, const QString& reason)
{
    if (session == m_closeSession) {
        if (!m_closeFailed)
            m_branchClosed = true;
    }
    if (!m_closeFailed && m_eosProcessed && m_branchClosed)
        closeOpenRecordingNow(reason, QString());
    else
        closeOpenRecordingNow(reason, CameraPreviewPlayer::tr("녹화 종료 확인 실패"));
}

// The worker's message that the elements are at NULL. If the recording is still open, this
// concludes the close. If it has ended, by the poll or by the time limit, what is left is to sweep
// the abandoned elements and to finish a close that was put off until now.
void PreviewRecording::onBranchCloseFinished(quint64 session, const QString& reason)
{
    m_asyncNullPending = false;
    if (!sessionOpen(session)) {
        m_branch.sweep();
        concludeLateClose();
    } else {
        endTimer(m_closePollTimer);
        concludeBranchClose(session, reason);
    }
    emitBusyState();
}

void PreviewRecording::pollBranchClose(quint64 session, const QString& reason)
{
    if (!sessionOpen(session)) {
        endTimer(m_closePollTimer);
        return;
    }
    if (!m_branch.elementsAtNull()) {
        // Still within the limit: the timer stays on and looks again in 10 ms.
        if (m_closeStopwatch.elapsed() < m_timings.closeLimitMs)
            return;
        qWarning().noquote() << QStringLiteral("recording branch-close timeout camera=%1 session=%2 asyncPending=%3")
                                    .arg(m_ctx->cameraId, QString::number(session), boolText(m_asyncNullPending));
        endTimer(m_closePollTimer);
        // Over the limit. The recording ends as failed while m_asyncNullPending is still set, so
        // finalize puts off the file work until the worker reports back.
        if (session == m_closeSession && !m_closeFailed)
            m_closeFailed = true;
        closeOpenRecordingNow(reason, CameraPreviewPlayer::tr("녹화 파일 닫기 시간 초과"));
        return;
    }
    endTimer(m_closePollTimer);
    // Cleared although the worker's message may still be queued: with the elements at NULL nothing
    // writes the file, and finalize can go on to publishing instead of deferring.
    m_asyncNullPending = false;
    concludeBranchClose(session, reason);
}

void PreviewRecording::releaseTeePad()
{
    // The probes come off while their pads are still there, and the starve timer ends because the
    // counts it judges no longer grow.
    m_branch.removeProbes();
    endTimer(m_starveTimer);
    m_branch.releaseTeePad();
}

void PreviewRecording::closeOpenRecordingNow(const QString& reason, const QString& message)
{
    // Keeps a close step that comes late from ending a recording that has already ended.
    if (!m_ctx->recordingActive.load() && !m_ctx->recordingStopping.load())
        return;
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    finalize(reason, message, true);
}

// For a preview that is being stopped under a running recording. There is no wait for EOS, so the
// close is marked as failed first; publish then salvages the frames the staging file holds.
// Without a recording under way it changes nothing.
void PreviewRecording::abandonForPipelineStop(const QString& message)
{
    markCloseFailedForCurrentSession();
    closeOpenRecordingNow(QStringLiteral("pipeline_stop"), message);
}

void PreviewRecording::clearIdle()
{
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    // An empty reason and no notify: leftovers of a recording are cleared without a report, and a
    // staging file that the plan still names is discarded. With nothing left over, finalize
    // returns at once.
    finalize(QString(), QString(), false);
}

// The one end of every recording.

void PreviewRecording::teardownBranch(const QString& reason)
{
    if (m_asyncNullPending) {
        qWarning().noquote() << QStringLiteral("recording-teardown-skip-sync-null camera=%1 reason=%2 elements=%3")
                                    .arg(m_ctx->cameraId, reason, QString::number(m_branch.elementCount()));
    }
    // Passes on whether the worker still has the elements in hand. A state change takes the
    // element's state lock, so setting them to NULL from here as well would wait for the worker
    // and freeze the player's thread.
    m_branch.teardown(m_asyncNullPending);
}

// Stops the timers, takes the branch down and then deals with the file, in that order, so that
// nothing of the branch writes to the file while it is judged. With notify the file may be
// published and the end is reported; without it the staging file is discarded.
void PreviewRecording::finalize(const QString& reason, const QString& message, bool notify)
{
    PreviewPlayerContext& ctx = *m_ctx;
    // A recording whose file is being published has ended once already.
    if (m_publishPending)
        return;
    // Nothing runs, no elements are left and no file is planned: a second call, or one without a
    // recording, ends here and sends no signals.
    if (!ctx.recordingActive.load() && !ctx.recordingStopping.load() && m_branch.elementCount() == 0
        && m_plan.filePath.isEmpty() && m_plan.stagingFilePath.isEmpty())
        return;
    m_lastStopReason = reason;
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    disarmReadiness();
    endTimer(m_diskMonitorTimer);
    releaseTeePad();
    teardownBranch(reason);
    ctx.branchEosSent.store(false);
    m_branchClosing = false;

    const QString staging = m_plan.stagingFilePath;
    if (notify && m_asyncNullPending && !staging.isEmpty()) {
        // The abandoned elements' change to NULL waits for a muxer still
        // writing: the file is inspected, completed and published only once
        // nothing writes it any more. Should they never get there, the
        // staging file stays for the next start's recovery.
        qWarning().noquote() << QStringLiteral("recording finalize deferred-until-null camera=%1 staging=%2")
                                    .arg(ctx.cameraId, staging);
        // Holds what the file work needs later, as report clears the plan's paths. The claim on
        // the staging file is not released here; endLateClose does that once the file is settled.
        m_lateClose = LateClose{reason, message, m_plan.filePath, staging, std::exchange(m_stagingSync, {})};
        // Announces that the recording is off, but neither a result nor a final status, as those
        // are not known yet. Both follow from endLateClose.
        report(notify, Outcome{}, false);
        m_plan.fallbackCandidates.clear();
        m_requestedStopReason.clear();
        emitBusyState();
        return;
    }
    conclude(reason, message, notify, Then::Report);
}

// The last step of an end that was not put off. The staging path comes in as a copy because report
// clears the plan's own, and the claim goes after the file has been settled.
void PreviewRecording::endFinalize(const QString& staging, bool notify, const Outcome& outcome)
{
    report(notify, outcome, true);
    releaseStagingFile(staging);
    m_plan.fallbackCandidates.clear();
    m_requestedStopReason.clear();
    emitBusyState();
}

// Takes up a close that finalize deferred, now that the elements are at NULL. Without one it
// returns. The exchange empties the record first, so the same close cannot be concluded twice.
void PreviewRecording::concludeLateClose()
{
    if (m_lateClose.staging.isEmpty())
        return;
    const LateClose late = std::exchange(m_lateClose, LateClose{});
    // conclude, publish and the log read the paths from the plan, which report has emptied, so
    // they are put back for the time of this conclusion and cleared again in endLateClose.
    m_plan.filePath = late.filePath;
    m_plan.stagingFilePath = late.staging;
    m_stagingSync = late.sync;
    conclude(late.reason, late.message, true, Then::Announce);
}

// The counterpart of endFinalize for a deferred close. recordingChanged went out when the
// recording was given up, so what remains is the status, the result and the release of the paths
// and the claim.
void PreviewRecording::endLateClose(const Outcome& outcome)
{
    const QString staging = m_plan.stagingFilePath;
    setStatus(outcome.ok ? QStringLiteral("idle") : QStringLiteral("error"));
    announce(outcome);
    m_plan.filePath.clear();
    m_plan.stagingFilePath.clear();
    releaseStagingFile(staging);
    emitBusyState();
}

// Judges the staging file and sends it on. then says how the end is told: Report for a recording
// that ends now, Announce for one whose end was reported earlier.
void PreviewRecording::conclude(const QString& reason, const QString& message, bool notify, Then then)
{
    const PreviewPlayerContext& ctx = *m_ctx;
    const QString staging = m_plan.stagingFilePath;
    const qint64 stagingBytes = staging.isEmpty() ? 0 : QFileInfo(staging).size();
    const bool hasContent = recordingFileUsable(staging);
    // Tells a file that holds little more than headers from an empty or absent one: 1500 bytes are
    // logged here, 0 bytes are not. The decision itself rests on recordingFileUsable.
    if (!hasContent && stagingBytes >= 1 && stagingBytes <= 2047) {
        qWarning().noquote() << QStringLiteral("recording finalize rejected camera=%1 reason=headers-only stagingBytes=%2 "
                                               "minBytes=2048 staging=%3")
                                    .arg(ctx.cameraId, QString::number(stagingBytes), staging);
    }
    if (notify)
        publish(reason, message, hasContent, then);
    else
        endConclusion(reason, Outcome{m_plan.filePath, message}, notify, then);
}

// Settles the staging file. A published one has been moved away, a kept one becomes the output
// that is reported, and one that is neither is deleted. All outcomes pass through here, whether a
// publish was tried or not.
void PreviewRecording::endConclusion(const QString& reason, Outcome outcome, bool notify, Then then)
{
    const QString staging = m_plan.stagingFilePath;
    if (!outcome.published && !outcome.keepStaging)
        discardStaging(staging);
    if (outcome.keepStaging)
        outcome.output = staging;
    // A published file got its document before it was moved into place; a
    // recording that leaves no file gets none, as no document names a file
    // that was never made.
    if (notify && outcome.keepStaging && !outcome.output.isEmpty())
        writeKeptStagingMetadata(reason, outcome);
    // The verdict belongs to the file just settled and must not be applied to the next one.
    m_stagingSync = StagingFileSync::Verdict();
    if (then == Then::Announce)
        endLateClose(outcome);
    else
        endFinalize(staging, notify, outcome);
}

// Decides whether the file goes to the worker. A clean close with content is published as it is;
// an unclean one is salvaged if the file holds a frame; the rest ends here as a failure and the
// staging file is discarded. The forced disk failure skips publishing in both cases.
void PreviewRecording::publish(const QString& reason, const QString& message, bool hasContent, Then then)
{
    const QString& cameraId = m_ctx->cameraId;
    const QString staging = m_plan.stagingFilePath;
    Outcome outcome{m_plan.filePath, message};
    QString& text = outcome.text;
    const bool closedCleanly = !m_closeFailed && m_eosProcessed && m_branchClosed;
    const bool diskFull = reason == QLatin1String("disk_full");
    // Whatever stopped the close (a slow disk, a branch element's error, a
    // full disk), the muxer may not have finalised the file; what it wrote
    // up to its last fragment still plays and is kept.
    const bool salvageUnclosed = !closedCleanly && hasContent && !(diskFull && recordingDiskLowFailForced())
        && inspectMp4File(staging).frames > 0;
    if (!closedCleanly) {
        // For a full disk the text is a fixed token instead of a sentence. Otherwise a message
        // that the caller gave is kept and a general one fills in when there is none.
        if (diskFull)
            text = QStringLiteral("disk_full_failed");
        else if (text.isEmpty())
            text = m_closeFailed ? CameraPreviewPlayer::tr("녹화 종료 확인 시간 초과")
                                 : CameraPreviewPlayer::tr("녹화 종료 확인 실패");
        if (salvageUnclosed) {
            publishFile(reason, true, outcome, then);
            return;
        }
    } else if (!hasContent) {
        if (diskFull)
            text = QStringLiteral("disk_full_failed");
        else if (text.isEmpty())
            text = CameraPreviewPlayer::tr("녹화 파일이 비어 있습니다");
    } else if (diskFull && recordingDiskLowFailForced()) {
        text = QStringLiteral("disk_full_failed");
        qWarning().noquote() << QStringLiteral("recording disk-full fail forced skip-publish camera=%1 staging=%2")
                                    .arg(cameraId, staging);
    } else {
        publishFile(reason, false, outcome, then);
        return;
    }
    // Logged before endConclusion, while the plan still holds the staging path.
    logFinalize(outcome, hasContent);
    endConclusion(reason, outcome, true, then);
}

void PreviewRecording::logFinalize(const Outcome& outcome, bool hasContent)
{
    const QString& cameraId = m_ctx->cameraId;
    qInfo().noquote() << QStringLiteral("recording finalize camera=%1 session=%2 eosProcessed=%3 branchClosed=%4 "
                                        "hasContent=%5 published=%6 ok=%7 staging=%8 output=%9")
                             .arg(cameraId, QString::number(m_closeSession), QString::number(m_eosProcessed ? 1 : 0),
                                  QString::number(m_branchClosed ? 1 : 0), QString::number(hasContent ? 1 : 0),
                                  QString::number(outcome.published ? 1 : 0), QString::number(outcome.ok ? 1 : 0),
                                  m_plan.stagingFilePath, outcome.output);
    logDropStats(QStringLiteral("finalize"));
    if (m_ctx->sourceKind.load() == PreviewSourceKind::Rtsp)
        m_rtsp.log(QStringLiteral("recording-finalize"), *m_ctx, cameraId);
}

void PreviewRecording::publishFile(const QString& reason, bool salvageUnclosed, const Outcome& outcome, Then then)
{
    // The file work (reading, completing, moving and flushing a file that a
    // slow disk may hold up) runs on a pool worker; the recording stays in
    // its stop until the worker's result is back, so that nothing starts
    // over the file meanwhile.
    const QString cameraId = m_ctx->cameraId;
    const QString staging = m_plan.stagingFilePath;
    const bool diskFull = reason == QLatin1String("disk_full");
    m_publishPending = true;
    // What onPublishFinished needs on the player's thread. Whether the file is usable is noted
    // now, because the worker may move it away before the result is back.
    m_pendingPublish = PendingPublish{reason, outcome, salvageUnclosed, staging, then, recordingFileUsable(staging)};
    // A recording that ends now stays in its stop until report clears the flag. A late close has
    // been through report already, so there m_publishPending alone keeps the next start out.
    if (then == Then::Report)
        m_ctx->recordingStopping.store(true);
    // A close that failed stays a failure, told in its own text; the file is
    // there all the same. A full disk's file counts as saved.
    RecordingMetadata metadata = metadataFor(outcome.output, reason, !salvageUnclosed || diskFull);
    // The worker owns copies of what it uses: the plan and the preview may change on the player's
    // thread while it runs, and the context reference keeps the way back open even if the player
    // goes.
    PreviewPlayerContextPtr context = m_ctx;
    const QString finalPath = outcome.output;
    const int frameRate = m_plan.plannedOutputFps;
    QThreadPool::globalInstance()->start([context, cameraId, staging, finalPath, frameRate, salvageUnclosed,
                                          sync = std::exchange(m_stagingSync, {}),
                                          metadata = std::move(metadata)]() mutable {
        PublishResult result;
        // A sync that failed may have lost what it was to bring to storage,
        // and the flush of the published file would not tell.
        result.syncFailure = sync.failure();
        if (!result.syncFailure.isEmpty()) {
            // A failed sync makes the document say not ok, even after a clean close; the file is
            // still published.
            metadata.ok = false;
            metadata.stagingSyncError = result.syncFailure;
        }
        if (salvageUnclosed) {
            // Read before the completion below, so the log shows what the muxer itself left in the
            // file.
            const Mp4FileFacts facts = inspectMp4File(staging);
            qWarning().noquote() << QStringLiteral("recording finalize salvage-unclosed camera=%1 frames=%2 "
                                                   "durationMs=%3 staging=%4")
                                        .arg(cameraId, QString::number(facts.frames),
                                             QString::number(facts.durationMs), staging);
        }
        // A file that cannot be made to play to its end is not published as
        // a recording: it stays for the next start's recovery.
        result.completed = completeStagingFile(cameraId, staging, frameRate);
        // Its document tells the length the file holds, not the time the
        // recording ran: frames before a fallback or after the last whole
        // fragment of a failed close are not in it.
        result.durationMs = inspectMp4File(staging).durationMs;
        metadata.durationMs = result.durationMs;
        if (result.completed) {
            // A cleanly closed, usable recording is never lost: a taken final
            // name moves it to the next free one, and a failed move keeps the
            // staging file where it is.
            const QString target = freeRecordingPathFor(finalPath);
            if (!target.isEmpty() && target != finalPath) {
                qWarning().noquote() << QStringLiteral("recording finalize name-taken camera=%1 output=%2 publishAs=%3")
                                            .arg(cameraId, finalPath, target);
            }
            result.published =
                !target.isEmpty() && publishRecordingWithMetadata(staging, target, metadata, &result.flushed);
            if (result.published)
                result.filePath = target;
        }
        // The file work is finished by now. If the player is gone, nothing is posted and the file
        // stays where the worker left it.
        context->postToRecording([result](PreviewRecording& recording) { recording.onPublishFinished(result); });
    });
    emitBusyState();
}

// Brings the worker's result back and turns it into the outcome that is reported. After a failed
// move the staging file is kept if it is usable, and its path is given out as the output.
void PreviewRecording::onPublishFinished(const PublishResult& result)
{
    if (!m_publishPending)
        return;
    m_publishPending = false;
    // Takes the pending record out before any signal is sent, so that it is empty for a later
    // publish.
    PendingPublish pending = std::exchange(m_pendingPublish, PendingPublish{});
    const QString& cameraId = m_ctx->cameraId;
    const QString& reason = pending.reason;
    Outcome& outcome = pending.outcome;
    QString& text = outcome.text;
    const bool diskFull = reason == QLatin1String("disk_full");
    const bool disconnected = reason == QLatin1String("pipeline_stop") || reason == QLatin1String("pipeline_error");
    const QString failedText = disconnected ? CameraPreviewPlayer::tr("연결 해제 — 녹화 저장 실패")
                                            : CameraPreviewPlayer::tr("녹화 파일 저장 실패");
    outcome.published = result.published;
    outcome.syncFailure = result.syncFailure;
    outcome.durationMs = result.durationMs;
    const bool synced = result.syncFailure.isEmpty();
    if (outcome.published) {
        outcome.output = result.filePath;
        // Ok needs a clean close or a full disk, plus a flushed file and a good sync. A user stop
        // whose EOS timed out gives a published file with ok false, while a disk_full stop with
        // the same unclosed file gives ok true and the text disk_full_salvaged.
        outcome.ok = (!pending.salvageUnclosed || diskFull) && result.flushed && synced;
        if (!result.flushed) {
            // The file stays where it is; that storage took it is not known.
            qWarning().noquote() << QStringLiteral("recording finalize storage-flush-failed camera=%1 output=%2")
                                        .arg(cameraId, outcome.output);
            if (diskFull)
                text = QStringLiteral("disk_full_failed");
            else if (!pending.salvageUnclosed)
                text = failedText;
        } else if (!synced) {
            if (diskFull)
                text = QStringLiteral("disk_full_failed");
            else if (!pending.salvageUnclosed)
                text = CameraPreviewPlayer::tr("녹화 파일 동기화 실패: %1").arg(result.syncFailure);
        } else if (diskFull) {
            // A salvaged file of another stop reason matches none of these branches and keeps the
            // text that publish gave it, which tells how the close failed.
            text = QStringLiteral("disk_full_salvaged");
        } else if (!pending.salvageUnclosed && (text.isEmpty() || reason == QLatin1String("pipeline_error"))) {
            text = disconnected ? CameraPreviewPlayer::tr("연결 해제 — 녹화 종료") : CameraPreviewPlayer::tr("녹화 저장 완료");
        }
    } else {
        // Looked at anew, as the worker may have changed the file or failed halfway. An unusable
        // file is left to endConclusion, which discards it.
        outcome.keepStaging = recordingFileUsable(pending.staging);
        if (diskFull)
            text = QStringLiteral("disk_full_failed");
        else if (text.isEmpty())
            text = failedText;
        if (outcome.keepStaging) {
            qWarning().noquote() << QStringLiteral("recording finalize kept-staging camera=%1 staging=%2")
                                        .arg(cameraId, pending.staging);
        }
    }
    logFinalize(outcome, pending.hasContent);
    endConclusion(reason, outcome, true, pending.then);
}

void PreviewRecording::discardStaging(const QString& staging)
{
    if (staging.isEmpty() || !QFileInfo::exists(staging))
        return;
    // Read before the removal, since the log line needs the size afterwards.
    const qint64 bytes = QFileInfo(staging).size();
    if (QFile::remove(staging))
        qInfo().noquote() << QStringLiteral("recording finalize discarded-staging camera=%1 bytes=%2 path=%3")
                                 .arg(m_ctx->cameraId, QString::number(bytes), staging);
    else
        qWarning().noquote() << QStringLiteral("recording finalize discard-failed camera=%1 bytes=%2 path=%3")
                                    .arg(m_ctx->cameraId, QString::number(bytes), staging);
}

// Switches the recording off and tells it. finished is false for a deferred close, which sends
// recordingChanged but leaves the status and recordingFinished to endLateClose.
void PreviewRecording::report(bool notify, const Outcome& outcome, bool finished)
{
    PreviewPlayerContext& ctx = *m_ctx;
    // The exchange clears the flag and tells in one step whether it was set. With neither flag set
    // and no notify, as after a failed start, the end stays silent.
    const bool wasActive = ctx.recordingActive.exchange(false);
    const bool wasStopping = ctx.recordingStopping.exchange(false);
    m_branchClosing = false;
    // From here on, timers and posted calls that carry the old number are out of date.
    ++ctx.recordingSession;
    if (notify || wasActive || wasStopping) {
        if (finished) {
            if (outcome.ok)
                setStatus(QStringLiteral("idle"));
            else if (!outcome.output.isEmpty() || wasActive || wasStopping)
                setStatus(QStringLiteral("error"));
        }
        Q_EMIT m_player.recordingChanged(ctx.cameraId, false);
        if (finished)
            announce(outcome);
        m_plan.filePath.clear();
        m_plan.stagingFilePath.clear();
    } else {
        m_plan.filePath.clear();
        m_plan.stagingFilePath.clear();
        m_plan.encoderName.clear();
    }
}

void PreviewRecording::announce(const Outcome& outcome)
{
    // Without an output path there is no recording to name, so no result is sent.
    if (outcome.output.isEmpty())
        return;
    Q_EMIT m_player.recordingFinished(m_ctx->cameraId, outcome.output, outcome.ok, outcome.text);
}

RecordingMetadata PreviewRecording::metadataFor(const QString& outputPath, const QString& reason, bool ok) const
{
    const PreviewPlayerContext& ctx = *m_ctx;
    RecordingMetadata m;
    // The plan fills its part first, so that the values set below stand. The duration is not set
    // here: the callers take it from the file after it has been completed.
    m_plan.fillMetadata(m);
    m.cameraId = ctx.cameraId;
    m.cameraType = m_preview.cameraType;
    m.filePath = outputPath;
    m.droppedRecordingFrames = ctx.flow.droppedRecordingFrames.load();
    m.ok = ok;
    m.stopReason = reason;
    m.sourceFormat = m_preview.sourceFormat;
    // Copies just the policy part of the document, through its base class, and leaves the other
    // fields as they are.
    static_cast<PreviewPolicy&>(m) = m_preview.policy;
    // Other sources leave the RTSP part unset, so their documents do not show jitter and stall
    // values that mean nothing for them.
    if (ctx.sourceKind.load() == PreviewSourceKind::Rtsp) {
        RecordingRtspMetadata rtsp;
        rtsp.jitterLatencyMs = m_rtsp.jitterLatencyMs;
        rtsp.dropOnLatency = m_rtsp.dropOnLatency;
        rtsp.jitterProfile = m_rtsp.jitterProfile();
        rtsp.streamWarningCount = ctx.frames.streamWarningCount.load();
        rtsp.previewDecoderName = m_rtsp.decoderName;
        rtsp.stallCount = ctx.frames.stallCount.load();
        rtsp.deliveredFrames = ctx.frames.deliveredFrames.load();
        rtsp.skippedFrames = ctx.frames.skippedFrames.load();
        rtsp.osName = osName();
        m.rtsp = rtsp;
    }
    return m;
}

void PreviewRecording::writeKeptStagingMetadata(const QString& reason, const Outcome& outcome)
{
    // Written for the staging path, which the outcome carries as its output by now, with the
    // length and the sync failure that the worker reported.
    RecordingMetadata metadata = metadataFor(outcome.output, reason, outcome.ok);
    metadata.durationMs = outcome.durationMs;
    metadata.stagingSyncError = outcome.syncFailure;
    // A document that cannot be written is logged by the writer; the
    // recording's outcome stands.
    writeRecordingMetadataFile(metadata);
}

// Watchdogs, disk checks, branch errors and the encoder fallback.

void PreviewRecording::onReady(quint64 session)
{
    // The message was queued by a streaming thread, so the recording it speaks of may have ended
    // or be stopping; then the status must not jump back to recording.
    if (session != m_ctx->recordingSession.load() || !m_ctx->recordingActive.load() || m_ctx->recordingStopping.load())
        return;
    // Stopped but not deleted here; the next disarmReadiness or armReadiness ends the timer.
    if (m_readinessTimer)
        m_readinessTimer->stop();
    setStatus(QStringLiteral("recording"));
    Q_EMIT m_player.recordingReady(m_ctx->cameraId, session);
}

void PreviewRecording::onReadinessTimeout(quint64 session)
{
    PreviewPlayerContext& ctx = *m_ctx;
    // readinessSignalled is checked because the first buffer may have arrived while its onReady is
    // still queued behind this timeout; such a recording is not stopped.
    if (session == 0 || session != ctx.branch.readinessSession.load() || session != ctx.recordingSession.load()
        || ctx.branch.readinessSignalled.load() || !ctx.recordingActive.load() || ctx.recordingStopping.load())
        return;
    m_lastError = CameraPreviewPlayer::tr("녹화 준비 시간이 초과되었습니다");
    qWarning().noquote() << QStringLiteral("recording readiness-timeout camera=%1 session=%2")
                                .arg(ctx.cameraId, QString::number(session));
    disarmReadiness();
    // An ordinary stop with EOS, so that whatever did reach the file can still be closed and
    // judged.
    stop(QStringLiteral("readiness_timeout"));
}

// Looks once, starveMs after the start, whether frames go into the encoder and none come out. If
// so it changes to the next encoder; with no candidate left it logs the counts and leaves the
// recording running.
void PreviewRecording::onEncoderStarveWatchdog(quint64 session)
{
    if (m_starveTimer) {
        m_starveTimer->deleteLater();
        m_starveTimer = nullptr;
    }
    PreviewPlayerContext& ctx = *m_ctx;
    if (session != ctx.recordingSession.load() || !ctx.recordingActive.load() || ctx.recordingStopping.load()
        || m_branchClosing || m_plan.streamCopy)
        return;
    logEncoderBuffers(QStringLiteral("starve-watchdog"));
    const qint64 convertOut = ctx.flow.convertOutBuffers.load();
    const qint64 encSink = ctx.flow.encSinkBuffers.load();
    const qint64 encSrc = ctx.flow.encSrcBuffers.load();
    // Starved means no output at all and at least 15 frames on one of the two counters before the
    // encoder. 15 in and 0 out counts; 14 in, or 15 in and 1 out, does not, so a slow source or an
    // encoder with some delay is left alone.
    if (!(encSrc < 1 && (convertOut > 14 || encSink > 14)))
        return;
    if (!m_plan.fallbackCandidates.isEmpty()) {
        qWarning().noquote() << QStringLiteral("recording encoder-starve fallback camera=%1 from=%2 to=%3 convertOut=%4 "
                                               "encSink=%5 encSrc=%6")
                                    .arg(ctx.cameraId, m_plan.encoderName, m_plan.fallbackCandidates.first(),
                                         QString::number(convertOut), QString::number(encSink), QString::number(encSrc));
        tryEncoderFallback(QStringLiteral("encoder-vcl-starve (%1)").arg(m_plan.encoderName));
        return;
    }
    qWarning().noquote() << QStringLiteral("recording encoder-starve no-fallback camera=%1 encoder=%2 convertOut=%3 "
                                           "encSink=%4 encSrc=%5")
                                .arg(ctx.cameraId, m_plan.encoderName, QString::number(convertOut),
                                     QString::number(encSink), QString::number(encSrc));
}

void PreviewRecording::checkDiskSpace()
{
    // A recording that is over or stopping needs no more checks, so the monitor ends itself.
    if (!m_ctx->recordingActive.load() || m_ctx->recordingStopping.load()) {
        endTimer(m_diskMonitorTimer);
        return;
    }
    // The staging file is the one that grows, so its storage is the one to watch; the final path
    // stands in when there is no staging path.
    const QString path = m_plan.stagingFilePath.isEmpty() ? m_plan.filePath : m_plan.stagingFilePath;
    if (storageSpaceLow(path)) {
        qWarning().noquote() << QStringLiteral("recording disk-low camera=%1 path=%2").arg(m_ctx->cameraId, path);
        stop(QStringLiteral("disk_full"));
    }
}

// The EOS has passed through the muxer to the file, which is the first condition of a clean close.
// It is ignored once the close has failed, so that a timeout already noted stands.
void PreviewRecording::onFileSinkEos(quint64 session)
{
    if (session == 0 || session != m_ctx->recordingSession.load() || session != m_closeSession
        || !(m_ctx->recordingActive.load() || m_ctx->recordingStopping.load()) || m_closeFailed)
        return;
    m_eosProcessed = true;
    qInfo().noquote() << QStringLiteral("recording filesink-eos camera=%1 session=%2")
                             .arg(m_ctx->cameraId, QString::number(session));
    if (!m_ctx->recordingStopping.load()) {
        // Nobody asked for this end: the source ended its stream (an RTSP
        // server that went away ends with EOS, not an error), and the end
        // reached the file before the preview's report of it. The recording
        // ends as one that a preview error stops, not as a user's stop.
        qWarning().noquote() << QStringLiteral("recording source-ended camera=%1 session=%2")
                                    .arg(m_ctx->cameraId, QString::number(session));
        markStopRequested(QStringLiteral("pipeline_error"));
    }
    // The reason of the request goes with the close; without one the end counts as a user stop.
    beginBranchClose(session, m_requestedStopReason.isEmpty() ? QStringLiteral("user_stop") : m_requestedStopReason);
}

QString PreviewRecording::jitterProfileForLog() const
{
    return m_ctx->sourceKind.load() == PreviewSourceKind::Rtsp ? m_rtsp.jitterProfile() : QStringLiteral("n/a");
}

void PreviewRecording::onQueueOverrun()
{
    ++m_ctx->flow.droppedRecordingFrames;
    // Logged at the first overrun and at each 25th after that (1, 25, 50), so that a queue that
    // keeps overflowing does not flood the log. The status turns to warning from the third on, so
    // one or two short hiccups do not show.
    const int count = ++m_ctx->flow.recordingQueueOverruns;
    if (count == 1 || count % 25 == 0) {
        qWarning().noquote() << QStringLiteral("rtsp-queue-overrun camera=%1 branch=recording count=%2 profile=%3 session=%4")
                                    .arg(m_ctx->cameraId, QString::number(count), jitterProfileForLog(),
                                         QString::number(m_ctx->recordingSession.load()));
    }
    if (count >= 3 && m_status != QLatin1String("warning"))
        setStatus(QStringLiteral("warning"));
}

// Handles an error of the preview itself. A full disk, told by the message or already the reason
// of the stop, ends the recording as disk_full and sends no errorOccurred; other errors stop the
// recording and are passed on, whether or not one is running.
void PreviewRecording::onPreviewError(const QString& message)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (isDiskFullMessage(message) || m_requestedStopReason == QLatin1String("disk_full")) {
        if (ctx.recordingActive.load() && !ctx.recordingStopping.load())
            stop(QStringLiteral("disk_full"));
        return;
    }
    // The file written so far is worth keeping: close the branch with EOS
    // (a short wait) instead of dropping it. A stop already under way, such
    // as the one the end of the camera's stream started, goes on.
    if (ctx.recordingActive.load() && !ctx.recordingStopping.load() && !m_branchClosing)
        stop(QStringLiteral("pipeline_error"));
    Q_EMIT m_player.errorOccurred(ctx.cameraId, message);
}

// Handles an error of a branch element. During a stop it speeds up the close; before one it ends
// the recording as disk_full, changes the encoder, or finalizes with the error, tried in that
// order.
void PreviewRecording::onBranchError(const QString& message)
{
    const bool noSpace = isDiskFullMessage(message);
    PreviewPlayerContext& ctx = *m_ctx;
    // The whole preview is going down, and its stop ends the recording as well.
    if (ctx.stopping.load())
        return;
    m_lastError = message;
    if (ctx.recordingStopping.load() || m_branchClosing) {
        qWarning().noquote() << QStringLiteral("recording-bus-error-during-stop camera=%1 session=%2 branchClosing=%3 msg=%4")
                                    .arg(ctx.cameraId, QString::number(ctx.recordingSession.load()),
                                         QString::number(m_branchClosing ? 1 : 0), message);
        const quint64 session = ctx.recordingSession.load();
        if (noSpace && m_requestedStopReason != QLatin1String("disk_full") && !m_branchClosing) {
            // The muxer could not finish the file on a disk that ran full
            // during the stop: it ends as a disk-full stop, whose file is kept.
            m_requestedStopReason = QStringLiteral("disk_full");
            Q_EMIT m_player.recordingStopRequested(ctx.cameraId, m_requestedStopReason);
        }
        // A branch with an error may not bring the EOS to the file any more, so the close starts
        // now as a failed one instead of waiting for the timeout.
        if (!m_branchClosing && session != 0 && (ctx.recordingActive.load() || ctx.recordingStopping.load())) {
            if (session == m_closeSession && !m_closeFailed)
                m_closeFailed = true;
            beginBranchClose(session, m_requestedStopReason.isEmpty() ? QStringLiteral("recording_error")
                                                                      : m_requestedStopReason);
        }
        return;
    }
    if (noSpace) {
        qWarning().noquote() << QStringLiteral("recording-disk-full camera=%1 msg=%2").arg(ctx.cameraId, message);
        stop(QStringLiteral("disk_full"));
        return;
    }
    // True means that the error has been dealt with, even if the new encoder failed too and the
    // recording was ended there.
    if (tryEncoderFallback(message))
        return;
    // No EOS was seen, so publish treats the close as unclean and salvages the frames that the
    // file holds.
    finalize(QStringLiteral("recording_error"), message, true);
}

// Clears the way for the next encoder without ending the recording: the session number stays and
// no signal is sent. It deletes the staging file, so the caller must have made sure that it holds
// no frame.
void PreviewRecording::dropFailedBranch(const QString& stagingPath)
{
    PreviewPlayerContext& ctx = *m_ctx;
    endTimer(m_starveTimer);
    disarmReadiness();
    endTimer(m_diskMonitorTimer);
    m_branch.dropForRebuild();
    ctx.recordingActive.store(false);
    ctx.recordingStopping.store(false);
    ctx.branchEosSent.store(false);
    m_branchClosing = false;
    QFile::remove(stagingPath);

    // A plan without an output size or rate takes the source's, since a re-encode needs numbers: a
    // planned width of 0 with a source of 1280 becomes 1280, while a planned 640 stays.
    if (m_plan.plannedOutputWidth < 1)
        m_plan.plannedOutputWidth = m_preview.sourceWidth();
    if (m_plan.plannedOutputHeight < 1)
        m_plan.plannedOutputHeight = m_preview.sourceHeight();
    if (m_plan.plannedOutputFps < 1)
        m_plan.plannedOutputFps = m_preview.sourceFps();
}

// Replaces a failed branch by one with the next encoder. False means that nothing was changed and
// the caller has to end the recording itself; true means that it goes on or has been ended here
// with its own report.
bool PreviewRecording::tryEncoderFallback(const QString& reason)
{
    PreviewPlayerContext& ctx = *m_ctx;
    if (ctx.recordingStopping.load() || m_branchClosing || m_plan.fallbackCandidates.isEmpty()
        || m_plan.filePath.isEmpty() || m_plan.stagingFilePath.isEmpty() || !m_preview.pipeline || !m_preview.tee)
        return false;
    // The next encoder starts its own file in the staging file's place: once
    // that holds a frame, the recording ends there instead, and what it
    // holds is kept like the file of a failed close.
    const qint64 storedFrames = inspectMp4File(m_plan.stagingFilePath).frames;
    if (storedFrames > 0) {
        qWarning().noquote() << QStringLiteral("recording encoder-fallback refused camera=%1 from=%2 reason=frames-stored "
                                               "frames=%3 staging=%4")
                                    .arg(ctx.cameraId, m_plan.encoderName, QString::number(storedFrames),
                                         m_plan.stagingFilePath);
        return false;
    }
    // Taken off the list, so each candidate gets one try and repeated failures come to an end:
    // with B and C waiting, B is built and a failure of B leaves C.
    const QString next = m_plan.fallbackCandidates.takeFirst();
    m_plan.fallbackActive = true;
    const QString finalPath = m_plan.filePath;
    const QString stagingPath = m_plan.stagingFilePath;
    m_plan.fallbackFrom = m_plan.encoderName;
    // Read before buildReencode, which is handed the plan and may change it.
    const bool wasStreamCopy = m_plan.streamCopy;
    dropFailedBranch(stagingPath);

    // While the flag is set, the branch's queue drops what the tee gives it, so the new branch
    // would get no frames.
    ctx.recordingBranchFailed.store(false);
    const bool wired = ctx.sourceKind.load() == PreviewSourceKind::Usb;
    bool ok = m_branch.buildReencode(stagingPath, next, wired, m_plan);
    if (ok) {
        // For a wireless source the raw tee replaces the main tee that a stream copy used, because
        // an encoder needs decoded frames.
        m_branch.setTee(wired ? m_preview.tee : m_preview.rawTee);
        ok = m_branch.tee() && m_branch.linkToTee(m_plan);
        if (!m_branch.tee() && m_lastError.isEmpty())
            m_lastError = CameraPreviewPlayer::tr("녹화 소스 tee를 선택할 수 없습니다");
    }
    // The same two paths as before the change, so that the recording ends under the name it was
    // started with.
    m_plan.filePath = finalPath;
    m_plan.stagingFilePath = stagingPath;
    if (ok) {
        resumeAfterFallback(next, reason, wasStreamCopy);
        return true;
    }
    const QString failure = CameraPreviewPlayer::tr("%1 → fallback %2 실패: %3").arg(reason, next, m_lastError);
    m_lastError = failure;
    // The half-built branch counts as active so that finalize reports it.
    ctx.recordingActive.store(true);
    // No EOS went through and the new file holds no frame, so this ends as a failure:
    // recordingFinished carries the planned path, ok false and the text made above.
    finalize(QStringLiteral("encoder_fallback_failed"), failure, true);
    return true;
}

// Makes the recording run again after the change. The session number is the same, so calls still
// queued for it stay valid, and the watchdogs are armed anew because the new encoder needs its own
// time to deliver.
void PreviewRecording::resumeAfterFallback(const QString& encoder, const QString& reason, bool wasStreamCopy)
{
    PreviewPlayerContext& ctx = *m_ctx;
    // A probe that the rebuild has already put in is kept, so the timestamps are not shifted
    // twice.
    if (!m_branch.hasPtsRebaseProbe())
        m_branch.installPtsRebaseProbe(m_plan.plannedOutputFps);
    m_plan.plannedEncoder = encoder;
    ctx.recordingActive.store(true);
    // The staging file is made anew, and its syncs with it.
    m_stagingSync = m_branch.stagingSyncVerdict();
    qInfo().noquote() << QStringLiteral("recording encoder-fallback camera=%1 from=%2 to=%3 streamCopyWas=%4 reason=%5 "
                                        "encCapsGeom=%6x%7@%8 ptsRebase=%9")
                             .arg(ctx.cameraId, m_plan.fallbackFrom, encoder, boolText(wasStreamCopy), reason,
                                  QString::number(m_plan.plannedOutputWidth), QString::number(m_plan.plannedOutputHeight),
                                  QString::number(m_plan.plannedOutputFps),
                                  m_branch.hasPtsRebaseProbe() ? QStringLiteral("on") : QStringLiteral("off"));
    const quint64 session = ctx.recordingSession.load();
    armReadiness(session);
    startDiskMonitor();
    Q_EMIT m_player.recordingChanged(ctx.cameraId, true);
    if (!m_plan.streamCopy)
        armStarveWatchdog(session);
}

void PreviewRecording::logDropStats(const QString& phase)
{
    const PreviewPlayerContext& ctx = *m_ctx;
    const QString& staging = m_plan.stagingFilePath;
    // The size is read from the file itself at the time of the call; no path counts as 0.
    const qint64 stagingBytes = staging.isEmpty() ? 0 : QFileInfo(staging).size();
    qInfo().noquote() << QStringLiteral("recording-drop-stats camera=%1 session=%2 phase=%3 droppedRecordingFrames=%4 "
                                        "queueOverruns=%5 stagingBytes=%6 profile=%7 previewStalls=%8 previewSkipped=%9")
                             .arg(ctx.cameraId, QString::number(ctx.recordingSession.load()), phase,
                                  QString::number(ctx.flow.droppedRecordingFrames.load()),
                                  QString::number(ctx.flow.recordingQueueOverruns.load()), QString::number(stagingBytes),
                                  jitterProfileForLog(), QString::number(ctx.frames.stallCount.load()),
                                  QString::number(ctx.frames.skippedFrames.load()));
}

void PreviewRecording::logEncoderBuffers(const QString& phase)
{
    // A stream copy has no encoder, so its counts would say nothing.
    if (m_plan.streamCopy)
        return;
    qInfo().noquote() << QStringLiteral("recording enc-buffers phase=%1 camera=%2 encoder=%3 convertOut=%4 encSink=%5 encSrc=%6")
                             .arg(phase, m_ctx->cameraId, m_plan.encoderName,
                                  QString::number(m_ctx->flow.convertOutBuffers.load()),
                                  QString::number(m_ctx->flow.encSinkBuffers.load()),
                                  QString::number(m_ctx->flow.encSrcBuffers.load()));
}

void PreviewRecording::logMuxFlow(const QString& phase)
{
    // The counts follow the data from the encoder to the muxer, so the first one that stays at 0
    // shows where it stopped: encSrc=120 with muxIngress=0 means that the encoder delivered and
    // nothing reached the muxer.
    qInfo().noquote() << QStringLiteral("recording mux-flow phase=%1 camera=%2 encoder=%3 encSrc=%4 parseSrc=%5 muxIngress=%6 "
                                        "muxBytes=%7")
                             .arg(phase, m_ctx->cameraId, m_plan.encoderName,
                                  QString::number(m_ctx->flow.encSrcBuffers.load()),
                                  QString::number(m_ctx->flow.muxFlowBuffers.load()),
                                  QString::number(m_ctx->flow.muxInBuffers.load()), QString::number(m_ctx->flow.muxInBytes.load()));
}

} // namespace mavo::video
