#include "DrawerPeers.h"

#include "FakePlatformAdapter.h"
#include "NetworkManagerMock.h"
#include "NetworkManagerPlatformAdapter.h"
#include "SerialPeer.h"
#include "TestDeviceProvider.h"
#include "WirelessCameraPeers.h"

#include "camerasettings/CameraSettingsService.h"
#include "camerasettings/SerialUdevInstaller.h"
#include "network/WifiChannelSurveyService.h"
#include "settings/LocalSettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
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

// The survey may outlive this object. The body runs before the members are destroyed, so the
// adapters still exist while the survey lets go of them. A survey that was given no adapter from
// here is left as it is.
DrawerPeers::~DrawerPeers()
{
    releaseSerialPort();
    if (m_survey && (m_surveyAdapter || m_nmAdapter))
        m_survey->setPlatformAdapter(nullptr);
}

mavo::app::SerialPortLister DrawerPeers::portLister()
{
    // The lister may be called after this object is gone. The guarded pointer then reads as null
    // and the list is empty, as it is while no peer runs.
    QPointer<DrawerPeers> self(this);
    return [self]() -> QList<SerialPortDescriptor> {
        if (!self || !self->m_serial)
            return {};
        SerialPortDescriptor d;
        d.name = self->m_serial->portPath();
        d.description = QStringLiteral("RKA310 settings");
        // These flags mark the two ids below as present in the descriptor.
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
    // A running peer is stopped first, which emits serialPeerChanged on its own. A restart thus
    // signals twice, and a restart that fails signals once, for the port that went away.
    stopSerialPeer();
    m_serial = std::make_unique<SerialPeer>();
    // Dropping the failed peer keeps the rule that a non-null m_serial has started, on which the
    // lister and the path rely.
    if (!m_serial->start(simulatorArguments)) {
        m_serial.reset();
        return false;
    }
    Q_EMIT serialPeerChanged();
    return true;
}

void DrawerPeers::stopSerialPeer()
{
    // The holder has the peer's port open, so it ends before the port disappears.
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
    // The holder ends its own way, closing the port as the program does: a
    // killed one leaves the pseudo-terminal exclusive, which only root may
    // open again.
    m_holder->terminate();
    // Up to three seconds for a clean exit, then a kill and up to three more, so a stuck holder
    // cannot block the test for good.
    if (!m_holder->waitForFinished(3000)) {
        m_holder->kill();
        m_holder->waitForFinished(3000);
    }
    m_holder.reset();
}

// Writes a small shell script and names it as both launcher and helper, so a permission set-up
// started by the test runs the script instead of asking for rights. The process id in the file
// name keeps parallel test programs apart, and removing the old record makes the count start at
// zero.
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
    // Each run appends one line, so three launches leave three newlines and udevLauncherRuns()
    // returns 3.
    script.write("#!/bin/sh\necho run >> '" + m_launcherRecord.toUtf8() + "'\n");
    // Closing flushes the text, and it must come before the first run: Linux refuses to execute a
    // file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    mavo::app::SerialUdevInstaller* installer = m_cameraSettings->serialUdevInstaller();
    installer->setLauncherProgram(launcher);
    installer->setHelperPath(launcher);
}

int DrawerPeers::udevLauncherRuns() const
{
    QFile record(m_launcherRecord);
    // No record name means the launcher was not set up; a record that cannot be opened usually
    // means it has not run yet. Both count as 0.
    if (m_launcherRecord.isEmpty() || !record.open(QIODevice::ReadOnly))
        return 0;
    return int(record.readAll().count('\n'));
}















// The scripted adapter is created once and reused, so a later call replaces the cells in the same
// object. A key missing from a map becomes channel 0 or an empty text.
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
    // Only the link is cut. The scripted adapter stays alive, so surveyCalls() still answers from
    // it.
    if (m_survey)
        m_survey->setPlatformAdapter(nullptr);
}

bool DrawerPeers::useNetworkManagerSurvey(const QVariantList& accessPoints)
{
    NetworkManagerMock* nm = m_wireless ? m_wireless->networkManager() : nullptr;
    if (!m_survey || !nm)
        return false;
    // The PC's association with a camera network stays; its device sees
    // the access points as well.
    QString device = m_wireless->joinedDevice();
    // Without a joined network there is no device to extend, so the mock is restarted and given
    // one. The restart comes first, so that the device belongs to the new service.
    if (device.isEmpty()) {
        if (!nm->restartService())
            return false;
        device = nm->addWifiDevice(QStringLiteral("wlan0"), QStringLiteral("wlan0"), NetworkManagerMock::Disconnected);
    }
    int index = 0;
    for (const QVariant& value : accessPoints) {
        const QVariantMap ap = value.toMap();
        // The names run ap0, ap1 and so on in list order, starting at 0 again with each call.
        nm->addAccessPoint(device, QStringLiteral("ap%1").arg(index++), ap.value(QStringLiteral("ssid")).toString(),
                             ap.value(QStringLiteral("bssid")).toString(),
                             ap.value(QStringLiteral("frequency")).toUInt(), 50, NetworkManagerMock::kSecurityNone);
    }
    // Only the scan wait is set; the other timings keep their defaults.
    mavo::platform::NetworkManagerTimings timings;
    timings.scanWaitMs = 20;
    m_nmAdapter = std::make_unique<mavo::platform::NetworkManagerPlatformAdapter>(timings);
    m_survey->setPlatformAdapter(m_nmAdapter.get());
    return true;
}

int DrawerPeers::surveyCalls() const
{
    // Counts the scripted adapter alone: surveys over NetworkManager do not show here, and without
    // a scripted adapter the result is 0.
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








void DrawerPeers::sendInputMethodText(QObject* item, const QString& preedit, const QString& commit)
{
    if (!item)
        return;
    // An empty commit leaves the preedit as an open composition, while an empty preedit with a
    // commit ends it. sendEvent delivers directly, so the item has handled the event when this
    // returns.
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(item, &event);
}

namespace {

QString fileText(const QString& path)
{
    // A file that is missing or unreadable gives the same empty text as an empty file.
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
    // Format, scope and names are those a default-constructed QSettings would use, so both address
    // the same file. A missing key gives an invalid QVariant.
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
