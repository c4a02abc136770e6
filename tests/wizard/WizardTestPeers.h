#pragma once

#include "HttpCameraSimulator.h"
#include "NetworkManagerMock.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <gst/gst.h>

// The registration wizard's peers for its Qt Quick tests, published to QML
// as `wizardPeers`: NetworkManager mocked on a private system bus with the
// Wi-Fi networks "NOLT_ABCD1234" and "HomeNet", the wireless camera's HTTP
// API on loopback, hot-plugged test cameras, input-method events, and what
// the process logged and wrote to disk. start() runs before any service
// exists, since the system bus and the camera's port are read once.
class WizardTestPeers : public QObject
{
    Q_OBJECT

public:
    explicit WizardTestPeers(QObject* parent = nullptr);
    ~WizardTestPeers() override;

    bool start(QString* error);
    // Every message the process logged, one line each (level, category, text).
    static void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // NetworkManager afresh: one Wi-Fi device, not associated, and the two
    // access points.
    Q_INVOKABLE bool resetNetwork();
    Q_INVOKABLE QString networkCallLog() const;
    // NetworkManager refuses every join (until resetNetwork).
    Q_INVOKABLE bool refuseJoins();
    // One more camera access point (security WPA2) for the next scan.
    Q_INVOKABLE bool addCameraNetwork(const QString& ssid, int strength);

    // The camera's answer to /httpapi/system; body as given, delay in ms;
    // hang keeps the connection open without an answer.
    Q_INVOKABLE void setSystemReply(int status, const QString& body, int delayMs = 0, bool hang = false);
    Q_INVOKABLE void restoreCamera();
    Q_INVOKABLE bool stopCamera();
    Q_INVOKABLE int cameraRequestCount(const QString& path) const;

    // Test cameras plugged in and out at run time; the handle names one.
    Q_INVOKABLE QString plugCamera(const QString& name, const QString& path);
    Q_INVOKABLE void unplugCamera(const QString& handle);

    // An input-method event delivered to the item the way the platform's
    // input method would (event filters first).
    Q_INVOKABLE bool sendInputMethodEvent(QObject* item, const QString& preedit, const QString& commit);

    // A warning the test provokes on a worker thread (see QmlWarningGuard).
    Q_INVOKABLE void expectOffThreadWarning(const QString& pattern);
    // A property QML does not see, such as a dynamic one.
    Q_INVOKABLE QVariant objectProperty(QObject* object, const QString& name) const;

    Q_INVOKABLE bool logContains(const QString& text) const;
    Q_INVOKABLE int logLineCount() const;
    // Files under the test's home (settings, configuration, data, logs)
    // whose bytes hold the text.
    Q_INVOKABLE QStringList filesContaining(const QString& text) const;
    Q_INVOKABLE QStringList settingsFiles() const;

private:
    NetworkManagerMock m_nm;
    HttpCameraSimulator m_camera;
    QString m_wifiDevice;
    int m_nextAccessPoint = 3;
    quint16 m_cameraPort = 0;
    QHash<QString, GstDevice*> m_plugged;
    int m_nextHandle = 1;
};
