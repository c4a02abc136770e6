#include "DrawerPeers.h"

#include "FakePlatformAdapter.h"
#include "HttpCameraSimulator.h"
#include "NetworkManagerMock.h"
#include "NetworkManagerPlatformAdapter.h"
#include "RecordingFileFacts.h"
#include "RtspCameraSimulator.h"
#include "SerialPeer.h"
#include "TestDeviceProvider.h"

#include "camerasettings/CameraSettingsService.h"
#include "camerasettings/SerialUdevInstaller.h"
#include "manager/CameraManager.h"
#include "network/WifiChannelSurveyService.h"
#include "settings/LocalSettingsStore.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>

using mavo::app::SerialPortDescriptor;

DrawerPeers::DrawerPeers(QQmlEngine* engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
}

DrawerPeers::~DrawerPeers()
{
    releaseSerialPort();
    m_rtsp.reset();
    if (m_survey && (m_surveyAdapter || m_nmAdapter))
        m_survey->setPlatformAdapter(nullptr);
}

void DrawerPeers::setCameraManager(mavo::app::CameraManager* manager)
{
    m_manager = manager;
}

mavo::app::SerialPortLister DrawerPeers::portLister()
{
    QPointer<DrawerPeers> self(this);
    return [self]() -> QList<SerialPortDescriptor> {
        if (!self || !self->m_serial)
            return {};
        SerialPortDescriptor d;
        d.name = self->m_serial->portPath();
        d.description = QStringLiteral("RKA310 settings");
        d.hasVendorId = d.hasProductId = true;
        d.vendorId = 0x1a86;
        d.productId = 0x7523;
        return {d};
    };
}

QString DrawerPeers::serialPortPath() const
{
    return m_serial ? m_serial->portPath() : QString();
}

bool DrawerPeers::startSerialPeer(const QStringList& simulatorArguments)
{
    stopSerialPeer();
    m_serial = std::make_unique<SerialPeer>();
    if (!m_serial->start(simulatorArguments)) {
        m_serial.reset();
        return false;
    }
    Q_EMIT serialPeerChanged();
    return true;
}

void DrawerPeers::stopSerialPeer()
{
    releaseSerialPort();
    if (!m_serial)
        return;
    m_serial.reset();
    Q_EMIT serialPeerChanged();
}

QStringList DrawerPeers::serialWriteFrames() const
{
    return m_serial ? m_serial->writeFrames() : QStringList();
}

QStringList DrawerPeers::serialFrames() const
{
    return m_serial ? m_serial->frames() : QStringList();
}

void DrawerPeers::clearSerialFrames()
{
    if (m_serial)
        m_serial->clearFrames();
}

bool DrawerPeers::holdSerialPort()
{
    if (!m_serial)
        return false;
    m_holder = m_serial->startHolder();
    return m_holder != nullptr;
}

void DrawerPeers::releaseSerialPort()
{
    if (!m_holder)
        return;
    m_holder->kill();
    m_holder->waitForFinished(3000);
    m_holder.reset();
}

void DrawerPeers::useRecordingUdevLauncher()
{
    if (!m_cameraSettings)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString launcher = QDir(folder).filePath(QStringLiteral("drawer-fake-pkexec-%1").arg(QCoreApplication::applicationPid()));
    m_launcherRecord = launcher + QStringLiteral(".runs");
    QFile::remove(m_launcherRecord);
    QFile script(launcher);
    if (!script.open(QIODevice::WriteOnly))
        return;
    script.write("#!/bin/sh\necho run >> '" + m_launcherRecord.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    mavo::app::SerialUdevInstaller* installer = m_cameraSettings->serialUdevInstaller();
    installer->setLauncherProgram(launcher);
    installer->setHelperPath(launcher);
}

int DrawerPeers::udevLauncherRuns() const
{
    QFile record(m_launcherRecord);
    if (m_launcherRecord.isEmpty() || !record.open(QIODevice::ReadOnly))
        return 0;
    return int(record.readAll().count('\n'));
}

bool DrawerPeers::startHttp()
{
    if (m_http)
        return true;
    m_http = std::make_unique<HttpCameraSimulator>();
    if (!m_http->start()) {
        m_http.reset();
        return false;
    }
    qputenv("MAVO_CAMERA_HTTP_PORT", QByteArray::number(m_http->port()));
    return true;
}

void DrawerPeers::stopHttp()
{
    m_http.reset();
}

void DrawerPeers::setHttpReply(const QString& path, int status, const QString& body)
{
    if (m_http)
        m_http->setReply(path, status, body.toUtf8());
}

void DrawerPeers::setHttpPostReply(const QString& path, int status, const QString& body, bool hang)
{
    if (!m_http)
        return;
    HttpCameraSimulator::Reply reply;
    reply.status = status;
    reply.body = body.toUtf8();
    reply.hang = hang;
    m_http->setPostReply(path, reply);
}

void DrawerPeers::clearHttpScripts()
{
    if (!m_http)
        return;
    for (const QString& path : {QStringLiteral("/httpapi/disp"), QStringLiteral("/httpapi/wifi"),
                                QStringLiteral("/wifi.esp"), QStringLiteral("/httpapi/system")}) {
        m_http->clearReply(path);
        m_http->clearPostReply(path);
    }
}

int DrawerPeers::httpRequestCount(const QString& path) const
{
    return m_http ? m_http->requestCount(path) : 0;
}

QStringList DrawerPeers::httpPostBodies(const QString& path) const
{
    QStringList bodies;
    if (!m_http)
        return bodies;
    for (const auto& request : m_http->requests(path)) {
        if (request.method == "POST")
            bodies << QString::fromUtf8(request.body);
    }
    return bodies;
}

QStringList DrawerPeers::httpRequestLog() const
{
    QStringList log;
    if (!m_http)
        return log;
    for (const auto& request : m_http->requests())
        log << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path + QLatin1Char(' ')
                   + QString::fromUtf8(request.body);
    return log;
}

void DrawerPeers::clearHttpRequests()
{
    if (m_http)
        m_http->clearRequests();
}

void DrawerPeers::setDisplaySettings(const QVariantMap& display)
{
    if (m_http)
        m_http->setDisplaySettings(QJsonObject::fromVariantMap(display));
}

void DrawerPeers::setWifiSettings(const QString& ssid, int channel)
{
    if (m_http)
        m_http->setWifiSettings(ssid, channel);
}

QString DrawerPeers::simulatorWifiSsid() const
{
    return m_http ? m_http->wifiSsid() : QString();
}

int DrawerPeers::simulatorWifiChannel() const
{
    return m_http ? m_http->wifiChannel() : -1;
}

int DrawerPeers::rebootCount() const
{
    return m_http ? m_http->rebootCount() : 0;
}

void DrawerPeers::useSurveyCells(const QVariantList& cells)
{
    if (!m_survey)
        return;
    if (!m_surveyAdapter)
        m_surveyAdapter = std::make_unique<FakePlatformAdapter>();
    QList<mavo::platform::WifiBssInfo> list;
    for (const QVariant& value : cells) {
        const QVariantMap cell = value.toMap();
        mavo::platform::WifiBssInfo info;
        info.channel = cell.value(QStringLiteral("channel")).toInt();
        info.ssid = cell.value(QStringLiteral("ssid")).toString();
        info.bssid = cell.value(QStringLiteral("bssid")).toString();
        list << info;
    }
    m_surveyAdapter->setCells(list);
    m_survey->setPlatformAdapter(m_surveyAdapter.get());
}

void DrawerPeers::useNoSurveyAdapter()
{
    if (m_survey)
        m_survey->setPlatformAdapter(nullptr);
}

bool DrawerPeers::useNetworkManagerSurvey(const QVariantList& accessPoints)
{
    if (!m_survey || !m_nm)
        return false;
    // The PC's association with a camera network stays; its device sees
    // the access points as well.
    QString device = m_joinedDevice;
    if (device.isEmpty()) {
        if (!m_nm->restartService())
            return false;
        device = m_nm->addWifiDevice(QStringLiteral("wlan0"), QStringLiteral("wlan0"), NetworkManagerMock::Disconnected);
    }
    int index = 0;
    for (const QVariant& value : accessPoints) {
        const QVariantMap ap = value.toMap();
        m_nm->addAccessPoint(device, QStringLiteral("ap%1").arg(index++), ap.value(QStringLiteral("ssid")).toString(),
                             ap.value(QStringLiteral("bssid")).toString(),
                             ap.value(QStringLiteral("frequency")).toUInt(), 50, NetworkManagerMock::kSecurityNone);
    }
    mavo::platform::NetworkManagerTimings timings;
    timings.scanWaitMs = 20;
    m_nmAdapter = std::make_unique<mavo::platform::NetworkManagerPlatformAdapter>(timings);
    m_survey->setPlatformAdapter(m_nmAdapter.get());
    return true;
}

int DrawerPeers::surveyCalls() const
{
    return m_surveyAdapter ? int(m_surveyAdapter->surveyCalls) : 0;
}

int DrawerPeers::plugTestCameras(const QString& configs)
{
    return TestDeviceProvider::addDevicesFromText(configs);
}

void DrawerPeers::unplugTestCameras()
{
    TestDeviceProvider::removeAllDevices();
}

QVariantMap DrawerPeers::recordingFileFacts(const QString& path) const
{
    const RecordingFileFacts facts = readRecordingFile(path);
    return {{QStringLiteral("readable"), facts.readable},
            {QStringLiteral("width"), facts.width},
            {QStringLiteral("height"), facts.height},
            {QStringLiteral("durationMs"), facts.durationMs}};
}

QString DrawerPeers::startRtsp(int width, int height)
{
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

void DrawerPeers::stopRtsp()
{
    m_rtsp.reset();
}

bool DrawerPeers::joinCameraNetwork(const QString& ssid)
{
    // A fresh mock: no device of an earlier test's engine is left.
    if (!m_nm || !m_nm->restartService())
        return false;
    const QString device = m_nm->addWifiDevice(QStringLiteral("wlan0"), QStringLiteral("wlan0"),
                                               NetworkManagerMock::Activated);
    const QString ap = m_nm->addAccessPoint(device, QStringLiteral("cam"), ssid, QStringLiteral("00:11:22:33:44:01"),
                                            2437, 70, NetworkManagerMock::kSecurityWpa2Psk);
    const QString connection = m_nm->addWifiConnection(device, QStringLiteral("cam"), ssid);
    const QString active = m_nm->addActiveConnection({device}, connection, ap, QStringLiteral("cam"), 2);
    if (active.isEmpty())
        return false;
    m_joinedDevice = device;
    m_joinedConnection = active;
    return true;
}

void DrawerPeers::leaveCameraNetwork()
{
    if (m_nm && !m_joinedDevice.isEmpty())
        m_nm->setDeviceDisconnected(m_joinedDevice);
}

bool DrawerPeers::rejoinCameraNetwork()
{
    if (!m_nm || m_joinedDevice.isEmpty())
        return false;
    const QString device = QStringLiteral("org.freedesktop.NetworkManager.Device");
    return m_nm->setProperty(m_joinedDevice, device, QStringLiteral("ActiveConnection"),
                             QVariant::fromValue(QDBusObjectPath(m_joinedConnection)))
        && m_nm->setProperty(m_joinedDevice, device, QStringLiteral("State"), uint(NetworkManagerMock::Activated));
}

void DrawerPeers::setWirelessTimings(int rtspCapMs, int linkWatchMs, int firstConnectGraceMs)
{
    if (m_manager)
        m_manager->setWirelessTimings(rtspCapMs, linkWatchMs, firstConnectGraceMs);
}

void DrawerPeers::sendInputMethodText(QObject* item, const QString& preedit, const QString& commit)
{
    if (!item)
        return;
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(item, &event);
}

namespace {

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QString DrawerPeers::settingsJsonText() const
{
    return fileText(mavo::app::LocalSettingsStore::settingsJsonPath());
}

QVariant DrawerPeers::nativeSetting(const QString& key) const
{
    const QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, QCoreApplication::organizationName(),
                             QCoreApplication::applicationName());
    return settings.value(key);
}

void DrawerPeers::publishCamera(QObject* fake)
{
    QQmlContext* context = m_engine->rootContext();
    if (!m_realCamera)
        m_realCamera = qvariant_cast<QObject*>(context->contextProperty(QStringLiteral("camera")));
    context->setContextProperty(QStringLiteral("camera"), fake);
}

void DrawerPeers::restoreCamera()
{
    if (m_realCamera)
        m_engine->rootContext()->setContextProperty(QStringLiteral("camera"), m_realCamera.data());
}
