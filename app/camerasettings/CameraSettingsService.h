#pragma once

#include "camerasettings/SerialPortCandidates.h"
#include "camerasettings/SettingsSerialPort.h"
#include "camerasettings/WiredWritePlan.h"

#include <QHash>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace mavo::app {

class LocalSettingsStore;
class SerialUdevInstaller;

// Reads and changes the bound camera's own settings: image settings over the
// wired camera's serial register protocol or the wireless camera's HTTP API,
// the wired camera's settings port, and a wireless camera's network name and
// channel. Bound to one camera at a time (the one whose settings drawer is
// open). User texts are kept as catalogue source plus arguments so that a
// language change renders them again.
//
// The implementation is split by concern: this file's .cpp holds binding and
// texts, ...Image.cpp the image settings memory, ...Serial.cpp the settings
// port and the wired transfers, ...Wireless.cpp the HTTP exchanges.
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
    enum class WirelessRequestKind {
        None = 0,
        LoadDisp = 1,
        LoadWifi = 2,
        LoadWifiEsp = 3,
        LoadSystem = 4,
        ApplyPreGet = 5,
        ApplyPost = 6,
        ApplyVerify = 7,
        Reboot = 8,
        PostWifiSsid = 9,
        PostWifiChannel = 10,
    };

    // The port listing is injectable because Qt does not list pseudo-terminals;
    // without one the system's serial ports are listed.
    explicit CameraSettingsService(QObject* parent = nullptr, SerialPortLister portLister = {});
    ~CameraSettingsService() override;

    QString cameraId() const { return m_cameraId; }
    void setCameraId(const QString& id);
    QString cameraType() const { return m_cameraType; }
    QString registeredCameraId() const { return m_registeredCameraId; }
    bool busy() const { return m_busy; }
    bool refreshingSerialPorts() const { return m_refreshingSerialPorts; }
    bool settingsReady() const { return m_settingsReady; }
    bool wiredWriteArmed() const;
    bool wiredRxCapable() const { return m_wiredRxCapable; }
    bool supportsWiredSettings() const { return m_supportsWiredSettings; }
    QString modelConfidence() const { return m_modelConfidence; }
    QString wiredSettingsHint() const { return m_wiredSettingsHint; }
    QString statusMessage() const { return m_statusMessage; }
    QString statusTrSource() const { return m_statusTrSource; }
    QString lastError() const { return m_lastError; }
    QVariantMap imageSettings() const { return m_imageSettings; }
    QString imageSettingsSource() const { return m_imageSettingsSource; }
    QString imageSettingsSourceLabel() const { return QString(); }
    QString lastSentPortId() const { return m_lastSentPortId; }
    QString lastSentAt() const { return m_lastSentAt; }
    QString wifiSsid() const { return m_wifiSsid; }
    bool wifiSsidKnown() const { return m_wifiSsidKnown; }
    int wifiChannel() const { return m_wifiChannel; }
    bool wifiChannelKnown() const { return m_wifiChannelKnown; }
    bool wifiSsidApplying() const { return m_wifiSsidApplying; }
    QString wifiSsidApplyState() const { return m_wifiSsidApplyState; }
    QString wifiSsidApplyMessage() const { return m_wifiSsidApplyMessage; }
    bool wifiChannelApplying() const { return m_wifiChannelApplying; }
    QString wifiChannelApplyState() const { return m_wifiChannelApplyState; }
    QString wifiChannelApplyMessage() const { return m_wifiChannelApplyMessage; }
    QVariantList serialPorts() const { return m_serialPorts; }
    QString selectedSerialPort() const { return m_selectedSerialPort; }
    void setSelectedSerialPort(const QString& port);
    bool serialAccessDenied() const { return m_serialAccessDenied; }
    QString modelName() const { return m_modelName; }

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
    void setSerialTiming(const SerialTiming& timing) { m_serialTiming = timing; }
    SerialTiming serialTiming() const { return m_serialTiming; }
    void setCameraRequestTimeoutMs(int ms) { m_cameraRequestTimeoutMs = ms; }
    void setRecordingFetchTimeoutMs(int ms) { m_recordingFetchTimeoutMs = ms; }
    SerialUdevInstaller* serialUdevInstaller() const { return m_udevInstaller; }

    // The wireless camera's HTTP address for a path, and a request for it
    // with the program's User-Agent, the transfer time-out and the redirect
    // policy.
    static QUrl cameraUrl(const QString& path);
    QNetworkRequest cameraRequest(const QUrl& url) const;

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
    // State helpers (each emits its signal only on a change).
    void setBusy(bool busy);
    void setSettingsReady(bool ready);
    void setWiredRxCapable(bool capable);
    void setSerialAccessDenied(bool denied);
    void setWifiSsidApplying(bool applying);
    void setWifiChannelApplying(bool applying);
    void clearRefreshingSerialPorts();

    // Texts (CameraSettingsService.cpp).
    QString renderText(const QString& source, const QStringList& args, bool translateArgs) const;
    void setStatus(const char* source, const QStringList& args = {});
    void setStatusSource(const QString& source, const QStringList& args);
    void setStatusText(const QString& text);
    void refreshStatusMessage();
    void setLastError(const char* source, const QStringList& args = {});
    void setLastErrorSource(const QString& source, const QStringList& args);
    void setPlainLastError(const QString& text);
    void clearLastError();
    void refreshLastError();
    void setWifiSsidApplyResult(const QString& state, const char* source, const QStringList& args = {});
    void setWifiSsidApplyText(const QString& state, const QString& text);
    void refreshWifiSsidApplyMessage();
    void setWifiChannelApplyResult(const QString& state, const char* source, const QStringList& args = {});
    void setWifiChannelApplyText(const QString& state, const QString& text);
    void refreshWifiChannelApplyMessage();
    void refreshWiredSettingsHint();
    void logImageSettingsAudit(const QString& transport, const QString& port, const QVariantMap& before,
                               const QVariantMap& requested, const QVariantMap& after, const QString& result) const;
    void applyCameraIdentity(const QVariantMap& identity);

    // Image settings memory (CameraSettingsServiceImage.cpp).
    QString imageSettingsStorageKey() const;
    void resetImageSettings();
    void setImageSettings(const QVariantMap& record);
    void setImageSettingsSource(const QString& source, const QString& port, const QString& time);
    QVariantMap storedImageSettings() const;
    void restoreRememberedImageSettings();
    void rememberSentImageSettings(const QVariantMap& sent);
    void rememberSentSwitchSettings(const QVariantMap& requested, const WiredWritePlan& plan);
    void fillSwitchSettingsFromSent(QVariantMap& record) const;
    void rememberRecordingImageSettings(const QString& cameraId, const QString& registeredCameraId,
                                        const QVariantMap& record);

    // Settings port and wired transfers (CameraSettingsServiceSerial.cpp).
    void updateWiredCapability();
    bool wiredSettingsAllowed(const char* operation);
    void probeSerialAccess();
    // Probes the chosen port and shows whether settings can be changed on it.
    void showProbedPortAccess();
    bool readWiredImageSettings(const QString& portName, QVariantMap* values, QString* error);
    void applyWiredRequest(const QVariantMap& normalized);
    void loadWiredSettings();
    void startWiredBatch(const QVariantMap& current, const QVariantMap& requested, const WiredWritePlan& plan);
    void onWiredBatchWriteFinished(quint64 generation, const QVariantMap& current, const QVariantMap& requested,
                                   const WiredWritePlan& plan, const WiredBatchWriteOutcome& outcome);
    void onSerialUdevFinished(int result);
    const SerialPortDescriptor* selectedPortDescriptor() const;

    // Wireless exchanges (CameraSettingsServiceWireless.cpp).
    void abortCameraRequest();
    void sendCameraRequest(WirelessRequestKind kind, const QString& path, const QByteArray* postBody);
    void startWirelessLoad();
    void startWirelessApply(const QVariantMap& requested);
    void loadWifiPage();
    void finishWirelessLoad();
    void onCameraReplyFinished();
    void handleCameraReplySuccess(WirelessRequestKind kind, const QByteArray& body);
    void handleCameraReplyFailure(WirelessRequestKind kind, bool networkError, int status,
                                  const QString& errorText);
    void handleWifiSsidPostReply(const QByteArray& body);
    void handleWifiChannelPostReply(const QByteArray& body);
    void reportCameraFailure(const QString& text);
    void reportApplyFailure(const QString& detail);
    void reportSsidApplyFailure(const QString& text);
    void reportChannelApplyFailure(const QString& text);
    QVariantMap fetchDisplaySettingsBlocking(int timeoutMs);

    QString m_cameraId;
    QString m_cameraType;
    QString m_registeredCameraId;
    bool m_busy = false;
    bool m_refreshingSerialPorts = false;
    QTimer* m_refreshTimer = nullptr;
    qint64 m_refreshStartedMs = 0;
    bool m_settingsReady = false;
    bool m_wiredRxCapable = false;
    bool m_supportsWiredSettings = false;
    QString m_modelConfidence;
    QString m_modelSource;
    QString m_wiredSettingsHint;
    QString m_wiredSettingsHintSource;
    QString m_statusMessage;
    QString m_statusTrSource;
    QStringList m_statusArgs;
    QString m_lastError;
    QString m_lastErrorSource;
    QStringList m_lastErrorArgs;
    QVariantMap m_imageSettings;
    QHash<QString, QVariantMap> m_recordingImageSettings;
    QString m_imageSettingsSource;
    QString m_lastSentPortId;
    QString m_lastSentAt;
    QString m_wifiSsid;
    bool m_wifiSsidKnown = false;
    int m_wifiChannel = 0;
    bool m_wifiChannelKnown = false;
    bool m_ssidKnownFromWifiJson = false;
    bool m_wifiSsidApplying = false;
    QString m_wifiSsidApplyState;
    QString m_wifiSsidApplyMessage;
    QString m_wifiSsidMessageSource;
    QStringList m_wifiSsidMessageArgs;
    QString m_pendingWifiSsid;
    bool m_wifiChannelApplying = false;
    QString m_wifiChannelApplyState;
    QString m_wifiChannelApplyMessage;
    QString m_wifiChannelMessageSource;
    QStringList m_wifiChannelMessageArgs;
    int m_pendingWifiChannel = -1;
    QVariantList m_serialPorts;
    QList<SerialPortDescriptor> m_portDescriptors;
    QString m_selectedSerialPort;
    bool m_serialAccessDenied = false;
    QVariantMap m_sentSwitchSettings;
    QString m_modelName;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_currentReply;
    QByteArray m_currentBody;
    WirelessRequestKind m_currentRequestKind = WirelessRequestKind::None;
    quint64 m_bindGeneration = 0;
    quint64 m_requestGeneration = 0;
    QVariantMap m_applyRequested;
    QVariantMap m_applyBefore;
    QJsonObject m_applyPostBody;
    bool m_loadWifiPending = false;
    bool m_loadModelPending = false;
    QPointer<LocalSettingsStore> m_settingsStore;
    QList<QMetaObject::Connection> m_storeConnections;

    SerialPortLister m_portLister;
    SerialTiming m_serialTiming;
    int m_cameraRequestTimeoutMs = 3000;
    int m_recordingFetchTimeoutMs = 2500;
    SerialUdevInstaller* m_udevInstaller = nullptr;
};

} // namespace mavo::app
