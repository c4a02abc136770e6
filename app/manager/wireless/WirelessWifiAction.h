#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace mavo::app {

class CameraPreviews;
struct ManagerServices;
class FirstConnectGraces;
class StatusLine;
class WirelessLink;
class WirelessRtspReadiness;

// The call to action of a wireless tile in "error": switch the PC's radio on,
// ask for the camera network's password, join it and wait for the camera's
// HTTP API before the preview goes back into the readiness wait. The password
// only passes through to the Wi-Fi connect service. Owns the connect it
// started (until the camera's reachability result or the end of its grace)
// and the prompt it showed; what the tile shows it tells its owner by
// signals. GUI thread only (the Wi-Fi service reports there).
class WirelessWifiAction : public QObject
{
    Q_OBJECT

public:
    WirelessWifiAction(const ManagerServices& services, const CameraPreviews& previews, StatusLine& status,
                       FirstConnectGraces& graces, const WirelessLink& link, WirelessRtspReadiness* readiness,
                       QObject* parent = nullptr);
    ~WirelessWifiAction() override;

    // The registration whose Wi-Fi connect this started; empty without one.
    QString pendingRegId() const { return m_pendingRegId; }
    // Forgets the connect once its grace is gone (the link watch asks at
    // its pace, after the graces' expiry check).
    void forgetConnectPastItsGrace();
    bool promptShownFor(const QString& registeredCameraId) const { return registeredCameraId == m_wifiPromptRegId; }

    void reconnectWirelessWifi(const QString& registeredCameraId);
    // The camera was unregistered: its press waits for nothing any more.
    void forgetCamera(const QString& registeredCameraId);
    bool startWirelessWifiConnect(const QString& registeredCameraId, const QString& password);
    void cancelWirelessWifiPasswordDialog(const QString& registeredCameraId);
    // The PC joined the camera's network: the prompt goes.
    void dismissWirelessWifiPasswordPrompt(const QString& registeredCameraId);

    // ---- the Wi-Fi service's results ----
    void onWifiRadioEnableFinished(bool ok);
    void onWifiOsConnectFinished(bool ok);
    void onCameraReachabilityFinished(bool reachable);

Q_SIGNALS:
    void wirelessWifiPasswordRequired(const QString& registeredCameraId, const QString& ssid);
    void wirelessWifiPasswordDialogDismissed(const QString& registeredCameraId);

    // What the owner's tiles and link watch make of the call to action.
    void connectingTileDue(const QString& registeredCameraId);
    void errorTileDue(const QString& registeredCameraId);
    // The PC is not on the camera's network (`prevLinkOk` goes into the
    // owner's log line); the owner decides what the tile shows.
    void linkLost(const QString& registeredCameraId, const QString& previewId, bool prevLinkOk);
    // A grace was armed: the link watch may have to run.
    void linkWatchDue();
    // The camera's HTTP API answers after a connect: the previews go back.
    void associationReconnectDue();

private:
    QString previewIdOf(const QString& registeredCameraId) const;
    void armGrace(const QString& registeredCameraId);
    bool stillRegistered(const QString& registeredCameraId) const;

    const ManagerServices& m_services;
    const CameraPreviews& m_previews;
    StatusLine& m_status;
    FirstConnectGraces& m_graces;
    const WirelessLink& m_link;
    WirelessRtspReadiness* m_readiness;
    QString m_pendingRegId;
    QString m_wifiPromptRegId;
    // The cameras whose press waits for a switch-on's result, in the order
    // pressed; each at most once.
    QStringList m_radioWaiters;
};

} // namespace mavo::app
