#pragma once

#include "manager/wireless/WirelessLinkHost.h"
#include "manager/wireless/WirelessReadinessHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace mavo::app {

class WifiConnectService;
class WirelessCameraNaming;
class WirelessHost;
class WirelessLinkWatch;
class WirelessRtspReadiness;

// The wireless cameras' life cycle. A wireless slot camera comes from the slot
// synchroniser to `activate`, which checks the link (the Wi-Fi service's
// network against the expected network name) and the gate (connect or status
// query running, HTTP hold, teardown, 1000 ms settle), keeps the "connecting"
// and "error" placeholder tiles, and hands the preview to the RTSP readiness
// queue; a ready camera gets its RTSP player. While a slot holds a wireless
// camera the link watch asks for the link status every 3000 ms, turns tiles to
// error on link loss and re-queues previews once the PC re-associates. The
// Wi-Fi call to action switches the radio on or joins with the password the
// user gave, which passes straight to the Wi-Fi service.
//
// Owns the readiness queue, the link watch and the naming, and the state of a
// user's reconnect, the Wi-Fi connect it started and the password prompt.
// Reaches the rest of the manager only through WirelessHost. GUI thread only.
class WirelessCameras : public QObject, private WirelessReadinessHost, private WirelessLinkHost
{
    Q_OBJECT

public:
    explicit WirelessCameras(WirelessHost* host, QObject* parent = nullptr);
    ~WirelessCameras() override;

    WirelessCameraNaming* naming() const { return m_naming; }
    void setWifiConnectService(WifiConnectService* service);
    // The readiness cap, the link watch interval and the first-connect grace.
    void setTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs);
    int firstConnectGraceMs() const { return m_firstConnectGraceMs; }
    void setFirstConnectGraceMs(int ms) { m_firstConnectGraceMs = ms; }
    // Stops the link watch, the probe and the name request for good.
    void shutdown();

    // ---- what QML asks ----
    bool wirelessActive() const;
    bool connectFailed() const;
    QString expectedSsid(const QString& registeredCameraId) const;
    bool systemLinkOk(const QString& registeredCameraId) const;
    bool registeredCameraLinkOk(const QString& registeredCameraId) const;
    bool wifiConnectPending(const QString& registeredCameraId) const;
    void connectCamera();
    void reconnectCamera(const QString& cameraId);
    void reconnectWifi(const QString& registeredCameraId);
    bool connectWifiWithPassword(const QString& registeredCameraId, const QString& password);
    void cancelWifiPasswordDialog(const QString& registeredCameraId);

    // ---- the slot previews' calls ----
    void activate(const QString& registeredCameraId, const QString& displayName, const QString& rtspUrl);
    void onPreviewStreaming(const QString& cameraId, const QString& registeredCameraId);
    void onPlayerError(const QString& cameraId, const QString& registeredCameraId, const QString& message);
    void forgetPreview(const QString& cameraId);
    void updateLinkWatchTimer();
    void flushAssociationReconnect();

Q_SIGNALS:
    void wifiPasswordRequired(const QString& registeredCameraId, const QString& ssid);
    void wifiPasswordDialogDismissed(const QString& registeredCameraId);

private:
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

    // ---- gate ----
    qint64 associationElapsedMs() const override;
    QString gateReason() const override;
    bool gateHeld() const override;

    // ---- tiles ----
    void appendTile(const QString& previewId, const QString& name, const QString& status,
                    const QString& registeredCameraId, bool linkOk);
    void ensureConnectingTile(const QString& registeredCameraId);
    void ensureErrorTile(const QString& registeredCameraId);
    void dropConnectingOnLinkDown(const QString& registeredCameraId, const QString& previewId,
                                  bool prevLinkOk) override;

    // ---- first-connect grace ----
    bool graceActive(const QString& registeredCameraId) const;
    void armGrace(const QString& registeredCameraId);
    void clearGrace(const QString& registeredCameraId);
    void pruneGraces() override;

    // ---- call to action ----
    void onWifiOsConnectFinished(bool ok);
    void onCameraReachabilityFinished(bool reachable);
    void onWifiRadioEnableFinished(bool ok);
    void dismissPasswordPrompt(const QString& registeredCameraId) override;
    bool passwordPromptShownFor(const QString& registeredCameraId) const override;

    // ---- the readiness queue's host ----
    bool readinessLinkOk(const QString& registeredCameraId) const override;
    QString readinessExpectedSsid(const QString& registeredCameraId) const override;
    QString registeredRtspUrl(const QString& registeredCameraId) const override;
    void showConnectingTile(const QString& registeredCameraId) override;
    void showErrorTile(const QString& registeredCameraId) override;
    void activateReadyPreview(const QString& registeredCameraId, const QString& rtspUrl) override;
    void endAssociationReconnect() override;

    // ---- the link watch's host ----
    bool watchedLinkOk(const QString& registeredCameraId) const override;
    QString watchedExpectedSsid(const QString& registeredCameraId) const override;
    bool teardownInProgress() const override;
    QString pendingConnectRegId() const override;

    WirelessHost* m_host;
    WirelessRtspReadiness* m_readiness;
    WirelessCameraNaming* m_naming;
    WirelessLinkWatch* m_linkWatch;
    QPointer<WifiConnectService> m_wifiService;
    // The preview a user's reconnect restarts; its start shows in the status.
    QString m_reconnectingPreviewId;
    bool m_teardownInProgress = false;
    // The registration whose Wi-Fi connect this started, until its camera's
    // reachability result.
    QString m_pendingRegId;
    QString m_wifiPromptRegId;
    int m_firstConnectGraceMs = 10000;
};

} // namespace mavo::app
