// The wired camera's settings port: listing and choosing it, opening it, the
// model's capability gate and the Linux permission set-up.
#include "camerasettings/CameraSettingsService.h"

#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/SerialUdevInstaller.h"
#include "camerasettings/SerialUdevRule.h"

#include <QDateTime>
#include <QFile>
#include <QDebug>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <unistd.h>
#endif

namespace mavo::app {

namespace {

// Shortest time the refresh indicator stays on after a user's refresh, so that a quick listing is
// still noticeable.
constexpr int kMinimumRefreshIndicatorMs = 500;

#ifdef Q_OS_WIN
// Passed to isSettingsPortCandidate() to say whether ports are named after device files, which is
// not so on Windows.
constexpr bool kDeviceFileNaming = false;
#else
constexpr bool kDeviceFileNaming = true;
#endif

// Copies the system's port list into plain descriptors, the same form an injected lister returns,
// so the rest of the code does not depend on the source.
QList<SerialPortDescriptor> systemSerialPorts()
{
    QList<SerialPortDescriptor> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        SerialPortDescriptor port;
        port.name = info.portName();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        // Qt reports an id of zero when a port has none, so the has-flags are kept to tell a
        // missing id from a real value.
        port.hasVendorId = info.hasVendorIdentifier();
        port.vendorId = info.vendorIdentifier();
        port.hasProductId = info.hasProductIdentifier();
        port.productId = info.productIdentifier();
        ports << port;
    }
    return ports;
}

// Encloses a log field in quotes and escapes the quotes inside it, so that descriptions with
// spaces stay one field.
QString quoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

void CameraSettingsService::refreshSerialPorts()
{
    refreshSerialPorts(false);
}

// Lists the ports, keeps the candidates and then brings the selection in line with them: a
// vanished port is dropped, an empty selection takes the first candidate, and a port still present
// is probed again. Only a user's refresh drives the indicator.
void CameraSettingsService::refreshSerialPorts(bool userInitiated)
{
    if (userInitiated) {
        // A second request while the indicator is on is ignored altogether, including the listing.
        if (m_refreshingSerialPorts)
            return;
        m_refreshStartedMs = QDateTime::currentMSecsSinceEpoch();
        m_refreshingSerialPorts = true;
        Q_EMIT refreshingSerialPortsChanged();
        // A timeout pending from an earlier refresh would otherwise switch off the new indicator
        // too soon.
        if (m_refreshTimer)
            m_refreshTimer->stop();
    }

    const QList<SerialPortDescriptor> enumerated = m_portLister ? m_portLister() : systemSerialPorts();
    QVariantList rows;
    QList<SerialPortDescriptor> candidates;
    for (const SerialPortDescriptor& port : enumerated) {
        const bool candidate = isSettingsPortCandidate(port.name, port.description.trimmed(), kDeviceFileNaming);
        // Rejected ports are logged as well, so the log shows why a connected device is not
        // offered.
        qCInfo(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-port-candidate port=%1 description=%2 manufacturer=%3 serial=%4 vid=%5 pid=%6 candidate=%7")
                   .arg(port.name, quoted(port.description.trimmed()), quoted(port.manufacturer.trimmed()),
                        quoted(port.serialNumber.trimmed()), formatUsbId(port.hasVendorId, port.vendorId),
                        formatUsbId(port.hasProductId, port.productId),
                        candidate ? QLatin1String("true") : QLatin1String("false"));
        if (candidate) {
            rows << serialPortRow(port);
            candidates << port;
        }
    }
    // Rows and descriptors are filled side by side in the same order. The rows are for QML, while
    // the descriptors keep the USB ids that installSerialUdevRules() needs. Both are replaced
    // before the signal, so listeners see matching lists.
    m_serialPorts = rows;
    m_portDescriptors = candidates;
    Q_EMIT serialPortsChanged();

    const bool wiredSupported = m_cameraType == QLatin1String("wired") && m_supportsWiredSettings;
    const bool found = std::any_of(candidates.cbegin(), candidates.cend(),
                                   [this](const SerialPortDescriptor& p) { return p.name == m_selectedSerialPort; });
    // The selected port is gone, so everything known about it is withdrawn. No replacement is
    // chosen in this pass; with the selection now empty, the next refresh takes the first
    // candidate.
    if (!m_selectedSerialPort.isEmpty() && !found) {
        m_selectedSerialPort.clear();
        setWiredRxCapable(false);
        setSerialAccessDenied(false);
        setSettingsReady(false);
        Q_EMIT selectedSerialPortChanged();
        Q_EMIT wiredWriteArmedChanged();
        if (wiredSupported)
            setStatus(QT_TR_NOOP("설정 포트를 선택하면 영상 설정을 변경할 수 있습니다"));
    } else if (m_selectedSerialPort.isEmpty() && !candidates.isEmpty()) {
        m_selectedSerialPort = candidates.constFirst().name;
        Q_EMIT selectedSerialPortChanged();
        Q_EMIT wiredWriteArmedChanged();
        // The port is selected for any camera, but it is opened for a probe only when the bound
        // camera is wired and its model supports settings.
        if (wiredSupported) {
            showProbedPortAccess();
        }
    } else if (found && wiredSupported) {
        // Access may have changed since the last listing. This path can only take readiness away;
        // it does not grant it or replace the status text.
        probeSerialAccess();
        if (m_serialAccessDenied && m_settingsReady)
            setSettingsReady(false);
    }

    qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("serial-ports-refreshed total=%1 candidates=%2 selected=%3")
                                                 .arg(enumerated.size())
                                                 .arg(candidates.size())
                                                 .arg(m_selectedSerialPort);

    if (userInitiated) {
        // Time left of the minimum: if the listing took 120 ms, the indicator stays on for another
        // 380 ms; at 500 ms or more it is cleared at once.
        const qint64 remaining = kMinimumRefreshIndicatorMs - (QDateTime::currentMSecsSinceEpoch() - m_refreshStartedMs);
        if (remaining > 0) {
            // Created on first use and then reused, so the timeout is connected only once. The
            // service owns it as its parent.
            if (!m_refreshTimer) {
                m_refreshTimer = new QTimer(this);
                m_refreshTimer->setSingleShot(true);
                connect(m_refreshTimer, &QTimer::timeout, this, &CameraSettingsService::clearRefreshingSerialPorts);
            }
            m_refreshTimer->start(int(remaining));
        } else {
            clearRefreshingSerialPorts();
        }
    }
}

void CameraSettingsService::setSelectedSerialPort(const QString& port)
{
    if (m_selectedSerialPort == port)
        return;
    m_selectedSerialPort = port;
    // What was learned about receiving belongs to the previous port and must not carry over to the
    // new one.
    setWiredRxCapable(false);
    Q_EMIT selectedSerialPortChanged();
    Q_EMIT wiredWriteArmedChanged();
    // The selection is kept for any camera, but readiness and status texts about the port concern
    // only a wired camera whose model supports settings.
    if (m_cameraType != QLatin1String("wired") || !m_supportsWiredSettings)
        return;
    if (port.isEmpty()) {
        setSerialAccessDenied(false);
        setSettingsReady(false);
        setStatus(QT_TR_NOOP("설정 포트를 선택하면 영상 설정을 변경할 수 있습니다"));
        return;
    }
    showProbedPortAccess();
}

// Turns a fresh probe into readiness and a status text. Callers make sure first that the camera is
// wired and supported, because this method does not check it.
void CameraSettingsService::showProbedPortAccess()
{
    probeSerialAccess();
    if (m_serialAccessDenied) {
        setSettingsReady(false);
        clearLastError();
        setStatus(QT_TR_NOOP("이 포트를 열 수 없습니다. 다른 프로그램이 사용 중인지, USB 드라이버를 확인하세요."));
    } else {
        setSettingsReady(true);
        setStatus(QT_TR_NOOP("설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다"));
    }
}

// Tests access by really opening the port and closing it again at once, so that it is free for the
// transfers. The outcome is left in m_serialAccessDenied, which callers read afterwards.
void CameraSettingsService::probeSerialAccess()
{
    if (m_selectedSerialPort.isEmpty()) {
        setSerialAccessDenied(false);
        return;
    }
    QSerialPort port;
    QString error;
    bool denied = false;
    if (openSettingsSerialPort(&port, m_selectedSerialPort, &error, &denied)) {
        setSerialAccessDenied(false);
        port.close();
        qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("serial-access-probe port=%1 ok=1").arg(m_selectedSerialPort);
        return;
    }
    // Only the denied flag from the open decides the state. A failure for another reason is logged
    // with its error text but does not count as denied.
    setSerialAccessDenied(denied);
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-access-probe port=%1 denied=%2 error=%3").arg(m_selectedSerialPort).arg(denied ? 1 : 0).arg(error);
}

// Decides from the model name whether the bound camera can be set over the wire, and which hint
// explains a refusal. It has to run again whenever the camera type or model changes, since the
// port code and wiredSettingsAllowed() rely on the stored result.
void CameraSettingsService::updateWiredCapability()
{
    const bool oldSupport = m_supportsWiredSettings;
    const QString oldHint = m_wiredSettingsHint;
    const bool wired = m_cameraType == QLatin1String("wired");
    if (!wired) {
        m_supportsWiredSettings = false;
        m_wiredSettingsHintSource.clear();
    } else {
        // Case is ignored but the rest must match exactly: "rka310" is accepted, while a name with
        // anything added counts as unknown.
        const QString model = m_modelName.toUpper();
        if (model == QLatin1String("RKA310")) {
            m_supportsWiredSettings = true;
            m_wiredSettingsHintSource.clear();
        } else if (model == QLatin1String("RL9+") || model == QLatin1String("RKA510")) {
            m_supportsWiredSettings = false;
            m_wiredSettingsHintSource = QStringLiteral(QT_TR_NOOP("이 모델은 유선 설정 변경을 지원하지 않습니다. 무선으로 연결하세요."));
        } else {
            // An empty or unknown model is refused rather than tried, and the hint asks for the
            // camera to be registered again with its model.
            m_supportsWiredSettings = false;
            m_wiredSettingsHintSource = QStringLiteral(QT_TR_NOOP(
                "등록 시 카메라 모델을 선택해야 유선 설정을 사용할 수 있습니다. 카메라를 삭제한 뒤 모델을 지정해 다시 등록하세요."));
        }
    }
    // The shown hint has to be brought up to date before the comparison below, or a changed text
    // would not be signalled.
    refreshWiredSettingsHint();
    if (oldSupport != m_supportsWiredSettings || oldHint != m_wiredSettingsHint)
        Q_EMIT wiredCapabilityChanged();
    Q_EMIT wiredWriteArmedChanged();
    if (wired) {
        qCInfo(cameraSettingsLog()).noquote()
            << QStringLiteral("wired-capability cameraId=%1 model=%2 confidence=%3 source=%4 supports=%5")
                   .arg(quoted(m_cameraId), quoted(m_modelName), quoted(m_modelConfidence), quoted(m_modelSource))
                   .arg(m_supportsWiredSettings ? 1 : 0);
    }
}

// Gate for operations on the settings port. It stops only a wired camera without support; any
// other camera type passes, so true does not mean that the camera is wired. On refusal the error
// is already set and the caller just returns.
bool CameraSettingsService::wiredSettingsAllowed(const char* operation)
{
    if (m_cameraType != QLatin1String("wired") || m_supportsWiredSettings)
        return true;
    qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("uart-blocked op=%1 cameraId=%2 model=%3 reason=%4")
                                                 .arg(QLatin1String(operation), quoted(m_cameraId), quoted(m_modelName),
                                                      quoted(m_wiredSettingsHint));
    // The model's hint gives the more precise reason, so the general text is used only when there
    // is no hint.
    if (m_wiredSettingsHintSource.isEmpty())
        setLastError(QT_TR_NOOP("유선 설정을 사용할 수 없습니다"));
    else
        setLastErrorSource(m_wiredSettingsHintSource, {});
    return false;
}

// The pointer leads into m_portDescriptors and must not be kept across refreshSerialPorts(), which
// replaces that list. It is null when the selection is empty or not among the candidates.
const SerialPortDescriptor* CameraSettingsService::selectedPortDescriptor() const
{
    for (const SerialPortDescriptor& port : m_portDescriptors) {
        if (port.name == m_selectedSerialPort)
            return &port;
    }
    return nullptr;
}

// Starts the permission set-up for one USB device and returns; the outcome is handled in
// onSerialUdevFinished(). A call while a set-up is running does nothing.
void CameraSettingsService::installSerialUdevRules()
{
#ifdef Q_OS_LINUX
    if (m_udevInstaller->isRunning())
        return;
    const SerialPortDescriptor* port = selectedPortDescriptor();
    if (!port) {
        // With no selected port to go by, the first candidate that has both USB ids stands in. A
        // selected port without ids is not swapped for another device.
        for (const SerialPortDescriptor& candidate : std::as_const(m_portDescriptors)) {
            if (candidate.hasVendorId && candidate.hasProductId) {
                port = &candidate;
                break;
            }
        }
    }
    const QString rule = port ? serialUdevRuleText(formatUsbId(port->hasVendorId, port->vendorId),
                                                   formatUsbId(port->hasProductId, port->productId))
                              : QString();
    if (rule.isEmpty()) {
        // Without the port's USB ids there is nothing a rule could name.
        qCWarning(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-udev-no-usb-ids port=%1").arg(port ? port->name : m_selectedSerialPort);
        setLastError(QT_TR_NOOP("시리얼 포트 권한 설정에 실패했습니다"));
        return;
    }
    // An error from an earlier attempt would otherwise stay visible beside the progress text.
    clearLastError();
    setStatus(QT_TR_NOOP("시리얼 포트 권한 설정 중…"));
    m_udevInstaller->start(rule);
#else
    setLastError(QT_TR_NOOP("시리얼 포트 권한 설정은 Linux에서만 사용할 수 있습니다"));
#endif
}

// Takes the installer's result as a plain number and turns it back into the enum. Only success
// touches the port state; each failure just sets its own error text.
void CameraSettingsService::onSerialUdevFinished(int resultValue)
{
    switch (SerialUdevInstaller::Result(resultValue)) {
    case SerialUdevInstaller::Result::Installed:
        // The rule being installed does not prove that this port can be opened now, so access is
        // probed again before readiness is granted.
        probeSerialAccess();
        if (wiredWriteArmed() && !m_serialAccessDenied) {
            setSettingsReady(true);
            // The settings are reloaded only when no other operation is running. The return keeps
            // the text below from replacing the status of the load.
            if (!m_busy) {
                setStatus(QT_TR_NOOP("포트 사용 권한이 설정되었습니다. 장치값을 다시 불러옵니다…"));
                loadSettings();
                return;
            }
        }
        setStatus(QT_TR_NOOP("포트 사용 권한이 설정되었습니다. 이제 설정을 변경할 수 있습니다"));
        return;
    case SerialUdevInstaller::Result::TimedOut:
        setLastError(QT_TR_NOOP("시리얼 포트 권한 설정 시간이 초과되었습니다"));
        return;
    case SerialUdevInstaller::Result::HelperMissing:
        setLastError(QT_TR_NOOP("시리얼 권한 설치 파일을 찾을 수 없습니다"));
        return;
    case SerialUdevInstaller::Result::PrepareFailed:
        setLastError(QT_TR_NOOP("시리얼 권한 설치 파일을 준비할 수 없습니다"));
        return;
    case SerialUdevInstaller::Result::TempDirFailed:
        setLastError(QT_TR_NOOP("시리얼 권한 설치 임시 디렉터리를 만들 수 없습니다"));
        return;
    case SerialUdevInstaller::Result::Failed:
        setLastError(QT_TR_NOOP("시리얼 포트 권한 설정에 실패했습니다"));
        return;
    }
}

void CameraSettingsService::maybeOfferSerialUdevAtStartup()
{
#ifdef Q_OS_LINUX
    // Only points at the permission set-up; the administrator prompt is never
    // raised without the user asking for it. The device's rights are checked
    // without opening it, so no unrelated serial device sees its lines toggle.
    if (m_selectedSerialPort.isEmpty() || m_udevInstaller->isRunning())
        return;
    // A bare port name such as ttyUSB0 becomes /dev/ttyUSB0, while a full path is used as it is.
    const QString path = m_selectedSerialPort.startsWith(QLatin1Char('/'))
                             ? m_selectedSerialPort
                             : QStringLiteral("/dev/") + m_selectedSerialPort;
    // errno is looked at only after access() has failed, when it is meaningful. Just EACCES leads
    // to the offer; a device that is missing, for example, cannot be helped by a permission rule.
    if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return;
    // Set directly, without probeSerialAccess(), because a probe would open the device.
    setSerialAccessDenied(true);
    qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("serial-udev-offer port=%1").arg(m_selectedSerialPort);
    setStatus(QT_TR_NOOP("이 포트를 사용할 권한이 없습니다. [포트 사용 권한 설정]을 실행하세요."));
#endif
}

} // namespace mavo::app
