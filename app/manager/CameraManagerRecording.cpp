// Recording start and stop of one camera or of all, the questions the user
// interface and the registry ask about recordings, and the recording fields
// of the active-camera entries. The player records; the manager decides.
#include "manager/CameraManager.h"

#include "camerasettings/CameraSettingsService.h"

#include "CameraPreviewPlayer.h"
#include "H264Encoder.h"

#include <QDir>
#include <QFileInfo>

namespace mavo::app {

namespace {

const char* const kNoCameraToRecord = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화할 카메라가 없습니다");
const char* const kPreviousStillStopping =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "이전 녹화 종료가 아직 진행 중입니다");
const char* const kOnlyStreaming =
    QT_TRANSLATE_NOOP("mavo::app::CameraManager", "스트리밍 중인 카메라만 녹화할 수 있습니다");
const char* const kAlreadyRecording = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "이미 녹화 중입니다");
const char* const kRecordingStarted = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 시작: %1");
const char* const kRecordingStartFailed = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 시작 실패: %1");
const char* const kSavingRecording = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 저장 중…");
const char* const kStartedAll = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "전체 녹화 시작: %1대");
const char* const kNoEligibleSlot = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "녹화 가능한 슬롯이 없습니다");
const char* const kStoppedAll = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "전체 녹화 종료: %1대");
const char* const kNothingToStop = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "종료할 녹화가 없습니다");

const QString kRecording = QStringLiteral("recording");
const QString kRecordingPending = QStringLiteral("recordingPending");
const QString kRecordingStatus = QStringLiteral("recordingStatus");
const QString kRecordingStartedAtMs = QStringLiteral("recordingStartedAtMs");

bool isRunningRecordingStatus(const QString& status)
{
    return status == QLatin1String("starting") || status == QLatin1String("recording")
        || status == QLatin1String("warning");
}

} // namespace

// ---- encoders ----

bool CameraManager::h264EncoderAvailable() const
{
    return !mavo::video::availablePreferredH264Encoders().isEmpty();
}

bool CameraManager::wiredHardwareH264EncoderAvailable() const
{
    return mavo::video::hardwareH264EncoderAvailable();
}

QString CameraManager::h264EncoderUnavailableReason() const
{
    const QStringList available = mavo::video::availablePreferredH264Encoders();
    return QStringLiteral("platform=%1 probeOrder=%2 available=%3")
        .arg(mavo::video::CameraPreviewPlayer::osName(),
             mavo::video::preferredH264EncoderCandidates().join(QLatin1Char(',')),
             available.isEmpty() ? QStringLiteral("none") : available.join(QLatin1Char(',')));
}

// ---- entry fields ----

mavo::video::CameraPreviewPlayer* CameraManager::playerFor(const QString& cameraId) const
{
    return m_players.value(cameraId, nullptr);
}

bool CameraManager::isRecordingPending(const QString& cameraId) const
{
    const int index = activeIndexOf(cameraId);
    if (index < 0)
        return false;
    if (m_activeCameras.at(index).toMap().value(kRecordingPending).toBool())
        return true;
    const auto* player = playerFor(cameraId);
    return player && player->isRecordingBusy();
}

void CameraManager::setRecordingPending(const QString& cameraId, bool pending)
{
    const int index = activeIndexOf(cameraId);
    if (index < 0)
        return;
    QVariantMap entry = m_activeCameras.at(index).toMap();
    if (entry.value(kRecordingPending).toBool() == pending)
        return;
    entry.insert(kRecordingPending, pending);
    m_activeCameras[index] = entry;
    Q_EMIT activeCamerasChanged();
}

void CameraManager::setCameraRecordingState(const QString& cameraId, bool recording, const QString& status)
{
    const int index = activeIndexOf(cameraId);
    if (index < 0)
        return;
    QVariantMap entry = m_activeCameras.at(index).toMap();
    if (entry.value(kRecording).toBool() == recording && entry.value(kRecordingStatus).toString() == status)
        return;
    qint64 startedAtMs = 0;
    const auto* player = playerFor(cameraId);
    if (recording && player && player->recordingStartedAt().isValid())
        startedAtMs = player->recordingStartedAt().toMSecsSinceEpoch();
    entry.insert(kRecording, recording);
    entry.insert(kRecordingStatus, status);
    entry.insert(kRecordingStartedAtMs, startedAtMs);
    m_activeCameras[index] = entry;
    Q_EMIT activeCamerasChanged();
}

// ---- questions ----

bool CameraManager::isRecording(const QString& cameraId) const
{
    const auto* player = playerFor(cameraId);
    return player && player->isRecording();
}

bool CameraManager::isRegisteredCameraRecording(const QString& registeredCameraId) const
{
    const QString wanted = registeredCameraId.trimmed();
    if (wanted.isEmpty())
        return false;
    for (const QVariant& value : m_activeCameras) {
        const QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("registeredCameraId")).toString().trimmed() != wanted)
            continue;
        const QString id = entry.value(QStringLiteral("id")).toString();
        return entry.value(kRecording).toBool() || isRecording(id) || isRecordingPending(id);
    }
    return false;
}

bool CameraManager::countsAsRecording(const QVariantMap& entry) const
{
    const QString id = entry.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return false;
    return entry.value(kRecording).toBool() || isRecording(id)
        || isRunningRecordingStatus(entry.value(kRecordingStatus).toString());
}

int CameraManager::activeRecordingCount() const
{
    int count = 0;
    for (const QVariant& value : m_activeCameras) {
        if (countsAsRecording(value.toMap()))
            ++count;
    }
    return count;
}

bool CameraManager::canStopRecordingAll() const
{
    bool any = false;
    for (const QVariant& value : m_activeCameras) {
        const QVariantMap entry = value.toMap();
        if (!countsAsRecording(entry))
            continue;
        if (entry.value(QStringLiteral("status")).toString() != QLatin1String("streaming")
            || isRecordingPending(entry.value(QStringLiteral("id")).toString()))
            return false;
        any = true;
    }
    return any;
}

QStringList CameraManager::eligibleRecordingStartIds() const
{
    QStringList ids;
    for (const QVariant& value : m_activeCameras) {
        const QVariantMap entry = value.toMap();
        const QString id = entry.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || entry.value(QStringLiteral("status")).toString() != QLatin1String("streaming")
            || entry.value(kRecording).toBool() || isRecording(id) || isRecordingPending(id))
            continue;
        ids.append(id);
    }
    return ids;
}

int CameraManager::eligibleRecordingStartCount() const
{
    return int(eligibleRecordingStartIds().size());
}

// ---- start and stop ----

void CameraManager::toggleRecording(const QString& cameraId)
{
    if (isRecordingPending(cameraId))
        return;
    if (isRecording(cameraId))
        stopRecording(cameraId);
    else
        startRecording(cameraId);
}

void CameraManager::startRecording(const QString& cameraId)
{
    if (isRecordingPending(cameraId)) {
        qCDebug(lcCameraManager).noquote() << "recording-start-ignored cameraId=" << cameraId << "reason=pending";
        return;
    }
    auto* player = playerFor(cameraId);
    if (!player) {
        qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId << "reason=no-player";
        setTranslatableStatus(kNoCameraToRecord);
        return;
    }
    if (player->isRecordingBusy()) {
        qCDebug(lcCameraManager).noquote() << "recording-start-ignored cameraId=" << cameraId
                                           << "reason=recording-busy";
        setTranslatableStatus(kPreviousStillStopping);
        return;
    }
    const int index = activeIndexOf(cameraId);
    if (index < 0) {
        qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId
                                             << "reason=not-in-active-list";
        return;
    }
    const QVariantMap entry = m_activeCameras.at(index).toMap();
    const QString status = entry.value(QStringLiteral("status")).toString();
    if (status != QLatin1String("streaming")) {
        qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId
                                             << "reason=not-streaming" << "status=" << status;
        setTranslatableStatus(kOnlyStreaming);
        return;
    }
    if (player->isRecording()) {
        qCDebug(lcCameraManager).noquote() << "recording-start-ignored cameraId=" << cameraId
                                           << "reason=already-recording";
        setTranslatableStatus(kAlreadyRecording);
        return;
    }

    // Set before anything that can take time: every start, stop or toggle
    // of this camera that arrives during the settings fetch is a no-op.
    setRecordingPending(cameraId, true);
    player = nullptr;

    if (m_cameraSettings) {
        const QString type = entry.value(QStringLiteral("type")).toString() == QLatin1String("wireless")
            ? QStringLiteral("wireless")
            : QStringLiteral("wired");
        // May run a nested event loop of up to 2500 ms for a wireless camera.
        m_cameraSettings->ensureRecordingImageSettings(
            cameraId, entry.value(QStringLiteral("registeredCameraId")).toString().trimmed(), type);

        // Anything may have happened meanwhile: the camera unplugged, its
        // preview restarted with another player, the entry gone.
        const int after = activeIndexOf(cameraId);
        const QString statusAfter =
            after < 0 ? QString() : m_activeCameras.at(after).toMap().value(QStringLiteral("status")).toString();
        auto* current = playerFor(cameraId);
        if (!current || after < 0 || statusAfter != QLatin1String("streaming") || current->isRecording()
            || current->isRecordingBusy()) {
            qCWarning(lcCameraManager).noquote()
                << "recording-start-failed cameraId=" << cameraId << "reason=gone-during-settings-fetch"
                << "status=" << statusAfter;
            setRecordingPending(cameraId, false);
            setTranslatableStatus(kNoCameraToRecord);
            return;
        }
    }
    player = playerFor(cameraId);

    const QString path = buildRecordingFilePath(cameraId);
    const QString profile = recordingOutputProfileFor(cameraId);
    const QString quality = recordingQualityPresetFor(cameraId);
    if (player->startRecording(path, profile, quality)) {
        setCameraRecordingState(cameraId, true, QStringLiteral("starting"));
        qCInfo(lcCameraManager).noquote()
            << "recording-started cameraId=" << cameraId << "session=" << player->recordingSession()
            << "encoder=" << player->recordingEncoderName() << "outputProfile=" << profile
            << "encodingQuality=" << quality << "streamCopy=" << (player->isStreamCopy() ? 1 : 0)
            << "path=" << QDir::toNativeSeparators(path);
        setTranslatableStatus(kRecordingStarted, {QFileInfo(path).fileName()});
        return;
    }
    const QString error = player->lastError();
    setRecordingPending(cameraId, false);
    setCameraRecordingState(cameraId, false, QStringLiteral("error"));
    qCWarning(lcCameraManager).noquote() << "recording-start-failed cameraId=" << cameraId
                                         << "reason=player-start-failed" << "lastError=" << error
                                         << "encoderCandidates="
                                         << mavo::video::availablePreferredH264Encoders().join(QLatin1Char(','));
    setTranslatableStatus(kRecordingStartFailed, {error});
}

void CameraManager::stopRecording(const QString& cameraId)
{
    if (isRecordingPending(cameraId))
        return;
    auto* player = playerFor(cameraId);
    if (!player || !player->isRecording() || player->isRecordingStopping())
        return;
    setRecordingPending(cameraId, true);
    player->stopRecording(QStringLiteral("user_stop"));
    setTranslatableStatus(kSavingRecording);
}

int CameraManager::startRecordingAllEligible()
{
    const QStringList ids = eligibleRecordingStartIds();
    int count = 0;
    for (const QString& id : ids) {
        const bool recordedBefore = isRecording(id);
        startRecording(id);
        if (!recordedBefore && (isRecording(id) || isRecordingPending(id)))
            ++count;
    }
    if (count > 0)
        setTranslatableStatus(kStartedAll, {QString::number(count)});
    else
        setTranslatableStatus(kNoEligibleSlot);
    return count;
}

int CameraManager::stopRecordingAll()
{
    if (!canStopRecordingAll())
        return 0;
    QStringList ids;
    for (const QVariant& value : m_activeCameras) {
        const QVariantMap entry = value.toMap();
        const QString id = entry.value(QStringLiteral("id")).toString();
        if (countsAsRecording(entry) && (!isRecordingPending(id) || isRecording(id)))
            ids.append(id);
    }
    int count = 0;
    for (const QString& id : std::as_const(ids)) {
        if (!isRecording(id) || isRecordingPending(id))
            continue;
        stopRecording(id);
        ++count;
    }
    if (count > 0)
        setTranslatableStatus(kStoppedAll, {QString::number(count)});
    else
        setTranslatableStatus(kNothingToStop);
    return count;
}

} // namespace mavo::app
