#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A private system bus with python-dbusmock's NetworkManager template on it.
// start() launches a dbus-daemon of type system on a socket in a temporary
// folder and points DBUS_SYSTEM_BUS_ADDRESS of this process at it, so call it
// before anything in the process touches the system bus. The NetworkManager
// mock itself can be restarted (fresh state) while the bus keeps running.
// The destructor ends both processes.
class NetworkManagerMock
{
public:
    // Values of NetworkManager's device State property.
    enum DeviceState : int {
        Unavailable = 20,
        Disconnected = 30,
        Activated = 100,
    };
    // NM80211ApSecurityFlags: none, or WPA2 with a pre-shared key.
    static constexpr uint kSecurityNone = 0x0;
    // The template knows only the pre-shared-key flag by itself.
    static constexpr uint kSecurityWpa2Psk = 0x100;

    NetworkManagerMock();
    ~NetworkManagerMock();

    NetworkManagerMock(const NetworkManagerMock&) = delete;
    NetworkManagerMock& operator=(const NetworkManagerMock&) = delete;

    // Bus and mock; templateParameters go to the template (e.g.
    // {"WirelessEnabled": false}).
    bool start(const QVariantMap& templateParameters = {});
    // A fresh mock on the same bus.
    bool restartService(const QVariantMap& templateParameters = {});
    void stopService();
    void stop();
    // Stops the mock's process (SIGSTOP) while its bus stays up, as a hung
    // NetworkManager would be: requests reach the bus and get no answer.
    // resumeService (SIGCONT) undoes it; stopService resumes it first.
    bool freezeService();
    void resumeService();

    QString busAddress() const { return m_address; }
    QString lastError() const { return m_error; }
    // Everything the mock logged: one line per method call with its arguments.
    QString callLog() const;

    // The mock's own methods (interface org.freedesktop.DBus.Mock).
    QString addWifiDevice(const QString& name, const QString& iface, int state);
    QString addAccessPoint(const QString& devicePath, const QString& apName, const QString& ssid,
                           const QString& hwAddress, uint frequencyMhz, int strength, uint security);
    void removeAccessPoint(const QString& devicePath, const QString& apPath);
    QString addWifiConnection(const QString& devicePath, const QString& connectionName, const QString& ssid);
    QString addActiveConnection(const QStringList& devices, const QString& connectionPath,
                                const QString& apPath, const QString& name, uint state);
    void setDeviceDisconnected(const QString& devicePath);
    // Sets a property on any mock object and emits PropertiesChanged.
    bool setProperty(const QString& path, const QString& iface, const QString& name, const QVariant& value);
    QVariant property(const QString& path, const QString& iface, const QString& name);
    // Adds or replaces a method of a mock object; code is the mock's Python
    // snippet (it sets "ret" for a result).
    bool addMethod(const QString& path, const QString& iface, const QString& name, const QString& inSignature,
                   const QString& outSignature, const QString& code);
    // AddAndActivateConnection then takes every join, and the device never
    // gets associated.
    bool takeJoinsWithoutAssociating();

private:
    QVariant callMock(const QString& method, const QList<QVariant>& args, const QString& path = QString());
    bool waitForService(bool present, int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_daemon;
    QProcess m_mock;
    QString m_address;
    QString m_connectionName;
    QString m_error;
    int m_generation = 0;
    bool m_frozen = false;
};
