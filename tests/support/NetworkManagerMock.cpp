/*
 * Runs a private D-Bus daemon and, on it, python-dbusmock's NetworkManager template, so that code
 * using the system bus talks to a scripted NetworkManager. start() brings up the daemon, points
 * DBUS_SYSTEM_BUS_ADDRESS at it, opens a separate control connection and then starts the mock
 * service. The helper methods change the mock's state through callMock() on that control
 * connection. The service can be restarted, frozen or stopped while the bus stays up; stop() takes
 * everything down in reverse order.
 */
#include "NetworkManagerMock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTest>

#include <signal.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kMockPath = QStringLiteral("/org/freedesktop");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// python-dbusmock is installed for the system interpreter only.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The policy lets any user own any name, so the mock can claim NetworkManager's name without the
// policy files a real system bus demands.
QString busConfig(const QString& socketPath)
{
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>system</type>\n"
               "  <listen>unix:path=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow user=\"*\"/>\n"
               "    <allow own=\"*\"/>\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow receive_sender=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(socketPath);
}

// Asks politely first and kills after five seconds, so a process that ignores the request cannot
// hold up the test for good.
void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

NetworkManagerMock::NetworkManagerMock() = default;

NetworkManagerMock::~NetworkManagerMock()
{
    stop();
}

// Call this before the process first uses QDBusConnection::systemBus(): Qt opens that shared
// connection once and keeps it, so an address set later would have no effect on it. A repeated
// call starts from a fresh bus, since everything from the previous one is stopped first.
bool NetworkManagerMock::start(const QVariantMap& templateParameters)
{
    stop();
    // Unix socket paths are limited to about 108 bytes, so stay in /tmp
    // rather than under a test's long TMPDIR.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/mavo-nm-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString socketPath = m_dir->filePath(QStringLiteral("system_bus_socket"));
    const QString configPath = m_dir->filePath(QStringLiteral("system.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(socketPath).toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // Closing writes out the buffered text; the daemon reads the file as soon as it starts.
    config.close();

    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // With --nofork the daemon stays the direct child that endProcess() can stop, and
    // --print-address makes it write its address to standard output, which is read below.
    m_daemon.setArguments({QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    QDeadlineTimer deadline(15000);
    QByteArray line;
    // The address line also serves as the sign that the daemon is listening, so nothing connects
    // before it has come.
    while (!deadline.hasExpired() && !m_daemon.canReadLine())
        m_daemon.waitForReadyRead(200);
    line = m_daemon.readLine().trimmed();
    if (line.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
        stop();
        return false;
    }
    m_address = QString::fromUtf8(line);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", line);

    // Qt keeps connections by name for the whole process; the object's address in the name keeps
    // two live mocks apart.
    m_connectionName = QStringLiteral("mavo-nm-mock-control-%1").arg(reinterpret_cast<quintptr>(this));
    QDBusConnection control = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!control.isConnected()) {
        m_error = QStringLiteral("cannot connect to the private bus: ") + control.lastError().message();
        stop();
        return false;
    }
    return restartService(templateParameters);
}

// Needs the folder and the bus that start() set up. Only the service is replaced, so clients stay
// connected to the bus and see NetworkManager's name go away and come back. Objects added to the
// old service are gone and have to be added again.
bool NetworkManagerMock::restartService(const QVariantMap& templateParameters)
{
    stopService();
    // Gives each service run its own log: the first writes mock-1.log if the count starts at 0,
    // the next one mock-2.log, so callLog() shows only the calls since the last restart.
    ++m_generation;
    QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                     QStringLiteral("--template"), QStringLiteral("networkmanager"), QStringLiteral("-l"),
                     m_dir->filePath(QStringLiteral("mock-%1.log").arg(m_generation))};
    if (!templateParameters.isEmpty()) {
        // The template takes its parameters as one JSON object: a map with "a" set to 1 is passed
        // as {"a":1}.
        args << QStringLiteral("-p")
             << QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(templateParameters))
                                      .toJson(QJsonDocument::Compact));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    m_mock.setProcessEnvironment(env);
    // Python's errors appear in the test's own output, while standard output is dropped because
    // nothing here reads it.
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.setStandardOutputFile(QProcess::nullDevice());
    m_mock.start(kPython, args);
    if (!m_mock.waitForStarted(10000)) {
        m_error = QStringLiteral("dbusmock did not start: ") + m_mock.errorString();
        return false;
    }
    // A started process is not yet a service: the interpreter still has to load the template and
    // claim the name.
    if (!waitForService(true, 30000)) {
        m_error = QStringLiteral("the NetworkManager mock did not appear on the bus");
        stopService();
        return false;
    }
    return true;
}

// SIGSTOP leaves the process connected, so its name stays on the bus but calls go unanswered, as
// with a hung service. That includes calls made through callMock(), which block for up to 15
// seconds before failing.
bool NetworkManagerMock::freezeService()
{
    if (m_mock.state() != QProcess::Running || ::kill(pid_t(m_mock.processId()), SIGSTOP) != 0)
        return false;
    m_frozen = true;
    return true;
}

void NetworkManagerMock::resumeService()
{
    if (m_frozen && m_mock.state() == QProcess::Running)
        ::kill(pid_t(m_mock.processId()), SIGCONT);
    m_frozen = false;
}

void NetworkManagerMock::stopService()
{
    // A stopped process does not act on a termination request until it is continued, so without
    // this endProcess() would wait its full five seconds and then kill it.
    resumeService();
    if (m_mock.state() == QProcess::NotRunning)
        return;
    endProcess(m_mock);
    // Waits for the name to go away; otherwise restartService() could take the old registration
    // for the new service's.
    waitForService(false, 10000);
}

void NetworkManagerMock::stop()
{
    // Has to come first, because waiting for the name to vanish uses both the control connection
    // and the daemon.
    stopService();
    if (!m_connectionName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_connectionName.clear();
    }
    endProcess(m_daemon);
    m_dir.reset();
}

bool NetworkManagerMock::waitForService(bool present, int timeoutMs)
{
    QDBusConnection control(m_connectionName);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (control.interface()->isServiceRegistered(kService).value() == present)
            return true;
        // Once the process has ended the name cannot appear any more, so a failed start is
        // reported without sitting out the timeout.
        if (present && m_mock.state() == QProcess::NotRunning)
            return false;
        // Keeps the event loop running, so the test's own objects can react while the name comes
        // or goes.
        QTest::qWait(50);
    }
    return false;
}

QString NetworkManagerMock::callLog() const
{
    if (!m_dir)
        return {};
    QFile file(m_dir->filePath(QStringLiteral("mock-%1.log").arg(m_generation)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Returns the first value of the reply. An invalid result alone does not mean failure, since a
// method without a return value gives one too; a failure also sets the error text, which a later
// success does not clear.
QVariant NetworkManagerMock::callMock(const QString& method, const QList<QVariant>& args, const QString& path)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, path.isEmpty() ? kMockPath : path, kMockInterface, method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(message, QDBus::Block, 15000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = method + QStringLiteral(": ") + reply.errorMessage();
        qWarning("NetworkManagerMock: %s", qPrintable(m_error));
        return {};
    }
    return reply.arguments().value(0);
}

QString NetworkManagerMock::addWifiDevice(const QString& name, const QString& iface, int state)
{
    return callMock(QStringLiteral("AddWiFiDevice"), {name, iface, state}).toString();
}

QString NetworkManagerMock::addAccessPoint(const QString& devicePath, const QString& apName, const QString& ssid,
                                           const QString& hwAddress, uint frequencyMhz, int strength,
                                           uint security)
{
    // mode 2 is infrastructure; the rate is of no interest here.
    return callMock(QStringLiteral("AddAccessPoint"),
                    {devicePath, apName, ssid, hwAddress, uint(2), frequencyMhz, uint(54000),
                     QVariant::fromValue(uchar(strength)), security})
        .toString();
}

void NetworkManagerMock::removeAccessPoint(const QString& devicePath, const QString& apPath)
{
    callMock(QStringLiteral("RemoveAccessPoint"), {devicePath, apPath});
}

QString NetworkManagerMock::addWifiConnection(const QString& devicePath, const QString& connectionName,
                                              const QString& ssid)
{
    return callMock(QStringLiteral("AddWiFiConnection"), {devicePath, connectionName, ssid, QString()}).toString();
}

QString NetworkManagerMock::addActiveConnection(const QStringList& devices, const QString& connectionPath,
                                                const QString& apPath, const QString& name, uint state)
{
    return callMock(QStringLiteral("AddActiveConnection"), {devices, connectionPath, apPath, name, state})
        .toString();
}

void NetworkManagerMock::setDeviceDisconnected(const QString& devicePath)
{
    callMock(QStringLiteral("SetDeviceDisconnected"), {devicePath});
}

bool NetworkManagerMock::setProperty(const QString& path, const QString& iface, const QString& name,
                                     const QVariant& value)
{
    // The QDBusVariant wrapper sends the value as a D-Bus variant; unwrapped, it would go out
    // under its own type, such as a plain boolean.
    callMock(QStringLiteral("SetProperty"), {path, iface, name, QVariant::fromValue(QDBusVariant(value))});
    return true;
}

// Reads through the standard Properties interface, as an ordinary client would, not through the
// mock's control interface. A failed read gives an invalid QVariant and leaves the error text
// alone.
QVariant NetworkManagerMock::property(const QString& path, const QString& iface, const QString& name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message.setArguments({iface, name});
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(message, QDBus::Block, 15000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// The code is Python that the mock runs on each call, and what it assigns to ret becomes the
// reply.
bool NetworkManagerMock::addMethod(const QString& path, const QString& iface, const QString& name,
                                   const QString& inSignature, const QString& outSignature, const QString& code)
{
    // AddMethod's success shows only in the error text staying empty, so text left from an earlier
    // call has to go first.
    m_error.clear();
    callMock(QStringLiteral("AddMethod"), {iface, name, inSignature, outSignature, code}, path);
    return m_error.isEmpty();
}

// The replacement answers a join request with "/" for both object paths, D-Bus's usual way of
// saying "no object", and does nothing else. The caller sees its request accepted, yet no
// connection object appears and the device's state does not change.
bool NetworkManagerMock::takeJoinsWithoutAssociating()
{
    return addMethod(QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.NetworkManager"),
                     QStringLiteral("AddAndActivateConnection"), QStringLiteral("a{sa{sv}}oo"), QStringLiteral("oo"),
                     QStringLiteral("ret = (dbus.ObjectPath('/'), dbus.ObjectPath('/'))"));
}
