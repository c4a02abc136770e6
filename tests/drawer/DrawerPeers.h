#pragma once

#include "camerasettings/CameraSettingsService.h"
#include "camerasettings/SerialPortCandidates.h"
#include "network/WifiChannelSurveyService.h"

#include "WirelessCameraPeers.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class SerialPeer;
class QQmlEngine;

class FakePlatformAdapter;

namespace mavo::platform {
class PlatformAdapter;
}

// The peers of the settings drawer's tests beside the wireless camera
// (`wirelessPeers`), reachable from QML as `drawerPeers`: the serial register
// simulator on a socat pair (listed as the service's only port while it
// runs), the channel survey's adapters, the test cameras of the in-process
// device provider, and the camera manager's stand-in that a test publishes
// as `camera`.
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
    // The wireless camera whose network the survey over NetworkManager sees.
    void setWirelessPeers(WirelessCameraPeers* wireless) { m_wireless = wireless; }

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
    QPointer<mavo::app::WifiChannelSurveyService> m_survey;
    std::unique_ptr<FakePlatformAdapter> m_surveyAdapter;
    QPointer<WirelessCameraPeers> m_wireless;
    std::unique_ptr<mavo::platform::PlatformAdapter> m_nmAdapter;
    QString m_launcherRecord;
};
