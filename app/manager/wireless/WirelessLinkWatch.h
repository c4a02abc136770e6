#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantMap>

class QTimer;

namespace mavo::app {

class FirstConnectGraces;
class CameraPreviews;
class SlotSyncState;
class ShownCameras;
struct ManagerServices;
class WirelessLink;
class WirelessRtspReadiness;
class WirelessWifiAction;
struct WirelessGateInputs;

// The wireless link watch: while a slot holds a wireless camera (or a
// first-connect grace runs) a timer asks for the PC's link status every
// 3000 ms; each answer updates the tiles' link and expected network, turns
// them to error on link loss and, once the PC is back on the camera's network,
// re-queues the slot cameras' previews into the readiness wait. That
// association reconnect is latched while the gate holds (a Wi-Fi transition,
// the settle after an association, an erroring player's teardown) or a slot
// sync runs, and flushed when they end. The same gate holds a wireless
// activation. Owns the timer, the gate's teardown flag and the reconnect's
// latch and flush timer; a lost link it tells its owner by a signal. GUI
// thread only.
class WirelessLinkWatch : public QObject
{
    Q_OBJECT

public:
    WirelessLinkWatch(const ManagerServices& services, ShownCameras& shown, const CameraPreviews& previews,
                      const SlotSyncState& sync, FirstConnectGraces& graces, const WirelessLink& link,
                      WirelessRtspReadiness* readiness, WirelessWifiAction* wifiAction, QObject* parent = nullptr);
    ~WirelessLinkWatch() override;

    void setInterval(int ms);
    void stop();
    // Runs the timer exactly while something is to be watched.
    void updateWirelessReconnectTimer();
    void refreshWirelessLinkState();

    // ---- the gate ----
    // Why a wireless preview may not start now (a connect or a status query
    // runs, the camera's HTTP API is awaited, a teardown runs, the settle
    // after an association); empty when it may.
    QString gateReason() const;
    // The time since the PC joined a camera network; -1 when unknown.
    qint64 associationElapsedMs() const;
    // An erroring player is being torn down: the gate holds meanwhile, so
    // what the teardown sets off does not start it again.
    void setTeardownInProgress(bool inProgress) { m_teardownInProgress = inProgress; }

    // ---- the association reconnect ----
    void markReconnectPending() { m_associationReconnectPending = true; }
    void endReconnect() { m_associationReconnectPending = false; }
    bool isRetrying(const QString& previewId) const { return m_associationRetryPreviewIds.contains(previewId); }
    void forgetRetry(const QString& previewId) { m_associationRetryPreviewIds.remove(previewId); }
    void requestWirelessAssociationReconnect(bool wanted);
    void scheduleWirelessAssociationFlush(int delayMs);
    void flushWirelessAssociationReconnect();

Q_SIGNALS:
    void deviceRefreshDue();
    // The PC is not on the camera's network; `prevLinkOk`: whether the link
    // was up before as far as the watch knows (its tile's link, or a running
    // wait). The owner decides what the tile shows.
    void linkLost(const QString& registeredCameraId, const QString& previewId, bool prevLinkOk);

private:
    // What the gate's rules are asked with, read now.
    WirelessGateInputs gateInputs() const;
    // The registrations of "wireless" type held by the current slots, with their records.
    QList<QPair<QString, QVariantMap>> slotWirelessRegistrations() const;
    void syncRegistryWirelessOnline();
    void onWirelessReconnectTimer();
    bool latchReconnect();
    void performWirelessAssociationReconnect();

    const ManagerServices& m_services;
    ShownCameras& m_shown;
    const CameraPreviews& m_previews;
    const SlotSyncState& m_sync;
    FirstConnectGraces& m_graces;
    const WirelessLink& m_link;
    WirelessRtspReadiness* m_readiness;
    WirelessWifiAction* m_wifiAction;
    QTimer* m_wirelessReconnectTimer;
    bool m_teardownInProgress = false;
    bool m_associationReconnectPending = false;
    bool m_associationFlushTimerArmed = false;
    // Previews the association reconnect re-queued, until they stream.
    QSet<QString> m_associationRetryPreviewIds;
};

} // namespace mavo::app
