#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

namespace mavo::app {

class WirelessHost;

// The registered wireless camera's identity and name follow the network name
// (SSID) the camera really has: asked over HTTP, read back by the settings
// service or taken from the PC's current network. The registry decides what
// an SSID may be and re-keys or renames; this decides when. Owns the one
// network-name request in flight and whether the names are in step. GUI
// thread only (the reply arrives there).
class WirelessCameraNaming : public QObject
{
    Q_OBJECT

public:
    explicit WirelessCameraNaming(WirelessHost* host, QObject* parent = nullptr);
    ~WirelessCameraNaming() override;

    // The network name the registration's camera is expected on: its own,
    // else what the settings service read of it; empty when unknown.
    QString expectedSsid(const QString& registeredCameraId) const;

    // A camera streams: its name and identity follow its network name.
    void followStreamingCamera(const QString& registeredCameraId);
    // The names are brought in step once more on the next chance.
    void forgetNameSync() { m_nameSyncDone = false; }
    void syncNameFromSsid();
    void cancelSsidFetch();

    // ---- registry and settings service reactions ----
    void onCameraRegistered(const QString& registeredCameraId);
    void onCameraUpdated(const QString& registeredCameraId);
    void onCameraUnregistered();
    void onNetworkSettingsChanged();

private:
    bool displayNameNeedsSsid(const QString& registeredCameraId) const;
    void requestSsid(const QString& registeredCameraId);
    void onSsidFetchFinished();
    void applySsidIdentity(const QString& registeredCameraId, const QString& ssid);
    void refreshCameraName(const QString& registeredCameraId);

    WirelessHost* m_host;
    QPointer<QNetworkReply> m_pendingSsidReply;
    QString m_pendingSsidRegId;
    bool m_nameSyncDone = false;
};

} // namespace mavo::app
