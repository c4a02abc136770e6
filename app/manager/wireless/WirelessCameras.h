#pragma once

#include "manager/wireless/WirelessLink.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace mavo::app {

class CameraPreviews;
class FirstConnectGraces;
class ShownCameras;
class StatusLine;
class DeviceDiscovery;
class InputModeController;
struct ManagerServices;
class SlotSyncState;
class WifiConnectService;
class WirelessCameraNaming;
class WirelessLinkWatch;
class WirelessRtspReadiness;
class WirelessWifiAction;

// The wireless cameras' life cycle. A wireless slot camera comes from the slot
// synchroniser (the slot previews call it) to `activateWirelessCamera`,
// which checks the link (the Wi-Fi service's network against the expected
// network name) and the gate (connect or status
// query running, HTTP hold, teardown, 1000 ms settle), keeps the "connecting"
// and "error" placeholder tiles and the first-connect grace, and hands the
// preview to the RTSP readiness queue; a ready camera gets its RTSP player,
// whose first frame and errors come back here.
//
// Its parts: the link (WirelessLink), the readiness queue
// (WirelessRtspReadiness), the link watch with the gate and the association
// reconnect (WirelessLinkWatch), the Wi-Fi call to action
// (WirelessWifiAction) and the naming (WirelessCameraNaming). Each is handed
// what it uses at construction; what they need of the tiles and of each
// other they signal, and this connects. Owns them, the placeholder tiles
// and the state of a user's reconnect; starts, retires and ends its
// previews on CameraPreviews, uses the services, status line, graces and
// slot sync state of core/, and calls discovery (made before it) and input
// modes (made before it, for a preview's output) directly. GUI thread only.
class WirelessCameras : public QObject
{
    Q_OBJECT

public:
    WirelessCameras(const ManagerServices& services, CameraPreviews& previews,
                    const SlotSyncState& sync, DeviceDiscovery& discovery, InputModeController& modes,
                    StatusLine& status, FirstConnectGraces& graces, QObject* parent = nullptr);
    ~WirelessCameras() override;

    WirelessCameraNaming* naming() const { return m_naming; }
    WirelessWifiAction* wifiAction() const { return m_wifiAction; }
    void setWifiConnectService(WifiConnectService* service);
    // The readiness cap and the link watch interval.
    void setWirelessTimings(int rtspCapMs, int linkWatchMs);
    // Stops the link watch, the probe and the name request for good.
    void shutdown();

    // ---- what QML asks ----
    bool wirelessActive() const;
    bool wirelessConnectFailed() const;
    QString expectedWirelessSsid(const QString& registeredCameraId) const;
    bool wirelessSystemLinkOk(const QString& registeredCameraId) const;
    bool registeredCameraLinkOk(const QString& registeredCameraId) const;
    bool wirelessWifiConnectPending(const QString& registeredCameraId) const;
    void connectWirelessCamera();
    void reconnectWirelessCamera(const QString& cameraId);

    // ---- what the slot previews hand on (by their signals) ----
    void activateWirelessCamera(const QString& registeredCameraId, const QString& displayName, const QString& rtspUrl);
    void onWirelessPreviewStreaming(const QString& cameraId, const QString& registeredCameraId);
    void onWirelessPlayerError(const QString& cameraId, const QString& registeredCameraId, const QString& message);
    void forgetWirelessPreview(const QString& cameraId);
    void updateWirelessReconnectTimer();
    void flushWirelessAssociationReconnect();

private:
    // Connects what the parts signal to the tiles and to each other.
    void connectParts();

    // ---- activation ----
    QString previewIdFor(const QString& registeredCameraId) const;
    bool heldByLinkOrReadiness(const QString& previewId, const QString& registeredCameraId, const QString& ssid);
    bool heldAtGate(const QString& previewId, const QString& registeredCameraId, const QString& ssid);
    bool replaceExistingEntry(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                              bool* keepSelected);
    void restartErroredPlayer(const QString& previewId, const QString& registeredCameraId, const QString& ssid);
    QString playerNameFor(const QString& registeredCameraId, const QString& displayName) const;
    void startPlayer(const QString& previewId, const QString& registeredCameraId, const QString& ssid,
                     const QString& name, const QString& url, bool keepSelected);
    // The readiness queue reported the camera ready.
    void activateReadyPreview(const QString& registeredCameraId, const QString& rtspUrl);

    // ---- tiles ----
    void appendWirelessTile(const QString& previewId, const QString& name, const QString& status,
                            const QString& registeredCameraId, bool linkOk);
    void ensureWirelessConnectingTile(const QString& registeredCameraId);
    void ensureWirelessErrorTile(const QString& registeredCameraId);
    // The link is down: the preview leaves the readiness wait and its tile
    // shows "error", unless a connect or a first-connect grace holds it.
    void dropWirelessConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId, bool prevLinkOk);

    // ---- first-connect grace ----
    bool wirelessGraceActive(const QString& registeredCameraId) const;
    void clearWirelessGrace(const QString& registeredCameraId);

    const ManagerServices& m_services;
    DeviceDiscovery& m_discovery;
    InputModeController& m_modes;
    CameraPreviews& m_previews;
    ShownCameras& m_shown;
    StatusLine& m_status;
    FirstConnectGraces& m_graces;
    WirelessLink m_link;
    WirelessRtspReadiness* m_readiness;
    WirelessCameraNaming* m_naming;
    WirelessWifiAction* m_wifiAction;
    WirelessLinkWatch* m_linkWatch;
    QPointer<WifiConnectService> m_wifiService;
    // The preview a user's reconnect restarts; its start shows in the status.
    QString m_reconnectingPreviewId;
};

} // namespace mavo::app
