// Recording start and the arming of its watchdogs.
#include "CameraPreviewPlayer.h"

#include "H264Encoder.h"
#include "RecordingStagingClaims.h"
#include "settings/RecordingPresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace mavo::video {

using namespace mavo::app;

// The flag lives in the shared context as an atomic and turns true only at the end of
// startRecording, once the branch is linked to its tee. While a start is still building the branch
// this returns false.
bool CameraPreviewPlayer::isRecording() const
{
    return m_ctx->recordingActive.load();
}

// These are the same four conditions that make startRecording refuse with prior-close-pending,
// except that startRecording sweeps old elements before it tests them. A running recording alone
// does not count as busy here.
bool CameraPreviewPlayer::isRecordingBusy() const
{
    return m_ctx->recordingStopping.load() || m_branchClosing || m_asyncNullPending || !m_abandonedElements.isEmpty();
}

// Counts the source pads of m_tee only. The pad of a wireless re-encode hangs on m_rawTee and so
// does not show up in this number.
int CameraPreviewPlayer::teeSourcePadCount() const
{
    if (!m_tee)
        return 0;
    return int(GST_ELEMENT(m_tee)->numsrcpads);
}

// The pointer is taken by reference so that the caller's member is cleared and a second call does
// nothing. deleteLater is used because a timer may be ended from inside its own timeout handler,
// where a direct delete would destroy the sender of the running signal.
void CameraPreviewPlayer::endTimer(QTimer*& timer)
{
    if (!timer)
        return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}

// Session 0 means that nothing is armed: onPtsRebaseProbe compares this value with the running
// session and posts no ready signal while they differ.
void CameraPreviewPlayer::disarmReadiness()
{
    endTimer(m_readinessTimer);
    m_ctx->readinessSession.store(0);
    m_ctx->readinessSignalled.store(false);
}

// Derives the planned size and rate from the profile fields, so those must be set first. The rate
// is never raised above a known source rate: a 60 fps profile on a 30 fps source gives 30, and a
// 30 fps profile on a 60 fps source also gives 30. Without a profile rate the source rate is used,
// with a negative one turned into 0. refreshRecordingFrameRate corrects the rate later from the
// negotiated caps.
void CameraPreviewPlayer::planRecordingOutput()
{
    const int width = m_sourceFormat.value(QStringLiteral("width")).toInt();
    const int height = m_sourceFormat.value(QStringLiteral("height")).toInt();
    const int fps = m_sourceFormat.value(QStringLiteral("fps")).toInt();
    if (m_outputProfileOriginal) {
        m_plannedOutputWidth = width;
        m_plannedOutputHeight = height;
        m_plannedOutputFps = fps;
        return;
    }
    m_plannedOutputWidth = m_outputProfileWidth;
    m_plannedOutputHeight = m_outputProfileHeight;
    if (m_outputProfileFps >= 1 && fps >= 1)
        m_plannedOutputFps = qMin(m_outputProfileFps, fps);
    else if (m_outputProfileFps >= 1)
        m_plannedOutputFps = m_outputProfileFps;
    else
        m_plannedOutputFps = qMax(0, fps);
}

// Reads m_appliedQualityPreset, so the preset has to be normalised and stored before this runs.
// The planned values are kept apart from the applied ones, which buildReencodeBranch fills in from
// the real encoder.
void CameraPreviewPlayer::fillPlannedEncoderSettings()
{
    const EncoderSettingValues planned = plannedEncoderSettings(m_appliedQualityPreset);
    m_plannedBitrateKbps = planned.bitrateKbps;
    m_plannedQuantizer = planned.quantizer;
    m_plannedSpeedPreset = planned.speedPreset.toString();
    m_plannedTune = planned.tune.toString();
    m_plannedKeyIntMax = planned.keyIntMax;
}

// Common exit for failures after a session has been opened; the caller sets m_lastError first. It
// returns false so that startRecording can return its result directly.
bool CameraPreviewPlayer::failRecordingStart(const QString& logLine, bool critical)
{
    if (critical)
        qCritical().noquote() << logLine;
    else
        qWarning().noquote() << logLine;
    // The message is copied because finalizeRecording works on the same player and may change
    // m_lastError. It is put back afterwards, so the caller of startRecording still finds the
    // cause of the failure.
    const QString error = m_lastError;
    finalizeRecording(QStringLiteral("start_failed"), error, false);
    m_lastError = error;
    setRecordingStatus(QStringLiteral("error"));
    return false;
}

bool CameraPreviewPlayer::startRecording(const QString& filePath, const QString& outputProfileId,
                                         const QString& qualityPreset, int /*reserved*/, int /*recordingCount*/)
{
    PreviewPlayerContext& ctx = *m_ctx;
    // The rejections from here to the start of the new session only set m_lastError and return.
    // They do not go through failRecordingStart, since there is no new session to finalize and the
    // state of the previous one must stay as it is.
    if (!m_pipeline || !m_tee) {
        m_lastError = tr("미리보기가 실행 중이 아닙니다");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=preview-not-running").arg(m_cameraId);
        return false;
    }
    if (ctx.recordingActive.load()) {
        m_lastError = tr("이미 녹화 중입니다");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=already-recording").arg(m_cameraId);
        return false;
    }
    if (ctx.sourceKind.load() == 0) {
        m_lastError = tr("알 수 없는 소스 유형");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=unknown-source").arg(m_cameraId);
        return false;
    }
    const QStringList missing = missingRecordingElements();
    if (!missing.isEmpty()) {
        m_lastError = tr("녹화 구성요소 누락: %1").arg(missing.join(QStringLiteral(", ")));
        qCritical().noquote() << QStringLiteral("recording preflight failed camera=%1 missing=%2")
                                     .arg(m_cameraId, missing.join(QLatin1Char(',')));
        return false;
    }
    // The sweep comes before the busy check so that the check judges the state the sweep leaves
    // behind, not elements that could have been cleared by now.
    sweepRecordingElements();
    if (ctx.recordingStopping.load() || m_branchClosing || m_asyncNullPending || !m_abandonedElements.isEmpty()) {
        m_lastError = tr("이전 녹화 종료가 아직 진행 중입니다");
        qWarning().noquote() << QStringLiteral("recording start rejected camera=%1 reason=prior-close-pending stopping=%2 "
                                               "branchClosing=%3 asyncNull=%4 abandoned=%5")
                                    .arg(m_cameraId, ctx.recordingStopping.load() ? QStringLiteral("true") : QStringLiteral("false"),
                                         QString::number(m_branchClosing ? 1 : 0),
                                         m_asyncNullPending ? QStringLiteral("true") : QStringLiteral("false"),
                                         QString::number(m_abandonedElements.size()));
        return false;
    }

    // A new session.
    ctx.droppedRecordingFrames.store(0);
    ctx.recordingBranchFailed.store(false);
    ctx.recordingStopping.store(false);
    ctx.branchEosSent.store(false);
    // Probes and timers of the previous session are taken down before the session number moves on,
    // so that they cannot count into the new session or fire during it.
    resetPtsRebase();
    removeConvertProbe();
    removeEncoderProbes();
    removeMuxFlowProbe();
    endTimer(m_starveTimer);
    endTimer(m_eosWaitTimer);
    endTimer(m_closePollTimer);
    // The number ties timers and the ready signal to one recording. Zero is reserved for no
    // session, which armEncoderStarveWatchdog and onPtsRebaseProbe both test for, so the counter
    // is raised before its first use.
    const quint64 session = ++ctx.recordingSession;
    m_closeSession = session;
    m_eosProcessed = m_branchClosed = m_closeFailed = false;
    m_branchClosing = false;
    m_requestedStopReason.clear();
    m_lastStopReason.clear();
    m_recordingFilePath = filePath;
    m_stagingFilePath = stagingPathFor(filePath);
    // The recovery of an earlier run's files leaves this one alone.
    claimStagingFile(m_stagingFilePath);
    m_recordingStartedAt = QDateTime::currentDateTime();

    // The order matters from here: the profile fields feed planRecordingOutput, and its result
    // feeds the branch builders. The quality preset must be stored before
    // fillPlannedEncoderSettings is called below.
    m_requestedOutputProfileId = normalizeOutputProfileId(outputProfileId);
    const RecordingOutputProfile profile = recordingOutputProfileById(m_requestedOutputProfileId);
    m_outputProfileId = profile.id;
    m_outputProfileWidth = profile.width;
    m_outputProfileHeight = profile.height;
    m_outputProfileFps = profile.fps;
    m_outputProfileOriginal = profile.original;
    m_appliedOutputProfileId = profile.id;
    planRecordingOutput();
    m_requestedQualityPreset = m_appliedQualityPreset = normalizeEncodingQuality(qualityPreset);

    m_fallbackActive = false;
    m_streamCopy = false;
    ctx.streamCopy.store(false);
    m_fallbackEncoder.clear();
    m_fallbackFrom.clear();
    m_plannedEncoderCandidates.clear();
    m_plannedEncoder.clear();
    m_plannedBitrateKbps = m_plannedQuantizer = m_plannedKeyIntMax = QVariant();
    m_plannedSpeedPreset.clear();
    m_plannedTune.clear();
    m_appliedBitrateKbps = m_appliedQuantizer = m_appliedSpeedPreset = m_appliedTune = m_appliedKeyIntMax = QVariant();
    m_fallbackCandidates.clear();

    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // A leftover file under the same staging name is deleted before the branch is built, so the
    // new recording does not begin on old content.
    QFile::remove(m_stagingFilePath);

    // Source kind 0 was rejected above, 1 is wired, and other values take the wireless paths.
    // Those either copy the camera's H.264 or re-encode frames from the raw tee.
    const bool wired = ctx.sourceKind.load() == 1;
    const QStringList available = availablePreferredH264Encoders();
    bool built = false;
    if (wired) {
        m_plannedEncoderCandidates = available;
        // value(0) yields an empty string for an empty list, where first() would be invalid. The
        // plan is therefore filled in even when the start is refused just below for lack of an
        // encoder.
        m_plannedEncoder = available.value(0);
        fillPlannedEncoderSettings();
        if (available.isEmpty()) {
            m_lastError = tr("사용 가능한 H.264 인코더가 없습니다");
            return failRecordingStart(QStringLiteral("recording start rejected camera=%1 reason=no-h264-encoder tried=%2")
                                          .arg(m_cameraId, preferredH264EncoderCandidates().join(QLatin1Char(','))),
                                      true);
        }
        // The first encoder is the plan and the rest stay in order of preference as replacements:
        // with a, b and c available, a is built and b and c are kept.
        m_fallbackCandidates = available.mid(1);
        built = buildReencodeBranch(m_stagingFilePath, available.first(), true);
    } else if (streamCopyAllowed(profile) && !reencodeRequired(profile)) {
        m_plannedEncoder = QStringLiteral("stream-copy");
        built = buildStreamCopyBranch(m_stagingFilePath);
        // A stream copy can only fall back to an encoder when the raw tee exists, because encoders
        // need decoded frames. All the available encoders are candidates here, since none of them
        // has been used yet.
        if (built && m_rawTee && !available.isEmpty()) {
            m_plannedEncoderCandidates = QStringList{QStringLiteral("stream-copy")} + available;
            fillPlannedEncoderSettings();
            m_fallbackCandidates = available;
        }
    } else {
        if (!m_rawTee || available.isEmpty()) {
            m_lastError = tr("무선 재인코딩에 필요한 raw tee/인코더가 없습니다");
            return failRecordingStart(
                QStringLiteral("recording start rejected camera=%1 reason=no-reencode-codec rawTee=%2 encoders=%3")
                    .arg(m_cameraId, m_rawTee ? QStringLiteral("ok") : QStringLiteral("missing"),
                         (available.isEmpty() ? preferredH264EncoderCandidates() : available).join(QLatin1Char(','))),
                true);
        }
        m_plannedEncoderCandidates = available;
        m_plannedEncoder = available.first();
        fillPlannedEncoderSettings();
        m_fallbackCandidates = available.mid(1);
        built = buildReencodeBranch(m_stagingFilePath, available.first(), false);
    }
    if (!built) {
        return failRecordingStart(QStringLiteral("recording start rejected camera=%1 reason=branch-build-failed error=%2")
                                      .arg(m_cameraId, m_lastError),
                                  false);
    }
    // Chosen after the build because the builders set m_streamCopy. An encoder on a wireless
    // source must be fed from the raw tee, while a copy takes the camera's stream from m_tee.
    m_recordingTee = (wired || m_streamCopy) ? m_tee : m_rawTee;
    if (!m_recordingTee) {
        m_lastError = tr("녹화 소스 tee를 선택할 수 없습니다");
        return failRecordingStart(QStringLiteral("recording start rejected camera=%1 reason=recording-tee-missing streamCopy=%2")
                                      .arg(m_cameraId, m_streamCopy ? QStringLiteral("true") : QStringLiteral("false")),
                                  false);
    }
    if (!linkRecordingBranchToTee()) {
        return failRecordingStart(QStringLiteral("recording start rejected camera=%1 reason=tee-link-failed error=%2")
                                      .arg(m_cameraId, m_lastError),
                                  false);
    }
    // Set only once the link has succeeded, so that a failed start never appears as an active
    // recording. The watchdogs and the disk monitor are armed after it, and the signal comes last,
    // when all the state is in place.
    ctx.recordingActive.store(true);
    qInfo().noquote() << QStringLiteral("recording start camera=%1 session=%2 encoder=%3 staging=%4")
                             .arg(m_cameraId, QString::number(session), m_recordingEncoderName, m_stagingFilePath);
    armEncoderStarveWatchdog(session);
    armRecordingReadiness(session);
    startRecordingDiskMonitor();
    Q_EMIT recordingChanged(m_cameraId, true);
    return true;
}

// A stream copy has no encoder that could starve, so no timer is armed for it. The timeout passes
// on the session it was armed for, so the handler can tell which recording it concerns.
void CameraPreviewPlayer::armEncoderStarveWatchdog(quint64 session)
{
    endTimer(m_starveTimer);
    if (m_streamCopy || session == 0)
        return;
    m_starveTimer = new QTimer(this);
    m_starveTimer->setSingleShot(true);
    connect(m_starveTimer, &QTimer::timeout, this, [this, session]() { onEncoderStarveWatchdog(session); });
    m_starveTimer->start(m_timings.starveMs);
}

// The ready signal comes from onPtsRebaseProbe, which compares sessions on each buffer. Buffers
// that pass before this is armed do no harm: the next one after it still triggers the signal.
void CameraPreviewPlayer::armRecordingReadiness(quint64 session)
{
    endTimer(m_readinessTimer);
    m_ctx->readinessSession.store(session);
    m_ctx->readinessSignalled.store(false);
    setRecordingStatus(QStringLiteral("starting"));
    m_readinessTimer = new QTimer(this);
    m_readinessTimer->setSingleShot(true);
    connect(m_readinessTimer, &QTimer::timeout, this, [this, session]() { onReadinessTimeout(session); });
    m_readinessTimer->start(m_timings.readinessMs);
}

// Unlike the two watchdogs this timer repeats until it is ended. When low space is simulated the
// check also runs at once, so the effect does not wait for the first interval.
void CameraPreviewPlayer::startRecordingDiskMonitor()
{
    endTimer(m_diskMonitorTimer);
    m_diskMonitorTimer = new QTimer(this);
    connect(m_diskMonitorTimer, &QTimer::timeout, this, &CameraPreviewPlayer::checkRecordingDiskSpace);
    m_diskMonitorTimer->start(m_timings.diskCheckMs);
    if (recordingDiskLowSimulated()) {
        if (recordingDiskLowFailForced())
            qWarning().noquote() << QStringLiteral("recording disk-full fail forced env=MAVO_RECORDING_DISK_LOW=fail");
        else
            qWarning().noquote() << QStringLiteral("recording disk-low forced env=MAVO_RECORDING_DISK_LOW");
        checkRecordingDiskSpace();
    }
}

// Repeated calls with the same status emit nothing, so listeners hear of changes only.
void CameraPreviewPlayer::setRecordingStatus(const QString& status)
{
    if (status == m_recordingStatus)
        return;
    m_recordingStatus = status;
    Q_EMIT recordingStatusChanged(m_cameraId, status);
}

} // namespace mavo::video
