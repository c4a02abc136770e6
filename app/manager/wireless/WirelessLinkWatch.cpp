#include "manager/wireless/WirelessLinkWatch.h"
#include "manager/ManagerLog.h"
#include "manager/core/PreviewPlayers.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/ShownCameras.h"

#include "manager/ManagerText.h"
#include "manager/wireless/WirelessRtspRules.h"
#include "manager/core/ManagerServices.h"
#include "manager/slotpreviews/SlotPreviews.h"
#include "manager/wireless/WirelessLinkHost.h"
#include "manager/wireless/WirelessRtspReadiness.h"
#include "manager/wireless/WirelessTileKeys.h"
#include "manager/wireless/WirelessWifiAction.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include <QHash>
#include <QTimer>

namespace mavo::app {

namespace {

using namespace wirelesstile;

} // namespace

WirelessLinkWatch::WirelessLinkWatch(const ManagerServices& services, ShownCameras& shown, const PreviewPlayers& players,
                                     const SlotPreviews& previews, FirstConnectGraces& graces, WirelessLinkHost* lifecycle,
                                     WirelessRtspReadiness* readiness, WirelessWifiAction* wifiAction, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shown(shown)
    , m_players(players)
    , m_previews(previews)
    , m_graces(graces)
    , m_lifecycle(lifecycle)
    , m_readiness(readiness)
    , m_wifiAction(wifiAction)
    , m_wirelessReconnectTimer(new QTimer(this))
{
    m_wirelessReconnectTimer->setObjectName(QStringLiteral("wirelessReconnectTimer"));
    m_wirelessReconnectTimer->setInterval(3000);
    connect(m_wirelessReconnectTimer, &QTimer::timeout, this, &WirelessLinkWatch::onWirelessReconnectTimer);
}

WirelessLinkWatch::~WirelessLinkWatch() = default;

void WirelessLinkWatch::setInterval(int ms)
{
    m_wirelessReconnectTimer->setInterval(ms);
}

void WirelessLinkWatch::stop()
{
    m_wirelessReconnectTimer->stop();
}

QList<QPair<QString, QVariantMap>> WirelessLinkWatch::slotWirelessRegistrations() const
{
    QList<QPair<QString, QVariantMap>> held;
    SlotLayoutController* layout = m_services.layout.data();
    CameraRegistry* registry = m_services.registry.data();
    if (!layout || !registry)
        return held;
    for (const QVariant& s : layout->layoutSlots()) {
        const QString R = s.toMap().value(QStringLiteral("registeredCameraId")).toString();
        if (R.isEmpty())
            continue;
        const QVariantMap record = registry->cameraById(R);
        if (!record.isEmpty() && record.value(kType).toString() == kWireless)
            held.append({R, record});
    }
    return held;
}


void WirelessLinkWatch::syncRegistryWirelessOnline()
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry)
        return;
    QHash<QString, bool> states;
    for (const QVariant& v : registry->cameras()) {
        const QVariantMap record = v.toMap();
        const QString id = record.value(QStringLiteral("registeredCameraId")).toString();
        if (record.value(kType).toString() == kWireless && !id.isEmpty())
            states.insert(id, m_lifecycle->wirelessSystemLinkOk(id));
    }
    registry->applyWirelessOnlineStates(states);
}


void WirelessLinkWatch::refreshWirelessLinkState()
{
    CameraRegistry* registry = m_services.registry.data();
    if (!m_services.layout.data() || !registry)
        return;
    syncRegistryWirelessOnline();
    bool wanted = false;
    for (const auto& [R, record] : slotWirelessRegistrations()) {
        const bool linkOk = m_lifecycle->wirelessSystemLinkOk(R);
        const QString P = m_services.registry.data()->previewCameraId(R);
        const int idx = m_shown.indexOf(P);
        bool prevLinkOk = false;
        if (idx >= 0) {
            ShownCamera camera = m_shown.at(idx);
            prevLinkOk = camera.wifiLinkOk.value_or(false);
            const QString expected = m_lifecycle->expectedWirelessSsid(R);
            camera.wifiLinkOk = linkOk;
            if (camera.expectedSsid.value_or(QString()) != expected)
                camera.expectedSsid = expected;
            m_shown.replace(idx, camera);
        }
        if (linkOk) {
            // An error tile on a working link (the stream dropped, or the
            // readiness cap ran out) is tried again at the watch's pace, so
            // the preview returns once the camera serves again.
            const bool hasPlayer = m_players.contains(P);
            const bool retryError = idx >= 0 && !hasPlayer && !m_readiness->isWaiting(P)
                && m_shown.at(idx).status == kError;
            const bool fresh = idx < 0 || (!prevLinkOk && !hasPlayer);
            if (m_wifiAction->promptShownFor(R) || fresh)
                m_wifiAction->dismissWirelessWifiPasswordPrompt(R);
            if (fresh || retryError)
                wanted = true;
        } else {
            m_lifecycle->dropWirelessConnectingOnLinkDown(R, P, prevLinkOk);
        }
    }
    requestWirelessAssociationReconnect(wanted);
}

void WirelessLinkWatch::onWirelessReconnectTimer()
{
    m_lifecycle->pruneWirelessGraces();
    if (WifiConnectService* wifi = m_services.wifiConnect.data())
        wifi->refreshConnectionStatus();
    Q_EMIT deviceRefreshDue();
    refreshWirelessLinkState();
}

void WirelessLinkWatch::updateWirelessReconnectTimer()
{
    if (!m_services.layout.data() || !m_services.registry.data())
        return;
    const bool mustRun = m_graces.any() || !slotWirelessRegistrations().isEmpty();
    if (mustRun && !m_wirelessReconnectTimer->isActive()) {
        m_wirelessReconnectTimer->start();
        qCInfo(lcCameraManager).noquote() << "Wireless auto-reconnect timer started (interval" << 3000 << "ms)";
    } else if (!mustRun && m_wirelessReconnectTimer->isActive()) {
        m_wirelessReconnectTimer->stop();
        qCInfo(lcCameraManager).noquote() << "Wireless auto-reconnect timer stopped";
    }
}

// ---- the association reconnect ----

void WirelessLinkWatch::requestWirelessAssociationReconnect(bool wanted)
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const bool statusPending = wifi && wifi->statusRefreshPending();
    const bool held = m_lifecycle->wirelessGateHeld();
    const qint64 e = m_lifecycle->cameraAssociationElapsedMs();
    if (!wanted) {
        flushWirelessAssociationReconnect();
        updateWirelessReconnectTimer();
        return;
    }
    const bool syncing = m_previews.syncInProgress();
    if (statusPending || held || syncing || m_lifecycle->wirelessTeardownInProgress()
        || (e >= 0 && e < kCameraSettleWindowMs)) {
        m_associationReconnectPending = true;
        const int settleLeft = settleLeftMs(e);
        QString reason = m_lifecycle->wirelessGateReason();
        if (reason.isEmpty())
            reason = QStringLiteral("slot-sync");
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-association-reconnect-latched"), QStringLiteral("syncing="), boolText(syncing),
             QStringLiteral("statusPending="), boolText(statusPending), QStringLiteral("held="), boolText(held),
             QStringLiteral("reason="), reason, QStringLiteral("settleLeftMs="), QString::number(settleLeft),
             QStringLiteral("elapsedMs="), QString::number(e), QStringLiteral("pendingRegId="),
             m_wifiAction->pendingRegId(), QStringLiteral("ssid="), wifi ? wifi->connectedSsid() : QString()});
        if (reason == QLatin1String("settle-left"))
            scheduleWirelessAssociationFlush(settleLeft);
        updateWirelessReconnectTimer();
        return;
    }
    m_associationReconnectPending = false;
    performWirelessAssociationReconnect();
}

void WirelessLinkWatch::scheduleWirelessAssociationFlush(int delayMs)
{
    m_associationReconnectPending = true;
    const SettleFlushPlan plan = planSettleFlush(delayMs, m_associationFlushTimerArmed);
    if (plan.action == SettleFlushAction::PostNow) {
        QTimer::singleShot(0, this, [this] { flushWirelessAssociationReconnect(); });
    } else if (plan.action == SettleFlushAction::StartTimer) {
        m_associationFlushTimerArmed = true;
        // The camera's network is given the whole settle time; a coarse timer may fire early.
        QTimer::singleShot(plan.delayMs, Qt::PreciseTimer, this, [this] {
            m_associationFlushTimerArmed = false;
            flushWirelessAssociationReconnect();
        });
    }
}

void WirelessLinkWatch::flushWirelessAssociationReconnect()
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const bool statusPending = wifi && wifi->statusRefreshPending();
    const bool held = m_lifecycle->wirelessGateHeld();
    const qint64 e = m_lifecycle->cameraAssociationElapsedMs();
    if (!m_associationReconnectPending || statusPending || m_lifecycle->wirelessTeardownInProgress() || held
        || m_previews.syncInProgress() || (e >= 0 && e < kCameraSettleWindowMs)) {
        if (m_associationReconnectPending && m_lifecycle->wirelessGateReason() == QLatin1String("settle-left"))
            scheduleWirelessAssociationFlush(settleLeftMs(e));
        return;
    }
    m_associationReconnectPending = false;
    qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-association-reconnect-flush"),
                                                    QStringLiteral("ssid="), wifi ? wifi->connectedSsid() : QString(),
                                                    QStringLiteral("elapsedMs="), QString::number(e)});
    performWirelessAssociationReconnect();
}

bool WirelessLinkWatch::latchReconnect()
{
    const QString reason = m_lifecycle->wirelessGateReason();
    if (!m_previews.syncInProgress() && reason.isEmpty())
        return false;
    m_associationReconnectPending = true;
    const qint64 e = m_lifecycle->cameraAssociationElapsedMs();
    const int settleLeft = settleLeftMs(e);
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-association-reconnect-latched"), QStringLiteral("reason="),
         reason.isEmpty() ? QStringLiteral("reconnect-during-slot-sync") : reason, QStringLiteral("settleLeftMs="),
         QString::number(settleLeft), QStringLiteral("elapsedMs="), QString::number(e)});
    if (reason == QLatin1String("settle-left"))
        scheduleWirelessAssociationFlush(settleLeft);
    return true;
}

void WirelessLinkWatch::performWirelessAssociationReconnect()
{
    if (!m_services.layout.data() || !m_services.registry.data() || latchReconnect())
        return;
    QString target;
    QString rejoinRegId;
    LocalSettingsStore* store = m_services.settingsStore.data();
    if (store && store->hasPendingWifiRejoin()) {
        const QVariantMap rejoin = store->pendingWifiRejoin();
        target = rejoin.value(QStringLiteral("targetSsid")).toString().trimmed();
        rejoinRegId = rejoin.value(QStringLiteral("registeredCameraId")).toString().trimmed();
    }
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const QString connected = wifi ? wifi->connectedSsid() : QString();
    for (const auto& [R, record] : slotWirelessRegistrations()) {
        if (!target.isEmpty() && (rejoinRegId.isEmpty() || rejoinRegId == R)) {
            const bool rejoined = target == connected || (wifi && wifi->cameraReachable());
            if (!rejoined)
                continue;
        }
        const QString P = m_services.registry.data()->previewCameraId(R);
        const QString S = m_lifecycle->expectedWirelessSsid(R);
        if (!m_lifecycle->wirelessSystemLinkOk(R)) {
            qCInfo(lcCameraManager).noquote()
                << logPieces({QStringLiteral("wireless-preview-skip reason=link-down"), QStringLiteral("regId="), R,
                              QStringLiteral("ssid="), S});
            m_lifecycle->dropWirelessConnectingOnLinkDown(R, P, m_readiness->isWaiting(P));
            continue;
        }
        if (P.isEmpty())
            continue;
        if (!m_players.contains(P) && !m_readiness->isWaiting(P)) {
            qCInfo(lcCameraManager).noquote() << logPieces(
                {QStringLiteral("wireless-preview-start reason=association-reconnect"), QStringLiteral("previewId="), P,
                 QStringLiteral("regId="), R, QStringLiteral("ssid="), S, QStringLiteral("connectedSsid="), connected,
                 QStringLiteral("preview=wait-rtsp-ready")});
            m_readiness->enqueueWirelessRtspProbe(P, R, record.value(QStringLiteral("rtspUrl")).toString(), true);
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


} // namespace mavo::app
