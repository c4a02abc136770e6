#pragma once

#include "camerasettings/CameraSettingsService.h"
#include "camerasettings/SerialPortCandidates.h"
#include "network/WifiChannelSurveyService.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class HttpCameraSimulator;
class RtspCameraSimulator;
class SerialPeer;
class QQmlEngine;

class FakePlatformAdapter;
class NetworkManagerMock;

namespace mavo::platform {
class PlatformAdapter;
}

namespace mavo::app {
class CameraManager;
}

// The peers of the settings drawer's tests, reachable from QML as
// `drawerPeers`: the serial register simulator on a socat pair (listed as the
// service's only port while it runs), the HTTP and RTSP camera simulators on
// loopback, the test cameras of the in-process device provider, the PC's
// association with a camera network on the NetworkManager mock, and the
// camera manager's stand-in that a test publishes as `camera`.
class DrawerPeers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serialPortPath READ serialPortPath NOTIFY serialPeerChanged)

public:
    explicit DrawerPeers(QQmlEngine* engine, QObject* parent = nullptr);
    ~DrawerPeers() override;

    // The port lister handed to the camera settings service.
    mavo::app::SerialPortLister portLister();
    void setCameraSettings(mavo::app::CameraSettingsService* service) { m_cameraSettings = service; }
    void setChannelSurvey(mavo::app::WifiChannelSurveyService* survey) { m_survey = survey; }
    void setNetworkManagerMock(NetworkManagerMock* mock) { m_nm = mock; }
    void setCameraManager(mavo::app::CameraManager* manager);

    QString serialPortPath() const;

    Q_INVOKABLE bool startSerialPeer(const QStringList& simulatorArguments = {});
    Q_INVOKABLE void stopSerialPeer();
    Q_INVOKABLE QStringList serialWriteFrames() const;
    Q_INVOKABLE QStringList serialFrames() const;
    Q_INVOKABLE void clearSerialFrames();
    // Another process opens and keeps the port.
    Q_INVOKABLE bool holdSerialPort();
    Q_INVOKABLE void releaseSerialPort();
    // A stand-in for the permission set-up's launcher that counts its runs.
    Q_INVOKABLE void useRecordingUdevLauncher();
    Q_INVOKABLE int udevLauncherRuns() const;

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

    // The channel survey over a scripted adapter that sees these cells
    // ({channel, ssid, bssid} maps), or over no adapter at all.
    Q_INVOKABLE void useSurveyCells(const QVariantList& cells);
    Q_INVOKABLE void useNoSurveyAdapter();
    // The channel survey over the NetworkManager adapter; the Wi-Fi device
    // of the camera network joined before, else of a fresh NetworkManager
    // mock, sees these access points too ({ssid, bssid, frequency} maps,
    // frequency in MHz).
    Q_INVOKABLE bool useNetworkManagerSurvey(const QVariantList& accessPoints);
    Q_INVOKABLE int surveyCalls() const;

    // Test cameras of the in-process device provider: "name|path|caps"
    // entries separated by ";", as MAVO_TEST_CAMERAS takes them.
    Q_INVOKABLE int plugTestCameras(const QString& configs);
    Q_INVOKABLE void unplugTestCameras();
    // What GStreamer reads back from a recorded file: {readable, width,
    // height, durationMs}.
    Q_INVOKABLE QVariantMap recordingFileFacts(const QString& path) const;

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

    // An input method's event on the item: this composition (preedit) and
    // this committed text, as a Korean or Japanese input method sends them.
    Q_INVOKABLE void sendInputMethodText(QObject* item, const QString& preedit, const QString& commit);

    // What the settings store has written: settings.json, and one value of
    // the native settings as read back from its file.
    Q_INVOKABLE QString settingsJsonText() const;
    Q_INVOKABLE QVariant nativeSetting(const QString& key) const;

    // Publishes a stand-in as the context property `camera` (the real camera
    // manager comes back with restoreCamera).
    Q_INVOKABLE void publishCamera(QObject* fake);
    Q_INVOKABLE void restoreCamera();

Q_SIGNALS:
    void serialPeerChanged();

private:
    QQmlEngine* m_engine = nullptr;
    QPointer<QObject> m_realCamera;
    QPointer<mavo::app::CameraSettingsService> m_cameraSettings;
    std::unique_ptr<SerialPeer> m_serial;
    std::unique_ptr<QProcess> m_holder;
    std::unique_ptr<HttpCameraSimulator> m_http;
    std::unique_ptr<RtspCameraSimulator> m_rtsp;
    QPointer<mavo::app::CameraManager> m_manager;
    QString m_joinedDevice;
    QString m_joinedConnection;
    QPointer<mavo::app::WifiChannelSurveyService> m_survey;
    std::unique_ptr<FakePlatformAdapter> m_surveyAdapter;
    NetworkManagerMock* m_nm = nullptr;
    std::unique_ptr<mavo::platform::PlatformAdapter> m_nmAdapter;
    QString m_launcherRecord;
};
