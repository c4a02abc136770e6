#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

namespace mavo::app {

class ShownCameras;
class WirelessLink;
struct ManagerServices;

// The registered wireless camera's identity and name follow the network name
// (SSID) the camera really has: asked over HTTP, read back by the settings
// service or taken from the PC's current network. The registry decides what
// an SSID may be and re-keys or renames; this decides when, comparing with
// the network the link expects. Owns the one network-name request in flight
// and whether the names are in step. GUI thread only (the reply arrives
// there).
class WirelessCameraNaming : public QObject
{
    Q_OBJECT

public:
    WirelessCameraNaming(const ManagerServices& services, ShownCameras& shown, const WirelessLink& link,
                         QObject* parent = nullptr);
    ~WirelessCameraNaming() override;

    // A camera streams: its name and identity follow its network name.
    void followStreamingCamera(const QString& registeredCameraId);
    // The names are brought in step once more on the next chance.
    void forgetNameSync() { m_wirelessNameSyncDone = false; }
    void syncWirelessNameFromSsid();
    void cancelWirelessSsidFetch();

    // ---- registry and settings service reactions ----
    void onWirelessCameraRegistered(const QString& registeredCameraId);
    void onRegistryCameraUpdated(const QString& registeredCameraId);
    void onCameraUnregistered();
    void onNetworkSettingsChanged();

Q_SIGNALS:
    // A registration's preview id changed with its camera's network name
    // while its old tile is shown: the slot previews bring it up anew.
    void slotSyncDue();

private:
    bool wirelessDisplayNameNeedsSsid(const QString& registeredCameraId) const;
    void requestWirelessSsid(const QString& registeredCameraId);
    void onWirelessSsidFetchFinished();
    void applyWirelessSsidIdentity(const QString& registeredCameraId, const QString& ssid);
    void refreshWirelessCameraName(const QString& registeredCameraId);

    const ManagerServices& m_services;
    ShownCameras& m_shown;
    const WirelessLink& m_link;
    QPointer<QNetworkReply> m_pendingSsidReply;
    QString m_pendingSsidRegId;
    bool m_wirelessNameSyncDone = false;
};

} // namespace mavo::app
