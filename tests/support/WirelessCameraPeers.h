#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class HttpCameraSimulator;
class NetworkManagerMock;
class RtspCameraSimulator;

namespace mavo::app {
class CameraManager;
}

// A wireless camera for the Qt Quick tests on the real camera manager,
// reachable from QML as `wirelessPeers`: its HTTP API and its H.264 stream
// from the camera simulators on loopback, the PC's association with its
// network on the NetworkManager mock, the manager's wireless limits, and what
// GStreamer reads back from a recording.
class WirelessCameraPeers : public QObject
{
    Q_OBJECT

public:
    WirelessCameraPeers(NetworkManagerMock* networkManager, mavo::app::CameraManager* manager,
                        QObject* parent = nullptr);
    ~WirelessCameraPeers() override;

    NetworkManagerMock* networkManager() const { return m_nm; }
    // The mock's Wi-Fi device associated with the camera network, "" before
    // the first join.
    QString joinedDevice() const { return m_joinedDevice; }

    Q_INVOKABLE bool startHttp();
    Q_INVOKABLE void stopHttp();
    Q_INVOKABLE void setHttpReply(const QString& path, int status, const QString& body);
    Q_INVOKABLE void setHttpPostReply(const QString& path, int status, const QString& body, bool hang = false);
    Q_INVOKABLE void clearHttpScripts();
    Q_INVOKABLE int httpRequestCount(const QString& path) const;
    // The bodies of the POSTs of a path, in order.
    Q_INVOKABLE QStringList httpPostBodies(const QString& path) const;
    // Every request so far, in order: "METHOD path body".
    Q_INVOKABLE QStringList httpRequestLog() const;
    Q_INVOKABLE void clearHttpRequests();
    Q_INVOKABLE void setDisplaySettings(const QVariantMap& display);
    Q_INVOKABLE void setWifiSettings(const QString& ssid, int channel);
    Q_INVOKABLE QString simulatorWifiSsid() const;
    Q_INVOKABLE int simulatorWifiChannel() const;
    Q_INVOKABLE int rebootCount() const;

    // The camera's H.264 stream over RTSP on loopback; returns its URL, ""
    // when the server does not start.
    Q_INVOKABLE QString startRtsp(int width, int height);
    Q_INVOKABLE void stopRtsp();
    // The PC associated with the camera network of this name (a Wi-Fi
    // device with an active connection on the NetworkManager mock); the
    // association lost, and back again.
    Q_INVOKABLE bool joinCameraNetwork(const QString& ssid);
    Q_INVOKABLE void leaveCameraNetwork();
    Q_INVOKABLE bool rejoinCameraNetwork();
    // The camera manager's wireless limits: the RTSP readiness cap, the link
    // watch's period and the first-connect grace, in ms.
    Q_INVOKABLE void setWirelessTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs);

    // What GStreamer reads back from a recorded file: {readable, width,
    // height, durationMs}.
    Q_INVOKABLE QVariantMap recordingFileFacts(const QString& path) const;

private:
    NetworkManagerMock* m_nm = nullptr;
    QPointer<mavo::app::CameraManager> m_manager;
    std::unique_ptr<HttpCameraSimulator> m_http;
    std::unique_ptr<RtspCameraSimulator> m_rtsp;
    QString m_joinedDevice;
    QString m_joinedConnection;
};
