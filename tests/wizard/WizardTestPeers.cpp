/*
 * Drives the simulated surroundings of the wizard tests and gives QML a way to change and inspect
 * them. start() brings up the NetworkManager mock, then the camera simulator, and publishes the
 * camera's port in the environment; after that, tests change the network, the camera's replies and
 * the plugged devices through the invokable methods. recordMessage() collects log lines in a list
 * guarded by a mutex, which logContains() and logLineCount() read. The remaining methods search
 * the files written to disk or reach into QML objects.
 */
#include "WizardTestPeers.h"

#include "QmlWarningGuard.h"
#include "TestDeviceProvider.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QInputMethodEvent>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Guards g_logLines, since a message may be logged on any thread while the test reads the list.
// Both are globals because recordMessage() is static and has no object to keep them in.
QMutex g_logMutex;
QStringList g_logLines;

} // namespace

WizardTestPeers::WizardTestPeers(QObject* parent)
    : QObject(parent)
{
}

WizardTestPeers::~WizardTestPeers()
{
    m_camera.stop();
    m_nm.stop();
}

bool WizardTestPeers::start(QString* error)
{
    if (!m_nm.start()) {
        *error = m_nm.lastError();
        return false;
    }
    if (!resetNetwork()) {
        *error = m_nm.lastError();
        return false;
    }
    if (!m_camera.start()) {
        *error = QStringLiteral("camera simulator did not start");
        return false;
    }
    // The port picked at the first start is kept, so that restoreCamera() can bring a stopped
    // simulator back where the program expects it.
    m_cameraPort = m_camera.port();
    restoreCamera();
    qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(m_cameraPort));
    return true;
}

void WizardTestPeers::recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Category and message go into one arg() call, so a "%3" inside the category is not taken for
    // a placeholder.
    const QString line = QStringLiteral("%1 %2: %3")
                             .arg(int(type))
                             .arg(QString::fromLatin1(context.category ? context.category : "default"), message);
    QMutexLocker lock(&g_logMutex);
    g_logLines.append(line);
}

bool WizardTestPeers::resetNetwork()
{
    if (!m_nm.restartService())
        return false;
    const QString device = m_nm.addWifiDevice(QStringLiteral("wlan0"), QStringLiteral("wlan0"),
                                              NetworkManagerMock::Disconnected);
    // Stored before the check, so after a failed reset the path is empty rather than that of a
    // device from before the restart.
    m_wifiDevice = device;
    if (device.isEmpty())
        return false;
    const QString camera = m_nm.addAccessPoint(device, QStringLiteral("cam"), QStringLiteral("NOLT_ABCD1234"),
                                               QStringLiteral("00:11:22:33:44:01"), 2437, 70,
                                               NetworkManagerMock::kSecurityWpa2Psk);
    const QString home = m_nm.addAccessPoint(device, QStringLiteral("home"), QStringLiteral("HomeNet"),
                                             QStringLiteral("00:11:22:33:44:02"), 2412, 90,
                                             NetworkManagerMock::kSecurityWpa2Psk);
    return !camera.isEmpty() && !home.isEmpty();
}

bool WizardTestPeers::refuseJoins()
{
    // Replaces the mock's method with a Python body that raises the D-Bus error, so the declared
    // reply of two object paths is not sent.
    return m_nm.addMethod(QStringLiteral("/org/freedesktop/NetworkManager"),
                          QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("AddAndActivateConnection"),
                          QStringLiteral("a{sa{sv}}oo"), QStringLiteral("oo"),
                          QStringLiteral("raise dbus.exceptions.DBusException('Secrets were required, but not provided', "
                                         "name='org.freedesktop.NetworkManager.AgentManager.NoSecrets')"));
}

bool WizardTestPeers::addCameraNetwork(const QString& ssid, int strength)
{
    // The number goes on counting across resets, which keeps the object names distinct. The last
    // BSSID part is its remainder by 100 in two digits: 3 gives 03, and 103 gives 03 again.
    const int n = m_nextAccessPoint++;
    const QString path = m_nm.addAccessPoint(m_wifiDevice, QStringLiteral("ap%1").arg(n), ssid,
                                             QStringLiteral("00:11:22:33:45:%1").arg(n % 100, 2, 10, QLatin1Char('0')),
                                             2462, strength, NetworkManagerMock::kSecurityWpa2Psk);
    return !path.isEmpty();
}

QString WizardTestPeers::networkCallLog() const
{
    return m_nm.callLog();
}

void WizardTestPeers::setSystemReply(int status, const QString& body, int delayMs, bool hang)
{
    HttpCameraSimulator::Reply reply;
    reply.status = status;
    reply.body = body.toUtf8();
    reply.delayMs = delayMs;
    reply.hang = hang;
    m_camera.setReply(QStringLiteral("/httpapi/system"), reply);
}

void WizardTestPeers::restoreCamera()
{
    // Port 0 means the simulator was stopped; a running one keeps its port and only gets its state
    // reset.
    if (m_camera.port() == 0)
        m_camera.start(m_cameraPort);
    // Ends connections that a reply with hang set may have left open, so they do not reach into
    // the next test.
    m_camera.dropConnections();
    m_camera.clearRequests();
    m_camera.setReply(QStringLiteral("/httpapi/system"), 200,
                      QByteArrayLiteral(R"({"model":"RKA510","ssid":"NOLT_ABCD1234"})"));
}

bool WizardTestPeers::stopCamera()
{
    m_camera.stop();
    return m_camera.port() == 0;
}

int WizardTestPeers::cameraRequestCount(const QString& path) const
{
    return m_camera.requestCount(path);
}

QString WizardTestPeers::plugCamera(const QString& name, const QString& path)
{
    TestDeviceProvider::DeviceConfig config;
    config.name = name;
    config.path = path;
    GstDevice* device = TestDeviceProvider::addDevice(config);
    if (!device)
        return QString();
    // Handles are not reused, so an old one cannot name a camera plugged in later.
    const QString handle = QString::number(m_nextHandle++);
    m_plugged.insert(handle, device);
    return handle;
}

void WizardTestPeers::unplugCamera(const QString& handle)
{
    // take() removes the entry and gives null for an unknown handle, so unplugging the same camera
    // twice does nothing the second time.
    GstDevice* device = m_plugged.take(handle);
    if (device)
        TestDeviceProvider::removeDevice(device);
}

bool WizardTestPeers::sendInputMethodEvent(QObject* item, const QString& preedit, const QString& commit)
{
    if (!item)
        return false;
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty())
        event.setCommitString(commit);
    // sendEvent() delivers before it returns, which is why the event can live on the stack. The
    // result true says that it was sent, not that the item accepted it.
    QCoreApplication::sendEvent(item, &event);
    return true;
}

void WizardTestPeers::expectOffThreadWarning(const QString& pattern)
{
    QmlWarningGuard::expectOffThreadWarning(pattern);
}

QVariant WizardTestPeers::objectProperty(QObject* object, const QString& name) const
{
    // The temporary UTF-8 array lives until the end of the full expression, long enough for
    // property() to read the name.
    return object ? object->property(name.toUtf8().constData()) : QVariant();
}

bool WizardTestPeers::logContains(const QString& text) const
{
    // The search covers each line recorded so far, including its level and category, not just
    // messages since the last call.
    QMutexLocker lock(&g_logMutex);
    for (const QString& line : g_logLines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

int WizardTestPeers::logLineCount() const
{
    QMutexLocker lock(&g_logMutex);
    return int(g_logLines.size());
}

QStringList WizardTestPeers::filesContaining(const QString& text) const
{
    // Not TMPDIR: the NetworkManager mock keeps its call log there.
    static const char* const roots[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                        "XDG_RUNTIME_DIR", "MAVO_TEST_SETTINGS_DIR"};
    QStringList hits;
    // The raw bytes are compared, so text is found only where it was written as UTF-8.
    const QByteArray needle = text.toUtf8();
    for (const char* root : roots) {
        // Hidden also makes the iterator enter dot directories. Where one root lies inside
        // another, a file under both is listed twice.
        QDirIterator it(qEnvironmentVariable(root), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // A file that cannot be opened is passed over and does not appear as a hit.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
                hits << path;
        }
    }
    return hits;
}

QStringList WizardTestPeers::settingsFiles() const
{
    QStringList files;
    // The settings directory is walked first, and the paths are neither sorted nor merged.
    for (const QString& root : {qEnvironmentVariable("MAVO_TEST_SETTINGS_DIR"), qEnvironmentVariable("XDG_CONFIG_HOME")}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}
