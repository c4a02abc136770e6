/*
 * Polls the PC's Wi-Fi link while slots hold wireless cameras and brings their previews back once
 * link and gate allow it. A tick asks for a new status, updates the registry's online states and
 * the shown cameras from what the service reports at that moment, and ends in a reconnect request.
 * The request is either performed at once or latched, to be taken up by a later flush. Performing
 * it starts no player: it queues previews into the readiness wait. Gate and slot sync are read
 * anew at each stage, as either may change in between.
 */
#include "manager/wireless/WirelessLinkWatch.h"
#include "FlagText.h"
#include "manager/ManagerLog.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/core/ShownCameras.h"

#include "manager/ManagerText.h"
#include "manager/wireless/WirelessRtspRules.h"
#include "manager/core/ManagerServices.h"
#include "manager/core/SlotSyncState.h"
#include "manager/wireless/WirelessLink.h"
#include "manager/wireless/WirelessRtspReadiness.h"
#include "manager/wireless/WirelessTileKeys.h"
#include "manager/wireless/WirelessWifiAction.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/DeviceIdentity.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include <QDateTime>
#include <QHash>
#include <QTimer>

using mavo::base::boolText;

namespace mavo::app {

namespace {

using namespace wirelesstile;

// The product's pace of the link check: each tick asks NetworkManager once
// on the Wi-Fi service's one worker thread, so a lost link shows within a
// few seconds without keeping the bus busy. The timer's log line names this
// pace even where a test shortens the interval.
constexpr int kLinkWatchIntervalMs = 3000;

} // namespace

// The references are kept as they are, so the objects behind them must outlive the watch.
// readiness and wifiAction are used without a null check and must be set. The timer is only
// prepared here; nothing is watched until updateWirelessReconnectTimer finds a reason to start it.
WirelessLinkWatch::WirelessLinkWatch(const ManagerServices& services, ShownCameras& shown, const CameraPreviews& previews,
                                     const SlotSyncState& sync, FirstConnectGraces& graces, const WirelessLink& link,
                                     WirelessRtspReadiness* readiness, WirelessWifiAction* wifiAction, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shown(shown)
    , m_previews(previews)
    , m_sync(sync)
    , m_graces(graces)
    , m_link(link)
    , m_readiness(readiness)
    , m_wifiAction(wifiAction)
    , m_wirelessReconnectTimer(new QTimer(this))
{
    m_wirelessReconnectTimer->setObjectName(QStringLiteral("wirelessReconnectTimer"));
    m_wirelessReconnectTimer->setInterval(kLinkWatchIntervalMs);
    connect(m_wirelessReconnectTimer, &QTimer::timeout, this, &WirelessLinkWatch::onWirelessReconnectTimer);
}

WirelessLinkWatch::~WirelessLinkWatch() = default;

void WirelessLinkWatch::setInterval(int ms)
{
    m_wirelessReconnectTimer->setInterval(ms);
}

// Ends the periodic check only. A settle flush that is already scheduled is a separate single shot
// and still fires, and a later updateWirelessReconnectTimer may start the timer again.
void WirelessLinkWatch::stop()
{
    m_wirelessReconnectTimer->stop();
}

// ---- the gate ----

qint64 WirelessLinkWatch::associationElapsedMs() const
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    // The 0 passed without a service is just a filler; the first argument tells the rule that
    // there is no service to ask.
    return cameraAssociationElapsedMs(wifi != nullptr, wifi ? wifi->cameraSsidSinceMs() : 0,
                                      QDateTime::currentMSecsSinceEpoch());
}

WirelessGateInputs WirelessLinkWatch::gateInputs() const
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    WirelessGateInputs inputs;
    inputs.hasWifiService = wifi != nullptr;
    // Without a service these four inputs stay as the struct initialises them, while the pending
    // connect and the teardown below are still filled in.
    if (wifi) {
        inputs.connecting = wifi->connecting();
        inputs.statusRefreshPending = wifi->statusRefreshPending();
        inputs.cameraReachable = wifi->cameraReachable();
        inputs.verifyingCamera = wifi->verifyingCamera();
    }
    inputs.pendingRegIdSet = !m_wifiAction->pendingRegId().isEmpty();
    inputs.teardownInProgress = m_teardownInProgress;
    inputs.associationElapsedMs = associationElapsedMs();
    return inputs;
}

QString WirelessLinkWatch::gateReason() const
{
    return wirelessGateReason(gateInputs());
}

// ---- the watch ----

QList<QPair<QString, QVariantMap>> WirelessLinkWatch::slotWirelessRegistrations() const
{
    QList<QPair<QString, QVariantMap>> held;
    SlotLayoutController* layout = m_services.layout.data();
    CameraRegistry* registry = m_services.registry.data();
    if (!layout || !registry)
        return held;
    // Keeps slot order and leaves out empty slots, wired cameras and ids the registry has no
    // record for. Nothing merges duplicates, so a registration held by two slots would be listed
    // twice.
    for (const QVariant& layoutSlot : layout->layoutSlots()) {
        const QString regId = layoutSlot.toMap().value(QStringLiteral("registeredCameraId")).toString();
        if (regId.isEmpty())
            continue;
        const QVariantMap record = registry->cameraById(regId);
        if (!record.isEmpty() && record.value(kType).toString() == kWireless)
            held.append({regId, record});
    }
    return held;
}

void WirelessLinkWatch::syncRegistryWirelessOnline()
{
    CameraRegistry* registry = m_services.registry.data();
    if (!registry)
        return;
    // Covers the whole registry, not just the cameras in slots, and hands the states over in one
    // call. Several cameras may count as online together: a registration with no expected network
    // accepts any camera network.
    QHash<QString, bool> states;
    for (const QVariant& v : registry->cameras()) {
        const QVariantMap record = v.toMap();
        const QString id = record.value(QStringLiteral("registeredCameraId")).toString();
        if (record.value(kType).toString() == kWireless && !id.isEmpty())
            states.insert(id, m_link.linkOk(id));
    }
    registry->applyWirelessOnlineStates(states);
}

void WirelessLinkWatch::refreshWirelessLinkState()
{
    CameraRegistry* registry = m_services.registry.data();
    if (!m_services.layout.data() || !registry)
        return;
    syncRegistryWirelessOnline();
    // One flag serves all slots: a single preview to start is enough to ask for the reconnect,
    // which then goes through the slots itself.
    bool wanted = false;
    for (const auto& [regId, record] : slotWirelessRegistrations()) {
        const bool linkOk = m_link.linkOk(regId);
        const QString previewId = m_services.registry.data()->previewCameraId(regId);
        const int idx = m_shown.indexOf(previewId);
        bool prevLinkOk = false;
        if (idx >= 0) {
            // This is a copy, so the changes reach the list only through replace. The old link
            // value has to be read before it is overwritten, because both the fresh test and
            // linkLost depend on it. For a camera that is not shown it stays false.
            ShownCamera camera = m_shown.at(idx);
            prevLinkOk = camera.wifiLinkOk.value_or(false);
            const QString expected = m_link.expectedSsid(regId);
            camera.wifiLinkOk = linkOk;
            // An unset value and an empty one count as equal here, so the field stays unset as
            // long as no network is expected.
            if (camera.expectedSsid.value_or(QString()) != expected)
                camera.expectedSsid = expected;
            m_shown.replace(idx, camera);
        }
        if (linkOk) {
            // An error tile on a working link (the stream dropped, or the
            // readiness cap ran out) is tried again at the watch's pace, so
            // the preview returns once the camera serves again.
            const bool hasPlayer = m_previews.hasPlayer(previewId);
            const bool retryError = idx >= 0 && !hasPlayer && !m_readiness->isWaiting(previewId)
                && m_shown.at(idx).status == kError;
            // Fresh means not shown yet, or the link has just come up with no player. For example,
            // a tile whose link was false and is now true, without a player, is fresh in this
            // pass. In the next pass the old value is true, so it no longer is, and only an error
            // status can ask for another try.
            const bool fresh = idx < 0 || (!prevLinkOk && !hasPlayer);
            if (m_wifiAction->promptShownFor(regId) || fresh)
                m_wifiAction->dismissWirelessWifiPasswordPrompt(regId);
            if (fresh || retryError)
                wanted = true;
        } else {
            // Sent in each pass while the link is down, not only when it drops. For a shown camera
            // prevLinkOk is true in the first such pass and false afterwards, since the tile's
            // link was already set to false above. The loop runs over a list built beforehand, so
            // a handler that changes the layout does not disturb it.
            Q_EMIT linkLost(regId, previewId, prevLinkOk);
        }
    }
    // Called even when nothing is wanted, because that branch flushes an earlier latch and
    // rechecks the timer.
    requestWirelessAssociationReconnect(wanted);
}

void WirelessLinkWatch::onWirelessReconnectTimer()
{
    // Pruning is asked for before the refresh, as the refresh may end by asking m_graces.any()
    // whether the timer is still needed.
    m_graces.requestPrune();
    m_wifiAction->forgetConnectPastItsGrace();
    // If the answer is still outstanding when the refresh below runs, the pending query holds the
    // gate, so a wanted reconnect is latched instead of lost.
    if (WifiConnectService* wifi = m_services.wifiConnect.data())
        wifi->refreshConnectionStatus();
    Q_EMIT deviceRefreshDue();
    refreshWirelessLinkState();
}

void WirelessLinkWatch::updateWirelessReconnectTimer()
{
    if (!m_services.layout.data() || !m_services.registry.data())
        return;
    // Both branches check isActive first, since this is called again and again from the reconnect
    // paths. Starting a running QTimer would begin its interval anew and push the next tick back,
    // and each call would add a log line.
    const bool mustRun = m_graces.any() || !slotWirelessRegistrations().isEmpty();
    if (mustRun && !m_wirelessReconnectTimer->isActive()) {
        m_wirelessReconnectTimer->start();
        qCInfo(lcCameraManager).noquote()
            << "Wireless auto-reconnect timer started (interval" << kLinkWatchIntervalMs << "ms)";
    } else if (!mustRun && m_wirelessReconnectTimer->isActive()) {
        m_wirelessReconnectTimer->stop();
        qCInfo(lcCameraManager).noquote() << "Wireless auto-reconnect timer stopped";
    }
}

// ---- the association reconnect ----

void WirelessLinkWatch::requestWirelessAssociationReconnect(bool wanted)
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const WirelessGateInputs gate = gateInputs();
    const bool statusPending = gate.hasWifiService && gate.statusRefreshPending;
    const bool held = wirelessGateHeld(gate);
    const qint64 elapsedMs = gate.associationElapsedMs;
    // Nothing new to start, but a request latched in an earlier pass may be due by now. This is
    // how a latch left by a cause without a timer, such as a connect or a slot sync, gets taken up
    // on a later tick.
    if (!wanted) {
        flushWirelessAssociationReconnect();
        updateWirelessReconnectTimer();
        return;
    }
    const bool syncing = m_sync.inProgress();
    QString reason = wirelessGateReason(gate);
    if (!reason.isEmpty() || syncing) {
        m_associationReconnectPending = true;
        const int settleLeft = settleLeftMs(elapsedMs);
        // An empty reason here means that the gate is open and only the slot sync is in the way.
        if (reason.isEmpty())
            reason = QStringLiteral("slot-sync");
        qCInfo(lcCameraManager).noquote() << logPieces(
            {QStringLiteral("wireless-association-reconnect-latched"), QStringLiteral("syncing="), boolText(syncing),
             QStringLiteral("statusPending="), boolText(statusPending), QStringLiteral("held="), boolText(held),
             QStringLiteral("reason="), reason, QStringLiteral("settleLeftMs="), QString::number(settleLeft),
             QStringLiteral("elapsedMs="), QString::number(elapsedMs), QStringLiteral("pendingRegId="),
             m_wifiAction->pendingRegId(), QStringLiteral("ssid="), wifi ? wifi->connectedSsid() : QString()});
        // Only the settle time has an end known in advance, so only it gets a timer. The other
        // causes leave the latch set until another request or flush finds the way free.
        if (reason == QLatin1String("settle-left"))
            scheduleWirelessAssociationFlush(settleLeft);
        updateWirelessReconnectTimer();
        return;
    }
    // Cleared before performing, because latchReconnect may set it again on the way; clearing it
    // afterwards would drop that request.
    m_associationReconnectPending = false;
    performWirelessAssociationReconnect();
}

void WirelessLinkWatch::scheduleWirelessAssociationFlush(int delayMs)
{
    // The flush does nothing unless the latch is set, so scheduling one has to set it as well.
    m_associationReconnectPending = true;
    // The plan is told whether a timer is already running. For an action other than the two below
    // nothing is set up and the latch simply stays.
    const SettleFlushPlan plan = planSettleFlush(delayMs, m_associationFlushTimerArmed);
    if (plan.action == SettleFlushAction::PostNow) {
        // Goes through the event loop, so the flush runs after the current caller has returned and
        // not in the middle of its work.
        QTimer::singleShot(0, this, [this] { flushWirelessAssociationReconnect(); });
    } else if (plan.action == SettleFlushAction::StartTimer) {
        m_associationFlushTimerArmed = true;
        // The camera's network is given the whole settle time; a coarse timer may fire early.
        QTimer::singleShot(plan.delayMs, Qt::PreciseTimer, this, [this] {
            // Must come before the flush, which may schedule the next timer; with the flag still
            // set, the plan would count on a timer that has already fired.
            m_associationFlushTimerArmed = false;
            flushWirelessAssociationReconnect();
        });
    }
}

void WirelessLinkWatch::flushWirelessAssociationReconnect()
{
    WifiConnectService* wifi = m_services.wifiConnect.data();
    const WirelessGateInputs gate = gateInputs();
    const QString reason = wirelessGateReason(gate);
    const qint64 elapsedMs = gate.associationElapsedMs;
    if (!m_associationReconnectPending || !reason.isEmpty() || m_sync.inProgress()) {
        // The settle may still have time left, for instance after a new association, so the wait
        // is renewed with what remains. During a slot sync with an open gate the latch stays set
        // with no new timer.
        if (m_associationReconnectPending && reason == QLatin1String("settle-left"))
            scheduleWirelessAssociationFlush(settleLeftMs(elapsedMs));
        return;
    }
    m_associationReconnectPending = false;
    qCInfo(lcCameraManager).noquote() << logPieces({QStringLiteral("wireless-association-reconnect-flush"),
                                                    QStringLiteral("ssid="), wifi ? wifi->connectedSsid() : QString(),
                                                    QStringLiteral("elapsedMs="), QString::number(elapsedMs)});
    performWirelessAssociationReconnect();
}

// The last check before previews are queued. True means the request was latched and the caller
// must stop; false changes nothing.
bool WirelessLinkWatch::latchReconnect()
{
    const QString reason = gateReason();
    if (!m_sync.inProgress() && reason.isEmpty())
        return false;
    m_associationReconnectPending = true;
    const qint64 elapsedMs = associationElapsedMs();
    const int settleLeft = settleLeftMs(elapsedMs);
    qCInfo(lcCameraManager).noquote() << logPieces(
        {QStringLiteral("wireless-association-reconnect-latched"), QStringLiteral("reason="),
         reason.isEmpty() ? QStringLiteral("reconnect-during-slot-sync") : reason, QStringLiteral("settleLeftMs="),
         QString::number(settleLeft), QStringLiteral("elapsedMs="), QString::number(elapsedMs)});
    if (reason == QLatin1String("settle-left"))
        scheduleWirelessAssociationFlush(settleLeft);
    return true;
}

void WirelessLinkWatch::performWirelessAssociationReconnect()
{
    // latchReconnect comes last in the condition, so without a layout or a registry nothing is
    // latched.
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
    for (const auto& [regId, record] : slotWirelessRegistrations()) {
        // A pending rejoin holds back the registration it names, or all of them if it names none.
        // With target "A" and id "r1", r1 is passed over until the PC is on "A" or the camera is
        // reachable, while r2 goes on as usual. The skip comes before the link check, so no
        // linkLost is sent for r1 meanwhile.
        if (!target.isEmpty() && (rejoinRegId.isEmpty() || rejoinRegId == regId)) {
            const bool rejoined = target == connected || (wifi && wifi->cameraReachable());
            if (!rejoined)
                continue;
        }
        const QString previewId = m_services.registry.data()->previewCameraId(regId);
        const QString ssid = m_link.expectedSsid(regId);
        if (!m_link.linkOk(regId)) {
            qCInfo(lcCameraManager).noquote()
                << logPieces({QStringLiteral("wireless-preview-skip reason=link-down"), QStringLiteral("regId="), regId,
                              QStringLiteral("ssid="), ssid});
            Q_EMIT linkLost(regId, previewId, m_readiness->isWaiting(previewId));
            continue;
        }
        // Checked after the link, so a lost link is reported even for a registration without a
        // preview id.
        if (previewId.isEmpty())
            continue;
        // A player or a running wait already takes care of this preview; queueing it again would
        // double the work.
        if (!m_previews.hasPlayer(previewId) && !m_readiness->isWaiting(previewId)) {
            qCInfo(lcCameraManager).noquote() << logPieces(
                {QStringLiteral("wireless-preview-start reason=association-reconnect"), QStringLiteral("previewId="),
                 previewId, QStringLiteral("regId="), regId, QStringLiteral("ssid="), ssid,
                 QStringLiteral("connectedSsid="), connected, QStringLiteral("preview=wait-rtsp-ready")});
            m_readiness->enqueueWirelessRtspProbe(previewId, regId, record.value(QStringLiteral("rtspUrl")).toString(),
                                                  true);
            // From here isRetrying answers true for this preview until forgetRetry is called,
            // which the watch never does itself.
            m_associationRetryPreviewIds.insert(previewId);
        } else {
            qCInfo(lcCameraManager).noquote() << logPieces(
                {QStringLiteral("wireless-preview-skip"),
                 m_previews.hasPlayer(previewId) ? QStringLiteral("reason=player-in-flight")
                                                     : QStringLiteral("reason=post-associate-retry-pending"),
                 QStringLiteral("previewId="), previewId, QStringLiteral("regId="), regId, QStringLiteral("ssid="),
                 ssid});
        }
    }
    updateWirelessReconnectTimer();
}

} // namespace mavo::app
