#pragma once

#include "camerasettings/SerialPortCandidates.h"
#include "camerasettings/SettingsSerialPort.h"
#include "camerasettings/WiredWritePlan.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QTimer;

namespace mavo::app {

class CameraSettingsState;
class ImageSettingsMemory;
class SerialUdevInstaller;

// The serial ports the system lists now (Qt's serial port enumeration).
QList<SerialPortDescriptor> systemSerialPorts();

// The wired camera's side of the settings service, over its settings port and
// the serial register protocol: listing, choosing and probing the port, the
// model's capability gate, the Linux permission set-up, reading the camera's
// registers and writing image settings to it. Owns the port listing and
// choice, the port's access and read capability, the capability and its hint,
// and the serial timing; writes the shared state and the image settings
// memory. GUI thread, except the write-only batch, which runs on Qt's global
// thread pool and comes back through a future watcher with the binding
// generation it started under.
class WiredCameraSettings : public QObject
{
    Q_OBJECT

public:
    WiredCameraSettings(CameraSettingsState* state, ImageSettingsMemory* memory, SerialPortLister portLister,
                        QObject* parent = nullptr);

    bool refreshingSerialPorts() const { return m_refreshingSerialPorts; }
    QVariantList serialPorts() const { return m_serialPorts; }
    QString selectedSerialPort() const { return m_selectedSerialPort; }
    void setSelectedSerialPort(const QString& port);
    bool serialAccessDenied() const { return m_serialAccessDenied; }
    bool wiredRxCapable() const { return m_wiredRxCapable; }
    bool supportsWiredSettings() const { return m_supportsWiredSettings; }
    QString wiredSettingsHint() const { return m_wiredSettingsHint; }
    bool wiredWriteArmed() const;

    void setSerialTiming(const SerialTiming& timing) { m_serialTiming = timing; }
    SerialTiming serialTiming() const { return m_serialTiming; }
    SerialUdevInstaller* serialUdevInstaller() const { return m_udevInstaller; }

    // A new binding: the last camera's read capability and model gate are
    // forgotten (the capability's signal is left to the caller).
    void forgetBinding();
    // The bound camera is wired: its identity decides the capability, then
    // the remembered settings and the port are shown.
    void bind(const QVariantMap& identity);
    void updateCapability();
    // False, with the model's hint as the error, when the bound wired camera's
    // model cannot change settings over the wire.
    bool settingsAllowed(const char* operation);

    void refreshSerialPorts(bool userInitiated);
    void installSerialUdevRules();
    void maybeOfferSerialUdevAtStartup();

    // Reads the camera's registers into the image settings: the settings load
    // or the user's test read, which differ in their log names and in what a
    // silent camera leaves on the status line.
    void readDeviceSettings(bool testRead);
    void readTest();
    // A normalized partial request (one control changed).
    void applyRequest(const QVariantMap& normalized);
    // The whole draft of the wired settings dialog.
    void applyDraft(const QVariantMap& values);

Q_SIGNALS:
    void refreshingSerialPortsChanged();
    void serialPortsChanged();
    void selectedSerialPortChanged();
    void serialAccessDeniedChanged();
    void wiredRxCapableChanged();
    void wiredCapabilityChanged();
    void wiredWriteArmedChanged();
    // The port became usable after the permission set-up: the settings load
    // again.
    void reloadRequested();

private:
    void setWiredRxCapable(bool capable);
    void setSerialAccessDenied(bool denied);
    void clearRefreshingSerialPorts();
    void finishRefreshIndicator();
    void reconcileSelectedPort(const QList<SerialPortDescriptor>& candidates);
    void showPortPrompt();
    // Probes the chosen port and shows whether settings can be changed on it.
    void showProbedPortAccess();
    void probeSerialAccess();
    const SerialPortDescriptor* udevRulePort() const;
    void onSerialUdevFinished(int result);

    bool readImageSettings(const QString& portName, QVariantMap* values, QString* error);
    void reportPreReadFailure(const QString& portName, const QVariantMap& requested, const QString& error);
    void reportWriteFailure(const QString& portName, const QVariantMap& before, const QVariantMap& requested,
                            const WiredBatchWriteOutcome& outcome, const QString& resultPrefix);
    bool verifyWrite(const QString& portName, const QVariantMap& before, const QVariantMap& requested,
                     const QString& resultPrefix);
    void showWriteOnlySaved(const QString& portName, const QVariantMap& before, const QVariantMap& requested,
                            const QVariantMap& shown, const QString& result);
    // The end of a draft's write in either mode: the failure, or what the
    // camera was sent remembered from the plan, then the read back of a
    // camera that answers, else the draft shown as saved.
    void finishDraftWrite(const QString& portName, const QVariantMap& current, const WiredWritePlan& plan,
                          const WiredBatchWriteOutcome& written, bool readsBack);
    void startBatch(const QVariantMap& current, const WiredWritePlan& plan);
    void onWiredBatchWriteFinished(quint64 generation, const QVariantMap& current, const WiredWritePlan& plan,
                                   const WiredBatchWriteOutcome& outcome);

    CameraSettingsState* m_state = nullptr;
    ImageSettingsMemory* m_memory = nullptr;
    SerialPortLister m_portLister;
    SerialTiming m_serialTiming;
    SerialUdevInstaller* m_udevInstaller = nullptr;
    QVariantList m_serialPorts;
    QList<SerialPortDescriptor> m_portDescriptors;
    QString m_selectedSerialPort;
    bool m_serialAccessDenied = false;
    bool m_refreshingSerialPorts = false;
    QTimer* m_refreshTimer = nullptr;
    QElapsedTimer m_refreshStarted;
    bool m_wiredRxCapable = false;
    bool m_supportsWiredSettings = false;
    QString m_wiredSettingsHint;
    QString m_wiredSettingsHintSource;
};

} // namespace mavo::app
