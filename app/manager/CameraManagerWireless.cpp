// Wireless activation: the gate a wireless preview passes before its player
// starts, the "connecting" and "error" placeholder tiles, the RTSP address,
// and what a wireless player's first frame or error does.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "manager/ManagerText.h"
#include "manager/PreviewFailureRules.h"
#include "manager/WirelessNamingRules.h"
#include "manager/WirelessRtspAddress.h"
#include "manager/WirelessRtspRules.h"
#include "manager/inputmodes/InputModeController.h"
#include "network/WifiConnectService.h"
#include "registry/CameraNaming.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "settings/CameraAddress.h"

#include "CameraPreviewPlayer.h"

#include <QDateTime>
#include <QTimer>

namespace mavo::app {

namespace {

constexpr int kRtspStartTimeoutMs = 8000;
constexpr int kMaxActiveCameras = 2;

const QString kStatus = QStringLiteral("status");
const QString kType = QStringLiteral("type");
const QString kWireless = QStringLiteral("wireless");
const QString kConnecting = QStringLiteral("connecting");
const QString kError = QStringLiteral("error");

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// ---- properties ----

bool CameraManager::wirelessActive() const
{
    for (const QVariant& v : m_activeCameras) {
        const QVariantMap entry = v.toMap();
        if (entry.value(kType).toString() == kWireless
            && m_players.contains(entry.value(QStringLiteral("id")).toString()))
            return true;
    }
    return false;
}

bool CameraManager::wirelessConnectFailed() const
{
    for (const QVariant& v : m_activeCameras) {
        const QVariantMap entry = v.toMap();
        if (entry.value(kType).toString() == kWireless && entry.value(kStatus).toString() == kError)
            return true;
    }
    return false;
}

void CameraManager::setWirelessTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs)
{
    m_rtspCapMs = qMax(1, rtspCapMs);
    m_wirelessReconnectTimer->setInterval(qMax(1, linkWatchMs));
    m_wirelessGraceMs = qMax(1, firstConnectGraceMs);
}

// ---- gate ----

qint64 CameraManager::cameraAssociationElapsedMs() const
{
    return mavo::app::cameraAssociationElapsedMs(!m_wifiConnect.isNull(),
                                                 m_wifiConnect ? m_wifiConnect->cameraSsidSinceMs() : 0, nowMs());
}

QString CameraManager::wirelessGateReason() const
{
    WirelessGateInputs inputs;
    inputs.hasWifiService = !m_wifiConnect.isNull();
    if (m_wifiConnect) {
        inputs.connecting = m_wifiConnect->connecting();
        inputs.statusRefreshPending = m_wifiConnect->statusRefreshPending();
        inputs.cameraReachable = m_wifiConnect->cameraReachable();
        inputs.verifyingCamera = m_wifiConnect->verifyingCamera();
    }
    inputs.pendingRegIdSet = !m_pendingRegId.isEmpty();
    inputs.teardownInProgress = m_wirelessTeardownInProgress;
    inputs.associationElapsedMs = cameraAssociationElapsedMs();
    return mavo::app::wirelessGateReason(inputs);
}

bool CameraManager::wirelessGateHeld() const
{
    const bool reachable = m_wifiConnect && m_wifiConnect->cameraReachable();
    const bool verifying = m_wifiConnect && m_wifiConnect->verifyingCamera();
    const bool httpHold = !reachable && (verifying || !m_pendingRegId.isEmpty());
    return (m_wifiConnect && m_wifiConnect->connecting()) || httpHold;
}

// ---- address ----

QString CameraManager::resolveWirelessRtspUrl(const QString& previewId, const QString& registeredCameraId,
                                              const QString& candidateUrl) const
{
    const QString candidate = candidateUrl.trimmed();
    if (!candidate.isEmpty())
        return candidate;
    const QString stored = m_rtspProbeUrls.value(previewId).trimmed();
    if (!stored.isEmpty())
        return stored;
    if (m_registry && !registeredCameraId.isEmpty()) {
        const QString own =
            m_registry->cameraById(registeredCameraId).value(QStringLiteral("rtspUrl")).toString().trimmed();
        if (!own.isEmpty())
            return own;
    }
    return defaultCameraRtspUrl();
}

// ---- activation ----

void CameraManager::connectWirelessCamera()
{
    if (m_registry && m_registry->wirelessCount() > 0) {
        for (const QVariant& v : m_registry->cameras()) {
            const QVariantMap record = v.toMap();
            if (record.value(kType).toString() != kWireless)
                continue;
            activateWirelessCamera(record.value(QStringLiteral("registeredCameraId")).toString(),
                                   record.value(QStringLiteral("displayName")).toString(),
                                   record.value(QStringLiteral("rtspUrl")).toString());
            return;
        }
    }
    activateWirelessCamera({}, {}, {});
}

void CameraManager::activateWirelessCamera(const QString& registeredCameraId, const QString& displayName,
                                           const QString& rtspUrl)
{
    const QString& R = registeredCameraId;
    const QString P = (m_registry && !R.isEmpty()) ? m_registry->previewCameraId(R)
                                                   : QString::fromLatin1(kFixedWirelessCameraId);
    const QString S = expectedWirelessSsid(R);

    // The link.
    if (!R.isEmpty() && !wirelessSystemLinkOk(R)) {
        dropWirelessConnectingOnLinkDown(R, P,
                                         m_rtspProbeDeadlines.contains(P) || m_rtspReadyPreviewIds.contains(P));
        return;
    }

    // The readiness wait.
    if (!P.isEmpty() && m_rtspProbeDeadlines.contains(P) && !m_rtspReadyPreviewIds.contains(P)) {
        if (!R.isEmpty())
            ensureWirelessConnectingTile(R);
        qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-preview-skip reason=rtsp-not-ready"),
                                                        QStringLiteral("previewId="), P, QStringLiteral("regId="), R,
                                                        QStringLiteral("ssid="), S});
        return;
    }

    // The gate.
    const QString reason = wirelessActivationHoldReason(wirelessGateReason(), m_associationRetryPreviewIds.contains(P),
                                                        m_rtspReadyPreviewIds.contains(P));
    if (!reason.isEmpty()) {
        const qint64 elapsed = cameraAssociationElapsedMs();
        const int settleLeft = settleLeftMs(elapsed);
        qCInfo(lcCameraManager).noquote()
            << wirelessPreviewHeldLogLine(reason, P, R, S, settleLeft, elapsed, m_players.contains(P));
        m_associationReconnectPending = true;
        if (reason == QLatin1String("settle-left")) {
            const SettleFlushPlan plan = planSettleFlush(settleLeft, m_associationFlushTimerArmed);
            if (plan.action == SettleFlushAction::PostNow) {
                QTimer::singleShot(0, this, [this] { flushWirelessAssociationReconnect(); });
            } else if (plan.action == SettleFlushAction::StartTimer) {
                m_associationFlushTimerArmed = true;
                QTimer::singleShot(plan.delayMs, this, [this] {
                    m_associationFlushTimerArmed = false;
                    flushWirelessAssociationReconnect();
                });
            }
        }
        if (!R.isEmpty())
            ensureWirelessConnectingTile(R);
        return;
    }

    clearWirelessGrace(R);

    // An existing entry.
    const bool hadPlayer = m_players.contains(P);
    const int idx = activeIndexOf(P);
    // Replacing the camera's placeholder tile with its player's tile keeps
    // the camera selected (the deactivation in between hands the selection on).
    bool keepSelected = false;
    if (hadPlayer || idx >= 0) {
        const bool inError = idx >= 0 && m_activeCameras.at(idx).toMap().value(kStatus).toString() == kError;
        if (!inError && hadPlayer) {
            qCInfo(lcCameraManager).noquote()
                << logPieces({QStringLiteral("wireless-preview-skip reason=player-in-flight"),
                              QStringLiteral("previewId="), P, QStringLiteral("regId="), R, QStringLiteral("ssid="), S});
            return;
        }
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-preview-teardown"),
             inError ? QStringLiteral("reason=restart-after-error") : QStringLiteral("reason=replace-placeholder"),
             QStringLiteral("previewId="), P, QStringLiteral("regId="), R, QStringLiteral("ssid="), S,
             QStringLiteral("hadPlayer="), boolText(hadPlayer)});
        if (hadPlayer) {
            // An erroring player goes; the preview returns through the
            // association reconnect and the readiness wait.
            qCInfo(lcCameraManager).noquote()
                << logPieces({QStringLiteral("wireless-preview-skip reason=teardown"), QStringLiteral("previewId="), P,
                              QStringLiteral("regId="), R, QStringLiteral("ssid="), S});
            m_wirelessTeardownInProgress = true;
            deactivateCamera(P);
            m_wirelessTeardownInProgress = false;
            m_associationReconnectPending = true;
            QTimer::singleShot(0, this, [this] { flushWirelessAssociationReconnect(); });
            if (!R.isEmpty())
                ensureWirelessConnectingTile(R);
            return;
        }
        // A placeholder: the deactivation forgets the readiness state, which
        // the player start below still needs.
        const bool wasReady = m_rtspReadyPreviewIds.contains(P);
        const bool wasWaiting = m_rtspProbeDeadlines.contains(P);
        const qint64 deadline = m_rtspProbeDeadlines.value(P);
        const QString waitRegId = m_rtspProbeRegIds.value(P);
        const QString waitUrl = m_rtspProbeUrls.value(P);
        keepSelected = m_selectedCameraId == P;
        deactivateCamera(P);
        if (wasWaiting) {
            m_rtspProbeDeadlines.insert(P, deadline);
            m_rtspProbeRegIds.insert(P, waitRegId);
            m_rtspProbeUrls.insert(P, waitUrl);
            armWirelessRtspProbeCap(P);
        }
        if (wasReady)
            m_rtspReadyPreviewIds.insert(P);
    }

    m_wirelessNameSyncDone = false;

    if (m_reconnectingPreviewId.isEmpty() || m_reconnectingPreviewId != P) {
        if (m_statusKind == 2 && isTransientStatusText(m_statusSource))
            setStatusMessage(QString());
    }

    if (m_activeCameras.size() >= kMaxActiveCameras) {
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "최대 %1대까지 표시할 수 있습니다"),
                              {QString::number(kMaxActiveCameras)});
        return;
    }

    QString url = rtspUrl.trimmed();
    if (url.isEmpty())
        url = defaultCameraRtspUrl();

    if (!m_rtspReadyPreviewIds.contains(P)) {
        enqueueWirelessRtspProbe(P, R, url, false);
        return;
    }
    // Each readiness report allows one player start.
    m_rtspReadyPreviewIds.remove(P);

    const QString trimmedName = displayName.trimmed();
    QString name;
    if (m_registry && !R.isEmpty() && m_registry->cameraById(R).value(QStringLiteral("nameUserEdited")).toBool())
        name = trimmedName.isEmpty() ? CameraRegistry::defaultWirelessName() : trimmedName;
    else
        name = (m_registry ? m_registry->isWirelessSsidDisplayName(trimmedName) : isWirelessSsidDisplayName(trimmedName))
                   ? trimmedName
                   : CameraRegistry::defaultWirelessName();

    auto* player = new mavo::video::CameraPreviewPlayer(m_imageProvider, P, this);
    m_slotPreviews->wirePlayerSignals(player);
    m_players.insert(P, player);

    appendWirelessTile(P, name, kConnecting, R, R.isEmpty() || wirelessSystemLinkOk(R));
    if (m_selectedCameraId.isEmpty() || keepSelected)
        selectCamera(P);

    if (player->startRtsp(url, kRtspStartTimeoutMs)) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-preview-start reason=activate-wireless"), QStringLiteral("previewId="),
                          P, QStringLiteral("regId="), R, QStringLiteral("ssid="), S});
        m_inputModes->applyPreviewOutputToPlayer(P);
        if (!m_reconnectingPreviewId.isEmpty() && m_reconnectingPreviewId == P)
            setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 재연결 중…"));
        Q_EMIT activeCamerasChanged();
        return;
    }

    qCWarning(lcCameraManager).noquote()
        << logPieces({QStringLiteral("wireless-preview-skip reason=startRtsp-false"), QStringLiteral("previewId="), P,
                      QStringLiteral("regId="), R, QStringLiteral("ssid="), S});
    if (!m_reconnectingPreviewId.isEmpty() && m_reconnectingPreviewId == P) {
        m_reconnectingPreviewId.clear();
        if (m_statusKind == 2 && isTransientStatusText(m_statusSource))
            setStatusMessage(QString());
    }
    if (auto* failed = m_players.take(P)) {
        m_slotPreviews->unwirePlayerSignals(failed);
        failed->stop();
        failed->deleteLater();
    }
    enqueueWirelessRtspProbe(P, R, url, false);
    Q_EMIT activeCamerasChanged();
    updateWirelessReconnectTimer();
}

// ---- tiles ----

void CameraManager::appendWirelessTile(const QString& previewId, const QString& name, const QString& status,
                                       const QString& registeredCameraId, bool linkOk)
{
    appendActiveCamera(previewId, name, kWireless, status, registeredCameraId);
    QVariantMap entry = m_activeCameras.last().toMap();
    entry.insert(QStringLiteral("expectedSsid"), expectedWirelessSsid(registeredCameraId));
    entry.insert(QStringLiteral("wifiLinkOk"), linkOk);
    m_activeCameras.last() = entry;
}

void CameraManager::ensureWirelessConnectingTile(const QString& registeredCameraId)
{
    if (!m_registry || registeredCameraId.isEmpty())
        return;
    const QString& R = registeredCameraId;
    const QString P = m_registry->previewCameraId(R);
    if (P.isEmpty())
        return;
    const QString name = m_registry->displayNameForUiOf(R);
    const QString S = expectedWirelessSsid(R);
    const bool linkOk = wirelessSystemLinkOk(R);
    const auto logTileConnecting = [&](const QString& prevStatus) {
        qCInfo(lcCameraManager).noquote()
            << logPieces({QStringLiteral("wireless-tile-connecting"), QStringLiteral("regId="), R,
                          QStringLiteral("previewId="), P, QStringLiteral("ssid="), S, QStringLiteral("hadPlayer="),
                          boolText(m_players.contains(P)), QStringLiteral("prevStatus="), prevStatus});
    };
    const int idx = activeIndexOf(P);
    if (idx >= 0) {
        QVariantMap entry = m_activeCameras.at(idx).toMap();
        const QString prevStatus = entry.value(kStatus).toString();
        bool changed = false;
        if (prevStatus != kConnecting) {
            entry.insert(kStatus, kConnecting);
            changed = true;
        }
        if (!name.isEmpty() && name != entry.value(QStringLiteral("name")).toString()) {
            entry.insert(QStringLiteral("name"), name);
            changed = true;
        }
        if (S != entry.value(QStringLiteral("expectedSsid")).toString()) {
            entry.insert(QStringLiteral("expectedSsid"), S);
            changed = true;
        }
        if (!entry.contains(QStringLiteral("wifiLinkOk")) || linkOk != entry.value(QStringLiteral("wifiLinkOk")).toBool()) {
            entry.insert(QStringLiteral("wifiLinkOk"), linkOk);
            changed = true;
        }
        if (changed) {
            m_activeCameras[idx] = entry;
            logTileConnecting(prevStatus);
            Q_EMIT activeCamerasChanged();
        }
        updateWirelessReconnectTimer();
        return;
    }
    if (m_activeCameras.size() >= kMaxActiveCameras)
        return;
    appendWirelessTile(P, name, kConnecting, R, linkOk);
    logTileConnecting(QString());
    Q_EMIT activeCamerasChanged();
    updateWirelessReconnectTimer();
}

void CameraManager::ensureWirelessErrorTile(const QString& registeredCameraId)
{
    if (!m_registry || registeredCameraId.isEmpty())
        return;
    const QString& R = registeredCameraId;
    if (R == m_pendingRegId) {
        ensureWirelessConnectingTile(R);
        return;
    }
    clearWirelessGrace(R);
    const QString P = m_registry->previewCameraId(R);
    if (P.isEmpty())
        return;
    if (m_rtspProbeDeadlines.contains(P)) {
        ensureWirelessConnectingTile(R);
        return;
    }
    if (m_players.contains(P))
        m_slotPreviews->teardownPlayer(P);
    const QString name = m_registry->displayNameForUiOf(R);
    const QString S = expectedWirelessSsid(R);
    const bool linkOk = wirelessSystemLinkOk(R);
    const int idx = activeIndexOf(P);
    if (idx >= 0) {
        QVariantMap entry = m_activeCameras.at(idx).toMap();
        const QVariantMap before = entry;
        entry.insert(kStatus, kError);
        if (!name.isEmpty())
            entry.insert(QStringLiteral("name"), name);
        entry.insert(QStringLiteral("expectedSsid"), S);
        entry.insert(QStringLiteral("wifiLinkOk"), linkOk);
        if (entry != before) {
            m_activeCameras[idx] = entry;
            Q_EMIT activeCamerasChanged();
        }
        updateWirelessReconnectTimer();
        return;
    }
    if (m_activeCameras.size() >= kMaxActiveCameras)
        return;
    appendWirelessTile(P, name, kError, R, linkOk);
    Q_EMIT activeCamerasChanged();
    updateWirelessReconnectTimer();
}

void CameraManager::dropWirelessConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                                     bool prevLinkOk)
{
    const QString& R = registeredCameraId;
    const bool hadProbeWait = !previewId.isEmpty() && m_rtspProbeDeadlines.contains(previewId);
    cancelWirelessRtspProbe(previewId);
    if (R == m_pendingRegId || wirelessGraceActive(R)) {
        if (!R.isEmpty())
            ensureWirelessConnectingTile(R);
        return;
    }
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-link-down-drop-connecting"), QStringLiteral("regId="), R, QStringLiteral("previewId="),
         previewId, QStringLiteral("ssid="), expectedWirelessSsid(R), QStringLiteral("hadProbeWait="),
         boolText(hadProbeWait), QStringLiteral("prevLinkOk="), boolText(prevLinkOk)});
    if (!R.isEmpty())
        ensureWirelessErrorTile(R);
}

// ---- first-connect grace of a wireless camera ----

bool CameraManager::wirelessGraceActive(const QString& registeredCameraId) const
{
    // A connect the manager started counts as inside the grace until its
    // reachability result.
    if (!registeredCameraId.isEmpty() && registeredCameraId == m_pendingRegId)
        return true;
    return m_slotPreviews->isFirstConnectGraceActive(registeredCameraId);
}

void CameraManager::armWirelessGrace(const QString& registeredCameraId)
{
    m_slotPreviews->armFirstConnectGrace(registeredCameraId);
    updateWirelessReconnectTimer();
}

void CameraManager::clearWirelessGrace(const QString& registeredCameraId)
{
    if (m_slotPreviews->clearFirstConnectGrace(registeredCameraId))
        m_slotPreviews->bumpFirstConnectDeferEpoch();
}

void CameraManager::pruneWirelessGraces()
{
    m_slotPreviews->pruneFirstConnectGrace();
    // The connect a grace covered is over once the grace is: its
    // reachability result no longer holds the camera back.
    if (!m_pendingRegId.isEmpty() && !m_slotPreviews->hasFirstConnectGrace(m_pendingRegId)) {
        const QString regId = m_pendingRegId;
        m_pendingRegId.clear();
        m_slotPreviews->bumpFirstConnectDeferEpoch();
        if (m_registry && !wirelessSystemLinkOk(regId))
            dropWirelessConnectingOnLinkDown(regId, m_registry->previewCameraId(regId), false);
    }
}

// ---- the wireless player ----

void CameraManager::onWirelessPlayerError(const QString& cameraId, const QString& reg, const QString& message)
{
    if (tryReturnToRtspProbe(cameraId, reg, message) || m_rtspProbeDeadlines.contains(cameraId)) {
        if (activeIndexOf(cameraId) < 0) {
            if (!reg.isEmpty())
                ensureWirelessConnectingTile(reg);
        } else {
            setCameraStatus(cameraId, kConnecting);
        }
        Q_EMIT activeCamerasChanged();
        return;
    }
    if (m_reconnectingPreviewId == cameraId)
        m_reconnectingPreviewId.clear();
    if (m_statusKind == 2 && isTransientStatusText(m_statusSource))
        setStatusMessage(QString());
    deactivateCamera(cameraId);
    if (!reg.isEmpty()) {
        if (wirelessGraceActive(reg))
            ensureWirelessConnectingTile(reg);
        else
            ensureWirelessErrorTile(reg);
    }
}

void CameraManager::onWirelessPreviewStreaming(const QString& cameraId, const QString& reg)
{
    qCInfo(lcCameraManager, "wireless-preview-streaming cameraId=%s regId=%s", qUtf8Printable(cameraId),
           qUtf8Printable(reg));
    m_associationRetryPreviewIds.remove(cameraId);
    cancelWirelessRtspProbe(cameraId);
    if (m_reconnectingPreviewId == cameraId && !cameraId.isEmpty()) {
        setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "연결되었습니다"));
        m_reconnectingPreviewId.clear();
    } else if (m_statusKind == 2 && isTransientStatusText(m_statusSource)) {
        setStatusMessage(QString());
    }
    // The network name follows the camera once it streams.
    if (m_wifiConnect && expectedWirelessSsid(reg).isEmpty()) {
        const QString connected = m_wifiConnect->connectedSsid().trimmed();
        if (WifiConnectService::isCameraSsid(connected))
            applyWirelessSsidIdentity(reg, connected);
    }
    if (!m_registry || reg.isEmpty()) {
        syncWirelessNameFromSsid();
    } else if (wirelessDisplayNameNeedsSsid(reg)) {
        cancelWirelessSsidFetch();
        m_wirelessNameSyncDone = false;
        requestWirelessSsid(reg);
    } else {
        refreshWirelessCameraName(reg);
        m_wirelessNameSyncDone = true;
    }
}

void CameraManager::forgetWirelessPreview(const QString& cameraId)
{
    if (cameraTypeOf(cameraId) != kWireless && !m_rtspProbeDeadlines.contains(cameraId)
        && !m_rtspReadyPreviewIds.contains(cameraId))
        return;
    cancelWirelessRtspProbe(cameraId);
    cancelWirelessSsidFetch();
}

} // namespace mavo::app
