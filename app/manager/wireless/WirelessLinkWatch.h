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
class PreviewPlayers;
class SlotPreviews;
class ShownCameras;
struct ManagerServices;
class WirelessLinkHost;
class WirelessRtspReadiness;
class WirelessWifiAction;

// The wireless link watch: while a slot holds a wireless camera (or a
// first-connect grace runs) a timer asks for the PC's link status every
// 3000 ms; each answer updates the tiles' link and expected network, turns
// them to error on link loss and, once the PC is back on the camera's network,
// re-queues the slot cameras' previews into the readiness wait. That
// association reconnect is latched while a Wi-Fi transition, the settle after
// an association or a slot sync runs, and flushed when they end. Owns the
// timer and the reconnect's latch and flush timer. GUI thread only.
class WirelessLinkWatch : public QObject
{
    Q_OBJECT

public:
    WirelessLinkWatch(const ManagerServices& services, ShownCameras& shown, const PreviewPlayers& players,
                      const SlotPreviews& previews, FirstConnectGraces& graces, WirelessLinkHost* lifecycle,
                      WirelessRtspReadiness* readiness, WirelessWifiAction* wifiAction, QObject* parent = nullptr);
    ~WirelessLinkWatch() override;

    void setInterval(int ms);
    void stop();
    // Runs the timer exactly while something is to be watched.
    void updateWirelessReconnectTimer();
    void refreshWirelessLinkState();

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

private:
    // The registrations of "wireless" type held by the current slots, with their records.
    QList<QPair<QString, QVariantMap>> slotWirelessRegistrations() const;
    void syncRegistryWirelessOnline();
    void onWirelessReconnectTimer();
    bool latchReconnect();
    void performWirelessAssociationReconnect();

    const ManagerServices& m_services;
    ShownCameras& m_shown;
    const PreviewPlayers& m_players;
    const SlotPreviews& m_previews;
    FirstConnectGraces& m_graces;
    WirelessLinkHost* m_lifecycle;
    WirelessRtspReadiness* m_readiness;
    WirelessWifiAction* m_wifiAction;
    QTimer* m_wirelessReconnectTimer;
    bool m_associationReconnectPending = false;
    bool m_associationFlushTimerArmed = false;
    // Previews the association reconnect re-queued, until they stream.
    QSet<QString> m_associationRetryPreviewIds;
};

} // namespace mavo::app
