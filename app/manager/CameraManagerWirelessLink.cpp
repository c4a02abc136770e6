// The wireless link: whether the PC is on the camera's network, the watch
// that runs every 3000 ms while a slot holds a wireless camera, and the
// association reconnect that re-queues the slot cameras once the PC is back
// on the network, latched while a Wi-Fi transition or a slot sync runs.
#include "manager/CameraManager.h"
#include "manager/slotpreviews/SlotPreviews.h"
#include "manager/discovery/DeviceDiscovery.h"

#include "manager/ManagerText.h"
#include "manager/WirelessRtspRules.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include <QTimer>

namespace mavo::app {

namespace {

const QString kWireless = QStringLiteral("wireless");

} // namespace

// Walks the slots in layout order and pairs each registered camera id with a copy of its registry
// record. Empty slots, ids the registry has no record for and non-wireless cameras drop out. An id
// held by two slots would be listed twice, since nothing here removes duplicates.
QList<QPair<QString, QVariantMap>> CameraManager::slotWirelessRegistrations() const
{
    QList<QPair<QString, QVariantMap>> held;
    if (!m_layoutController || !m_registry)
        return held;
    for (const QVariant& s : m_layoutController->layoutSlots()) {
        const QString R = s.toMap().value(QStringLiteral("registeredCameraId")).toString();
        if (R.isEmpty())
            continue;
        const QVariantMap record = m_registry->cameraById(R);
        if (!record.isEmpty() && record.value(QStringLiteral("type")).toString() == kWireless)
            held.append({R, record});
    }
    return held;
}

// Compares the PC's current SSID with the one expected for the camera. With no Wi-Fi service there
// is nothing to check, so the link counts as up and callers go straight on to the preview.
bool CameraManager::wirelessSystemLinkOk(const QString& registeredCameraId) const
{
    if (!m_wifiConnect)
        return true;
    const QString connected = m_wifiConnect->connectedSsid().trimmed();
    const QString expected = expectedWirelessSsid(registeredCameraId);
    // With no expected name known, a connected network that isCameraSsid() accepts will do.
    // Otherwise the names must match apart from case: connected "CAM-a1" satisfies expected
    // "cam-A1", while an empty SSID fails.
    if (expected.isEmpty())
        return WifiConnectService::isCameraSsid(connected);
    return !connected.isEmpty() && connected.compare(expected, Qt::CaseInsensitive) == 0;
}

bool CameraManager::registeredCameraLinkOk(const QString& registeredCameraId) const
{
    const QString id = registeredCameraId.trimmed();
    if (id.isEmpty() || !m_registry)
        return false;
    const QVariantMap record = m_registry->cameraById(id);
    if (record.isEmpty())
        return false;
    if (record.value(QStringLiteral("type")).toString() == kWireless)
        return wirelessSystemLinkOk(id);
    // A suppressed camera is not started again, so its slot shows an error
    // however present its device is; a registration that is not bound to a
    // listed device (offline, unbound, keyed by caps) has no link either.
    return !wiredAutoActivateSuppressed(id) && !wiredDeviceIdFor(id).isEmpty();
}

// Covers both halves of a connect attempt: the join itself, while m_pendingRegId holds this
// camera, and then the readiness wait, while its preview id has a probe deadline but is not yet in
// m_rtspReadyPreviewIds.
bool CameraManager::wirelessWifiConnectPending(const QString& registeredCameraId) const
{
    if (!registeredCameraId.isEmpty() && registeredCameraId == m_pendingRegId)
        return true;
    if (!m_registry || registeredCameraId.isEmpty())
        return false;
    const QString P = m_registry->previewCameraId(registeredCameraId);
    return !P.isEmpty() && m_rtspProbeDeadlines.contains(P) && !m_rtspReadyPreviewIds.contains(P);
}

// Three of the signals end in refreshWirelessLinkState(), which works from the current state, so
// it does not matter which arrives first. The connections are not unique ones: calling this twice
// for the same service would run the handlers twice per signal.
void CameraManager::connectWifiConnectService()
{
    if (!m_wifiConnect)
        return;
    WifiConnectService* service = m_wifiConnect;
    connect(service, &WifiConnectService::connectedSsidChanged, this, &CameraManager::refreshWirelessLinkState);
    connect(service, &WifiConnectService::cameraReachableChanged, this, &CameraManager::refreshWirelessLinkState);
    connect(service, &WifiConnectService::osConnectFinished, this, &CameraManager::onWifiOsConnectFinished);
    connect(service, &WifiConnectService::cameraReachabilityFinished, this,
            &CameraManager::onCameraReachabilityFinished);
    connect(service, &WifiConnectService::connectionStatusRefreshed, this, &CameraManager::refreshWirelessLinkState);
    connect(service, &WifiConnectService::wifiRadioEnableFinished, this, &CameraManager::onWifiRadioEnableFinished);
}

void CameraManager::refreshWirelessLinkState()
{
    if (!m_layoutController || !m_registry)
        return;
    syncRegistryWirelessOnline();
    bool wanted = false;
    for (const auto& [R, record] : slotWirelessRegistrations()) {
        const bool linkOk = wirelessSystemLinkOk(R);
        const QString P = m_registry->previewCameraId(R);
        const int idx = activeIndexOf(P);
        bool prevLinkOk = false;
        if (idx >= 0) {
            QVariantMap entry = m_activeCameras.at(idx).toMap();
            prevLinkOk = entry.value(QStringLiteral("wifiLinkOk")).toBool();
            const QString expected = expectedWirelessSsid(R);
            bool changed = false;
            // A tile without a wifiLinkOk field reads as false, the same as a link that is down.
            // The contains() test makes the first pass store the field even when the link is down.
            if (!entry.contains(QStringLiteral("wifiLinkOk")) || prevLinkOk != linkOk) {
                entry.insert(QStringLiteral("wifiLinkOk"), linkOk);
                changed = true;
            }
            if (entry.value(QStringLiteral("expectedSsid")).toString() != expected) {
                entry.insert(QStringLiteral("expectedSsid"), expected);
                changed = true;
            }
            if (changed) {
                m_activeCameras[idx] = entry;
                Q_EMIT activeCamerasChanged();
            }
        }
        if (linkOk) {
            // An error tile on a working link (the stream dropped, or the
            // readiness cap ran out) is tried again at the watch's pace, so
            // the preview returns once the camera serves again.
            const bool retryError = idx >= 0 && !m_players.contains(P) && !m_rtspProbeDeadlines.contains(P)
                && m_activeCameras.at(idx).toMap().value(QStringLiteral("status")).toString() == QLatin1String("error");
            // prevLinkOk still holds the value from before this pass, so a tile whose link has
            // just come up with no player is fresh once. On the next tick prevLinkOk is true, and
            // from then on only retryError can ask again for that tile.
            const bool fresh = idx < 0 || (!prevLinkOk && !m_players.contains(P));
            if (R == m_wifiPromptRegId || fresh)
                dismissWirelessWifiPasswordPrompt(R);
            if (fresh || retryError)
                wanted = true;
        } else {
            dropWirelessConnectingOnLinkDown(R, P, prevLinkOk);
        }
    }
    // One request covers all slots, and it is made even when wanted is false: that call still
    // flushes an earlier latched reconnect and starts or stops the watch.
    requestWirelessAssociationReconnect(wanted);
}

// One tick of the watch. If the status refresh is still pending when refreshWirelessLinkState()
// runs below, a wanted reconnect is latched, and the connectionStatusRefreshed signal brings the
// link check round again.
void CameraManager::onWirelessReconnectTimer()
{
    pruneWirelessGraces();
    if (m_wifiConnect)
        m_wifiConnect->refreshConnectionStatus();
    m_discovery->scheduleRefresh();
    refreshWirelessLinkState();
}

// Can be called as often as needed. The isActive() checks matter because QTimer::start() on a
// running timer restarts the interval, and frequent calls would keep pushing the next tick away.
void CameraManager::updateWirelessReconnectTimer()
{
    if (!m_wirelessReconnectTimer || !m_layoutController || !m_registry)
        return;
    const bool mustRun = m_slotPreviews->anyFirstConnectGrace() || !slotWirelessRegistrations().isEmpty();
    if (mustRun && !m_wirelessReconnectTimer->isActive()) {
        m_wirelessReconnectTimer->start();
        qCInfo(lcCameraManager).noquote() << "Wireless auto-reconnect timer started (interval" << 3000 << "ms)";
    } else if (!mustRun && m_wirelessReconnectTimer->isActive()) {
        m_wirelessReconnectTimer->stop();
        qCInfo(lcCameraManager).noquote() << "Wireless auto-reconnect timer stopped";
    }
}

// Runs the association reconnect now, or latches it in m_associationReconnectPending when
// something is in the way. With wanted false it asks for nothing new but gives an older latch its
// chance.
void CameraManager::requestWirelessAssociationReconnect(bool wanted)
{
    const bool statusPending = m_wifiConnect && m_wifiConnect->statusRefreshPending();
    const bool held = wirelessGateHeld();
    const qint64 e = cameraAssociationElapsedMs();
    if (!wanted) {
        flushWirelessAssociationReconnect();
        updateWirelessReconnectTimer();
        return;
    }
    // e is the age of the camera association in milliseconds. From 0 to 999 counts as still
    // settling, and a negative value does not block. So e = 400 latches, while e = 1000 or e = -1
    // gets past this test.
    if (statusPending || held || m_slotPreviews->syncInProgress() || m_wirelessTeardownInProgress || (e >= 0 && e <= 999)) {
        m_associationReconnectPending = true;
        const int settleLeft = settleLeftMs(e);
        QString reason = wirelessGateReason();
        if (reason.isEmpty())
            reason = QStringLiteral("slot-sync");
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-association-reconnect-latched"), QStringLiteral("syncing="),
             boolText(m_slotPreviews->syncInProgress()), QStringLiteral("statusPending="), boolText(statusPending),
             QStringLiteral("held="), boolText(held), QStringLiteral("reason="), reason, QStringLiteral("settleLeftMs="),
             QString::number(settleLeft), QStringLiteral("elapsedMs="), QString::number(e),
             QStringLiteral("pendingRegId="), m_pendingRegId, QStringLiteral("ssid="),
             m_wifiConnect ? m_wifiConnect->connectedSsid() : QString()});
        // Settling ends with time alone, so a timer can finish it. The other reasons have no known
        // end and wait for a later request or flush.
        if (reason == QLatin1String("settle-left"))
            scheduleWirelessAssociationFlush(settleLeft);
        updateWirelessReconnectTimer();
        return;
    }
    // Cleared before the call, because performWirelessAssociationReconnect() checks the gate again
    // and may set the latch itself.
    m_associationReconnectPending = false;
    performWirelessAssociationReconnect();
}

void CameraManager::scheduleWirelessAssociationFlush(int delayMs)
{
    m_associationReconnectPending = true;
    if (delayMs >= 1) {
        // While a delayed flush is armed, further calls join it and their delay is ignored: after
        // a call with 600, a call with 300 adds no timer.
        if (m_associationFlushTimerArmed)
            return;
        m_associationFlushTimerArmed = true;
        QTimer::singleShot(delayMs, this, [this] {
            // The flag drops before the flush so that the flush can arm a new timer if the
            // association is still settling.
            m_associationFlushTimerArmed = false;
            flushWirelessAssociationReconnect();
        });
        return;
    }
    // A delay of 0 or less still goes through the event loop, so the flush does not run inside the
    // caller. Several may queue up; once one has cleared the latch, the rest return early.
    QTimer::singleShot(0, this, [this] { flushWirelessAssociationReconnect(); });
}

// Runs a latched reconnect if nothing holds it back any more. The conditions repeat those in
// requestWirelessAssociationReconnect(), because they may have changed since the latch was set;
// when one still applies, the latch stays for the next attempt.
void CameraManager::flushWirelessAssociationReconnect()
{
    const bool statusPending = m_wifiConnect && m_wifiConnect->statusRefreshPending();
    const bool held = wirelessGateHeld();
    const qint64 e = cameraAssociationElapsedMs();
    if (!m_associationReconnectPending || statusPending || m_wirelessTeardownInProgress || held
        || m_slotPreviews->syncInProgress() || (e >= 0 && e <= 999)) {
        if (m_associationReconnectPending && wirelessGateReason() == QLatin1String("settle-left"))
            scheduleWirelessAssociationFlush(settleLeftMs(e));
        return;
    }
    m_associationReconnectPending = false;
    qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-association-reconnect-flush"),
                                                    QStringLiteral("ssid="),
                                                    m_wifiConnect ? m_wifiConnect->connectedSsid() : QString(),
                                                    QStringLiteral("elapsedMs="), QString::number(e)});
    performWirelessAssociationReconnect();
}

// Tests the gate once more before touching a camera, then decides for each wireless slot camera
// whether to skip it, drop its connecting state or queue a readiness probe. Players are not
// started here.
void CameraManager::performWirelessAssociationReconnect()
{
    if (!m_layoutController || !m_registry)
        return;
    const QString reason = wirelessGateReason();
    if (m_slotPreviews->syncInProgress() || !reason.isEmpty()) {
        m_associationReconnectPending = true;
        const qint64 e = cameraAssociationElapsedMs();
        const int settleLeft = settleLeftMs(e);
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-association-reconnect-latched"), QStringLiteral("reason="),
             reason.isEmpty() ? QStringLiteral("reconnect-during-slot-sync") : reason, QStringLiteral("settleLeftMs="),
             QString::number(settleLeft), QStringLiteral("elapsedMs="), QString::number(e)});
        if (reason == QLatin1String("settle-left"))
            scheduleWirelessAssociationFlush(settleLeft);
        return;
    }
    QString target;
    QString rejoinRegId;
    if (m_settingsStore && m_settingsStore->hasPendingWifiRejoin()) {
        const QVariantMap rejoin = m_settingsStore->pendingWifiRejoin();
        target = rejoin.value(QStringLiteral("targetSsid")).toString().trimmed();
        rejoinRegId = rejoin.value(QStringLiteral("registeredCameraId")).toString().trimmed();
    }
    const QString connected = m_wifiConnect ? m_wifiConnect->connectedSsid() : QString();
    for (const auto& [R, record] : slotWirelessRegistrations()) {
        // A stored rejoin holds back the camera it names, or all of them when it names none, until
        // the PC is on the target network or the camera answers. With target "A" and the PC on
        // "B", the camera is skipped unless cameraReachable() is true.
        if (!target.isEmpty() && (rejoinRegId.isEmpty() || rejoinRegId == R)) {
            const bool rejoined = target == connected || (m_wifiConnect && m_wifiConnect->cameraReachable());
            if (!rejoined)
                continue;
        }
        const QString P = m_registry->previewCameraId(R);
        const QString S = expectedWirelessSsid(R);
        if (!wirelessSystemLinkOk(R)) {
            qCInfo(lcCameraManager).noquote() << logPieces(
                {QStringLiteral("wireless-preview-skip reason=link-down"), QStringLiteral("regId="), R,
                 QStringLiteral("ssid="), S});
            dropWirelessConnectingOnLinkDown(R, P, m_rtspProbeDeadlines.contains(P));
            continue;
        }
        if (P.isEmpty())
            continue;
        // A player or a running probe means the preview is already on its way. The watch can bring
        // the same camera here repeatedly, and this test keeps it from being queued again.
        if (!m_players.contains(P) && !m_rtspProbeDeadlines.contains(P)) {
            qCInfo(lcCameraManager).noquote() << logPieces(
                {QStringLiteral("wireless-preview-start reason=association-reconnect"), QStringLiteral("previewId="), P,
                 QStringLiteral("regId="), R, QStringLiteral("ssid="), S, QStringLiteral("connectedSsid="), connected,
                 QStringLiteral("preview=wait-rtsp-ready")});
            enqueueWirelessRtspProbe(P, R, record.value(QStringLiteral("rtspUrl")).toString(), true);
            m_associationRetryPreviewIds.insert(P);
        } else {
            qCInfo(lcCameraManager).noquote() << logPieces(
                {QStringLiteral("wireless-preview-skip"),
                 m_players.contains(P) ? QStringLiteral("reason=player-in-flight")
                                       : QStringLiteral("reason=post-associate-retry-pending"),
                 QStringLiteral("previewId="), P, QStringLiteral("regId="), R, QStringLiteral("ssid="), S});
        }
    }
    updateWirelessReconnectTimer();
}

// Takes a preview id, not a registration id. Tears the active camera down and activates it again
// from its registry record; ids that are not active or not wireless are ignored, as is a repeat
// for the id already in m_reconnectingPreviewId.
void CameraManager::reconnectWirelessCamera(const QString& cameraId)
{
    const int idx = activeIndexOf(cameraId);
    if (idx < 0 || m_activeCameras.at(idx).toMap().value(QStringLiteral("type")).toString() != kWireless)
        return;
    if (!m_reconnectingPreviewId.isEmpty() && m_reconnectingPreviewId == cameraId)
        return;
    // Read before deactivateCamera(), after which idx may no longer point at this camera.
    const QString R = m_activeCameras.at(idx).toMap().value(QStringLiteral("registeredCameraId")).toString();
    m_reconnectingPreviewId = cameraId;
    setTranslatableStatus(QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 재연결 중…"));
    deactivateCamera(cameraId);
    if (!m_registry || R.isEmpty())
        activateWirelessCamera({}, {}, {});
    else
        activateWirelessCamera(R, m_registry->displayNameForUiOf(R),
                               m_registry->cameraById(R).value(QStringLiteral("rtspUrl")).toString());
    updateWirelessReconnectTimer();
}

} // namespace mavo::app
