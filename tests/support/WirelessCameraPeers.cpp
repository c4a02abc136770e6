/*
 * Lets a QML test play the camera's side of a wireless session. The HTTP and RTSP simulators exist
 * only between their start and stop calls, and while the HTTP one is absent its setters do nothing
 * and its getters return an empty or default value. Joining a network builds the matching objects
 * on the NetworkManager mock and keeps their paths, which leaving and rejoining then work on. A
 * join has to succeed before those two have any effect.
 */
#include "WirelessCameraPeers.h"

#include "HttpCameraSimulator.h"
#include "NetworkManagerMock.h"
#include "RecordingFileFacts.h"
#include "RtspCameraSimulator.h"

#include "manager/CameraManager.h"

#include <QDBusObjectPath>
#include <QJsonObject>

WirelessCameraPeers::WirelessCameraPeers(NetworkManagerMock* networkManager, mavo::app::CameraManager* manager,
                                         QObject* parent)
    : QObject(parent)
    , m_nm(networkManager)
    , m_manager(manager)
{
}

// Defined here because the header only forward-declares the simulators, and unique_ptr needs the
// complete types to delete them.
WirelessCameraPeers::~WirelessCameraPeers() = default;

bool WirelessCameraPeers::startHttp()
{
    // A second start keeps the running simulator with its port, scripted replies and recorded
    // requests.
    if (m_http)
        return true;
    m_http = std::make_unique<HttpCameraSimulator>();
    if (!m_http->start()) {
        // Dropped on failure, so that a non-null m_http always means a started server to the other
        // methods.
        m_http.reset();
        return false;
    }
    // The port is known only after start(). Code in this process has to read the variable after
    // this point to find the simulator; stopHttp() leaves it set, and the next successful start
    // overwrites it.
    qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(m_http->port()));
    return true;
}

void WirelessCameraPeers::stopHttp()
{
    m_http.reset();
}

void WirelessCameraPeers::setHttpReply(const QString& path, int status, const QString& body)
{
    if (m_http)
        m_http->setReply(path, status, body.toUtf8());
}

void WirelessCameraPeers::setHttpPostReply(const QString& path, int status, const QString& body, bool hang)
{
    if (!m_http)
        return;
    // Built as a whole Reply because the test may also ask for a hang, which setHttpReply() does
    // not offer.
    HttpCameraSimulator::Reply reply;
    reply.status = status;
    reply.body = body.toUtf8();
    reply.hang = hang;
    m_http->setPostReply(path, reply);
}

void WirelessCameraPeers::clearHttpScripts()
{
    if (!m_http)
        return;
    // Only these four paths are cleared, for both kinds of scripted reply. A test that scripts
    // another path must add it here, or its reply stays for as long as the simulator runs.
    for (const QString& path : {QStringLiteral("/httpapi/disp"), QStringLiteral("/httpapi/wifi"),
                                QStringLiteral("/wifi.esp"), QStringLiteral("/httpapi/system")}) {
        m_http->clearReply(path);
        m_http->clearPostReply(path);
    }
}

int WirelessCameraPeers::httpRequestCount(const QString& path) const
{
    return m_http ? m_http->requestCount(path) : 0;
}

QStringList WirelessCameraPeers::httpPostBodies(const QString& path) const
{
    QStringList bodies;
    if (!m_http)
        return bodies;
    for (const auto& request : m_http->requests(path)) {
        // Requests to the same path with other methods are skipped, so the list can be shorter
        // than httpRequestCount() for that path.
        if (request.method == "POST")
            bodies << QString::fromUtf8(request.body);
    }
    return bodies;
}

QStringList WirelessCameraPeers::httpRequestLog() const
{
    QStringList log;
    if (!m_http)
        return log;
    for (const auto& request : m_http->requests())
        log << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path + QLatin1Char(' ')
                   + QString::fromUtf8(request.body);
    return log;
}

void WirelessCameraPeers::clearHttpRequests()
{
    if (m_http)
        m_http->clearRequests();
}

void WirelessCameraPeers::setDisplaySettings(const QVariantMap& display)
{
    if (m_http)
        m_http->setDisplaySettings(QJsonObject::fromVariantMap(display));
}

void WirelessCameraPeers::setWifiSettings(const QString& ssid, int channel)
{
    if (m_http)
        m_http->setWifiSettings(ssid, channel);
}

QString WirelessCameraPeers::simulatorWifiSsid() const
{
    return m_http ? m_http->wifiSsid() : QString();
}

int WirelessCameraPeers::simulatorWifiChannel() const
{
    // -1 tells a missing simulator apart from a channel number.
    return m_http ? m_http->wifiChannel() : -1;
}

int WirelessCameraPeers::rebootCount() const
{
    return m_http ? m_http->rebootCount() : 0;
}

QVariantMap WirelessCameraPeers::recordingFileFacts(const QString& path) const
{
    // Copied into a map because QML can read its entries as properties, which it cannot do with a
    // plain struct.
    const RecordingFileFacts facts = readRecordingFile(path);
    return {{QStringLiteral("readable"), facts.readable},
            {QStringLiteral("width"), facts.width},
            {QStringLiteral("height"), facts.height},
            {QStringLiteral("durationMs"), facts.durationMs}};
}

QString WirelessCameraPeers::startRtsp(int width, int height)
{
    // Each call replaces the stream: the old server is gone before the new one starts, and a URL
    // returned earlier should no longer be used.
    m_rtsp.reset();
    RtspCameraSimulator::Options options;
    options.width = width;
    options.height = height;
    m_rtsp = std::make_unique<RtspCameraSimulator>(options);
    if (!m_rtsp->start()) {
        m_rtsp.reset();
        return QString();
    }
    return m_rtsp->url();
}

void WirelessCameraPeers::stopRtsp()
{
    m_rtsp.reset();
}

bool WirelessCameraPeers::joinCameraNetwork(const QString& ssid)
{
    // A fresh mock: no device of an earlier test's engine is left.
    if (!m_nm || !m_nm->restartService())
        return false;
    // The order follows the references: the access point and the connection need the device's
    // path, and the active connection needs all three.
    const QString device = m_nm->addWifiDevice(QStringLiteral("wlan0"), QStringLiteral("wlan0"),
                                               NetworkManagerMock::Activated);
    const QString ap = m_nm->addAccessPoint(device, QStringLiteral("cam"), ssid, QStringLiteral("00:11:22:33:44:01"),
                                            2437, 70, NetworkManagerMock::kSecurityWpa2Psk);
    const QString connection = m_nm->addWifiConnection(device, QStringLiteral("cam"), ssid);
    const QString active = m_nm->addActiveConnection({device}, connection, ap, QStringLiteral("cam"), 2);
    if (active.isEmpty())
        return false;
    // Stored only once the whole chain exists; both paths are needed to restore the association
    // later.
    m_joinedDevice = device;
    m_joinedConnection = active;
    return true;
}

void WirelessCameraPeers::leaveCameraNetwork()
{
    // The device itself stays on the mock, and so do the stored paths, so rejoinCameraNetwork()
    // can bring the same association back.
    if (m_nm && !m_joinedDevice.isEmpty())
        m_nm->setDeviceDisconnected(m_joinedDevice);
}

bool WirelessCameraPeers::rejoinCameraNetwork()
{
    if (!m_nm || m_joinedDevice.isEmpty())
        return false;
    const QString device = QStringLiteral("org.freedesktop.NetworkManager.Device");
    // The connection is put back before the state, so that a client reacting to the Activated
    // state already finds it. If the first call fails, the state is left alone. The
    // QDBusObjectPath and uint types matter, since D-Bus properties are typed and a plain string
    // or int would have another signature.
    return m_nm->setProperty(m_joinedDevice, device, QStringLiteral("ActiveConnection"),
                             QVariant::fromValue(QDBusObjectPath(m_joinedConnection)))
        && m_nm->setProperty(m_joinedDevice, device, QStringLiteral("State"), uint(NetworkManagerMock::Activated));
}

void WirelessCameraPeers::setWirelessTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs)
{
    // m_manager is a QPointer, so it reads as null once the manager is destroyed, and a late call
    // from QML does nothing.
    if (m_manager)
        m_manager->setWirelessTimings(rtspCapMs, linkWatchMs, firstConnectGraceMs);
}
