#pragma once

#include "camerasettings/SerialPortCandidates.h"
#include "camerasettings/SettingsSerialPort.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace mavo::app {

class CameraSettingsState;
class ImageSettingsMemory;
class LocalSettingsStore;
class SerialUdevInstaller;
class WiredCameraSettings;
class WirelessCameraSettings;

// Reads and changes the bound camera's own settings: image settings over the
// wired camera's serial register protocol or the wireless camera's HTTP API,
// the wired camera's settings port, and a wireless camera's network name and
// channel. Bound to one camera at a time (the one whose settings drawer is
// open). Seen from QML as `cameraSettings`.
//
// A thin facade that forwards to the classes it is made of and re-emits their
// signals: CameraSettingsState (the binding, busy and ready flags, status and
// error texts), ImageSettingsMemory (the image settings shown, sent and kept
// for recordings), WiredCameraSettings (the settings port and the serial
// transfers) and WirelessCameraSettings (the HTTP exchanges). It keeps only
// what spans both sides: binding a camera, the settings load, and checking
// and normalizing an image settings request.
class CameraSettingsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString cameraId READ cameraId WRITE setCameraId NOTIFY cameraIdChanged)
    Q_PROPERTY(QString cameraType READ cameraType NOTIFY cameraTypeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool refreshingSerialPorts READ refreshingSerialPorts NOTIFY refreshingSerialPortsChanged)
    Q_PROPERTY(bool settingsReady READ settingsReady NOTIFY settingsReadyChanged)
    Q_PROPERTY(bool wiredWriteArmed READ wiredWriteArmed NOTIFY wiredWriteArmedChanged)
    Q_PROPERTY(bool wiredRxCapable READ wiredRxCapable NOTIFY wiredRxCapableChanged)
    Q_PROPERTY(bool supportsWiredSettings READ supportsWiredSettings NOTIFY wiredCapabilityChanged)
    Q_PROPERTY(QString modelConfidence READ modelConfidence NOTIFY wiredCapabilityChanged)
    Q_PROPERTY(QString wiredSettingsHint READ wiredSettingsHint NOTIFY wiredCapabilityChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QString statusTrSource READ statusTrSource NOTIFY statusMessageChanged)
    Q_PROPERTY(bool statusHiddenInDrawer READ statusHiddenInDrawer NOTIFY statusMessageChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QVariantMap imageSettings READ imageSettings NOTIFY imageSettingsChanged)
    Q_PROPERTY(QString imageSettingsSource READ imageSettingsSource NOTIFY imageSettingsSourceChanged)
    Q_PROPERTY(QString imageSettingsSourceLabel READ imageSettingsSourceLabel NOTIFY imageSettingsSourceChanged)
    Q_PROPERTY(QString lastSentPortId READ lastSentPortId NOTIFY imageSettingsSourceChanged)
    Q_PROPERTY(QString lastSentAt READ lastSentAt NOTIFY imageSettingsSourceChanged)
    Q_PROPERTY(QString wifiSsid READ wifiSsid NOTIFY networkSettingsChanged)
    Q_PROPERTY(bool wifiSsidKnown READ wifiSsidKnown NOTIFY networkSettingsChanged)
    Q_PROPERTY(int wifiChannel READ wifiChannel NOTIFY networkSettingsChanged)
    Q_PROPERTY(bool wifiChannelKnown READ wifiChannelKnown NOTIFY networkSettingsChanged)
    Q_PROPERTY(int maxWifiChannel READ maxWifiChannel CONSTANT)
    Q_PROPERTY(int maxShading READ maxShading CONSTANT)
    Q_PROPERTY(int maxSense READ maxSense CONSTANT)
    Q_PROPERTY(bool wifiSsidApplying READ wifiSsidApplying NOTIFY wifiSsidApplyStateChanged)
    Q_PROPERTY(QString wifiSsidApplyState READ wifiSsidApplyState NOTIFY wifiSsidApplyStateChanged)
    Q_PROPERTY(QString wifiSsidApplyMessage READ wifiSsidApplyMessage NOTIFY wifiSsidApplyStateChanged)
    Q_PROPERTY(bool wifiChannelApplying READ wifiChannelApplying NOTIFY wifiChannelApplyStateChanged)
    Q_PROPERTY(QString wifiChannelApplyState READ wifiChannelApplyState NOTIFY wifiChannelApplyStateChanged)
    Q_PROPERTY(QString wifiChannelApplyMessage READ wifiChannelApplyMessage NOTIFY wifiChannelApplyStateChanged)
    Q_PROPERTY(QVariantList serialPorts READ serialPorts NOTIFY serialPortsChanged)
    Q_PROPERTY(QString selectedSerialPort READ selectedSerialPort WRITE setSelectedSerialPort NOTIFY
                   selectedSerialPortChanged)
    Q_PROPERTY(bool serialAccessDenied READ serialAccessDenied NOTIFY serialAccessDeniedChanged)
    Q_PROPERTY(QString modelName READ modelName NOTIFY modelNameChanged)

public:
    // The port listing is injectable because Qt does not list pseudo-terminals;
    // without one the system's serial ports are listed.
    explicit CameraSettingsService(QObject* parent = nullptr, SerialPortLister portLister = {});
    ~CameraSettingsService() override;

    QString cameraId() const;
    void setCameraId(const QString& id);
    QString cameraType() const;
    QString registeredCameraId() const;
    bool busy() const;
    bool refreshingSerialPorts() const;
    bool settingsReady() const;
    bool wiredWriteArmed() const;
    bool wiredRxCapable() const;
    bool supportsWiredSettings() const;
    QString modelConfidence() const;
    QString wiredSettingsHint() const;
    QString statusMessage() const;
    QString statusTrSource() const;
    bool statusHiddenInDrawer() const;
    // The model the drawer names, from the models the camera's live row,
    // registration and recording report, else the service's own.
    Q_INVOKABLE QString drawerCameraModel(const QStringList& reported) const;
    QString lastError() const;
    QVariantMap imageSettings() const;
    QString imageSettingsSource() const;
    QString imageSettingsSourceLabel() const { return QString(); }
    QString lastSentPortId() const;
    QString lastSentAt() const;
    QString wifiSsid() const;
    bool wifiSsidKnown() const;
    int wifiChannel() const;
    bool wifiChannelKnown() const;
    int maxWifiChannel() const;
    int maxShading() const;
    int maxSense() const;
    bool wifiSsidApplying() const;
    QString wifiSsidApplyState() const;
    QString wifiSsidApplyMessage() const;
    bool wifiChannelApplying() const;
    QString wifiChannelApplyState() const;
    QString wifiChannelApplyMessage() const;
    QVariantList serialPorts() const;
    QString selectedSerialPort() const;
    void setSelectedSerialPort(const QString& port);
    bool serialAccessDenied() const;
    QString modelName() const;

    void setSettingsStore(LocalSettingsStore* store);
    LocalSettingsStore* settingsStore() const;

    // The image settings known for a camera, for a recording's tag; empty when
    // nothing complete is known.
    QVariantMap imageSettingsFor(const QString& previewCameraId, const QString& registeredCameraId) const;
    // Makes sure a wireless camera's complete image settings are known before
    // a recording: reads them from the camera when not (a nested event loop
    // of at most 2500 ms; callers look up their objects again afterwards).
    void ensureRecordingImageSettings(const QString& previewCameraId, const QString& registeredCameraId,
                                      const QString& cameraType);

    // For tests and diagnosis: the serial waits (the camera's own by default),
    // the HTTP transfer time-out and the permission set-up's launcher.
    void setSerialTiming(const SerialTiming& timing);
    SerialTiming serialTiming() const;
    void setCameraRequestTimeoutMs(int ms);
    void setRecordingFetchTimeoutMs(int ms);
    SerialUdevInstaller* serialUdevInstaller() const;

public Q_SLOTS:
    Q_INVOKABLE void bindCamera(const QString& cameraId, const QString& cameraType, const QVariantMap& identity);
    Q_INVOKABLE void bindCamera(const QString& cameraId, const QString& cameraType);
    Q_INVOKABLE void refreshSerialPorts(bool userInitiated);
    Q_INVOKABLE void refreshSerialPorts();
    Q_INVOKABLE void loadSettings();
    Q_INVOKABLE void readTestWired();
    Q_INVOKABLE void installSerialUdevRules();
    Q_INVOKABLE void maybeOfferSerialUdevAtStartup();
    Q_INVOKABLE void applyImageSettings(const QVariantMap& requested);
    Q_INVOKABLE void applyWiredImageSettings(const QVariantMap& values);
    Q_INVOKABLE void setFlip(bool enabled);
    Q_INVOKABLE void setMirror(bool enabled);
    Q_INVOKABLE void setFocus(bool enabled);
    Q_INVOKABLE void setShading(int value);
    Q_INVOKABLE void setSense(int value);
    Q_INVOKABLE void rebootWireless();
    Q_INVOKABLE void applyWifiSsid(const QString& ssid, const QString& password);
    Q_INVOKABLE void applyWifiSsid(const QString& ssid);
    Q_INVOKABLE void clearWifiSsidApplyState();
    Q_INVOKABLE void applyWifiChannel(int channel);
    Q_INVOKABLE void clearWifiChannelApplyState();
    Q_INVOKABLE void retranslateUi();

Q_SIGNALS:
    void cameraIdChanged();
    void cameraTypeChanged();
    void busyChanged();
    void refreshingSerialPortsChanged();
    void settingsReadyChanged();
    void wiredWriteArmedChanged();
    void wiredRxCapableChanged();
    void wiredCapabilityChanged();
    void statusMessageChanged();
    void lastErrorChanged();
    void imageSettingsChanged();
    void imageSettingsSourceChanged();
    void networkSettingsChanged();
    void wifiSsidApplyStateChanged();
    void wifiChannelApplyStateChanged();
    void wifiSsidApplied(const QString& registeredCameraId, const QString& ssid);
    void serialPortsChanged();
    void selectedSerialPortChanged();
    void serialAccessDeniedChanged();
    void modelNameChanged();

private:
    void connectParts();
    // The request checked and brought to the camera's ranges; false, with the
    // refusal as the error, when it cannot be sent.
    bool normalizedImageRequest(const QVariantMap& requested, QVariantMap* normalized);

    CameraSettingsState* m_state = nullptr;
    ImageSettingsMemory* m_memory = nullptr;
    WiredCameraSettings* m_wired = nullptr;
    WirelessCameraSettings* m_wireless = nullptr;
    QList<QMetaObject::Connection> m_storeConnections;
};

} // namespace mavo::app
