/*
 * Drives the settings of a wired camera over a serial port and reports progress, readiness and
 * errors through a shared state object. Binding a camera decides from its model whether wired
 * settings are supported, then lists the ports, chooses one and probes it by a short open. An
 * apply takes one of two paths: a camera whose registers could be read is read, written and read
 * back, while a silent one is written only and its values are remembered instead. A successful
 * read switches to the first path, and a failed load, a failed read before writing or a change of
 * port switches to the second. Blocking exchanges run on the calling thread, except the write-only
 * draft, which goes to a pool thread and returns through a future watcher.
 */
#include "camerasettings/WiredCameraSettings.h"

#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/CameraSettingsState.h"
#include "camerasettings/ImageSettings.h"
#include "camerasettings/ImageSettingsMemory.h"
#include "camerasettings/SerialUdevInstaller.h"
#include "camerasettings/SerialUdevRule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <unistd.h>
#endif

namespace mavo::app {

namespace {

// Shortest time the refresh indicator stays on, counted from the moment the user asked for the
// refresh.
constexpr int kMinimumRefreshIndicatorMs = 500;

#ifdef Q_OS_WIN
// Tells isSettingsPortCandidate which naming scheme port names follow; Windows names ports without
// device files.
constexpr bool kDeviceFileNaming = false;
#else
constexpr bool kDeviceFileNaming = true;
#endif

// These constants hold catalogue source texts, not translations: QT_TRANSLATE_NOOP only marks them
// for extraction and yields the literal unchanged. The context string must stay the same as the
// one used at lookup, or the translation is not found.
constexpr char kChoosePort[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 포트를 선택하세요");
constexpr char kPortPrompt[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 포트를 선택하면 영상 설정을 변경할 수 있습니다");
constexpr char kReading[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "장치값 불러오는 중…");
constexpr char kApplying[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "유선 설정 적용 중…");
constexpr char kApplied[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "유선 설정 적용 완료");
constexpr char kSaved[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 저장 완료");
constexpr char kUdevFailed[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 포트 권한 설정에 실패했습니다");

// The transport name written into every audit entry of this class.
const QString kUart = QStringLiteral("uart");

// Makes a log value one quoted token even when it holds spaces or quotes: a"b becomes "a\"b".
QString quoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The leading space lets the text be appended directly to a result word. With flip 1, mirror 0 and
// focus 1 it gives " tx8018={flip=1 mirror=0 focus=1}". Callers add it only when the plan writes
// the flags.
QString txFlagsText(const WiredWritePlan& plan)
{
    return QStringLiteral(" tx8018={flip=%1 mirror=%2 focus=%3}").arg(plan.flip).arg(plan.mirror).arg(plan.focus);
}

} // namespace

// The listing used when no port lister was passed to the constructor. It copies plain values, so
// the rest of the class does not depend on QSerialPortInfo.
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
        // Qt returns 0 for a missing id, so the separate flag is what tells a port without USB ids
        // from one with a real value.
        port.hasVendorId = info.hasVendorIdentifier();
        port.vendorId = info.vendorIdentifier();
        port.hasProductId = info.hasProductIdentifier();
        port.productId = info.productIdentifier();
        ports << port;
    }
    return ports;
}

// The state and memory objects are not owned and are used without null checks, so both must be
// valid for as long as this object works. The udev installer is a child and is deleted with it.
WiredCameraSettings::WiredCameraSettings(CameraSettingsState* state, ImageSettingsMemory* memory,
                                         SerialPortLister portLister, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_memory(memory)
    , m_portLister(std::move(portLister))
    , m_udevInstaller(new SerialUdevInstaller(this))
{
    // The installer finishes asynchronously; its result arrives here as an int and is cast back to
    // the enum in onSerialUdevFinished.
    connect(m_udevInstaller, &SerialUdevInstaller::finished, this,
            [this](SerialUdevInstaller::Result result) { onSerialUdevFinished(int(result)); });
}

// Decides the path of the next apply: true reads before and after writing, false writes blind. The
// value is stored before the signal goes out, so a slot that asks for it gets the new one, and
// setting the same value again stays silent.
void WiredCameraSettings::setWiredRxCapable(bool capable)
{
    if (m_wiredRxCapable == capable)
        return;
    m_wiredRxCapable = capable;
    Q_EMIT wiredRxCapableChanged();
}

// Mirrors the outcome of the latest attempt to open the port, not a lasting property of it, so
// each probe, read or write result passes through here.
void WiredCameraSettings::setSerialAccessDenied(bool denied)
{
    if (m_serialAccessDenied == denied)
        return;
    m_serialAccessDenied = denied;
    Q_EMIT serialAccessDeniedChanged();
}

// Computed from three separate facts and never stored, so code that changes one of them has to
// emit wiredWriteArmedChanged itself. Access rights are not part of it: a port that is held
// elsewhere still counts as armed.
bool WiredCameraSettings::wiredWriteArmed() const
{
    return m_state->isWired() && m_supportsWiredSettings && !m_selectedSerialPort.isEmpty();
}

// --- binding and the model's capability ----------------------------------------

void WiredCameraSettings::forgetBinding()
{
    // What was learned about the previous camera must not carry over to the next. The selected
    // port is kept, since it belongs to the computer and not to the camera.
    setWiredRxCapable(false);
    m_supportsWiredSettings = false;
    m_wiredSettingsHintSource.clear();
    m_wiredSettingsHint.clear();
}

void WiredCameraSettings::bind(const QVariantMap& identity)
{
    // A key that is missing, empty or only blanks gives the fallback, so a model of "  " becomes
    // "unknown" and then gets the hint to register the camera with a model.
    const auto textOr = [&identity](const char* key, const char* fallback) {
        const QString value = identity.value(QLatin1String(key)).toString().trimmed();
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    // The identity must be stored first, because updateCapability reads the model name back from
    // the state.
    m_state->setModelIdentity(textOr("cameraModel", "unknown"), textOr("modelConfidence", "unknown"),
                              textOr("modelSource", "unresolved"));
    updateCapability();
    if (m_supportsWiredSettings) {
        m_memory->restoreRemembered();
        // Not user initiated, so no indicator is shown. This call may already select the first
        // candidate, which is why the selection is tested only afterwards.
        refreshSerialPorts(false);
        if (m_selectedSerialPort.isEmpty())
            showPortPrompt();
        else
            showProbedPortAccess();
        Q_EMIT wiredWriteArmedChanged();
    } else if (m_wiredSettingsHintSource.isEmpty()) {
        // Unsupported without a hint happens only for a camera that is not wired; there is nothing
        // to say about a port then, so the line is emptied.
        m_state->setStatusText(QString());
    } else {
        m_state->setStatusSource(m_wiredSettingsHintSource, {});
    }
}

// Derives support and hint from the connection type and the model name alone, ignoring case:
// "rka310" is supported, "rl9+" is refused with advice to connect wirelessly, and any unrecognised
// name, "unknown" included, gets the advice to register again. A new wired model needs its own
// branch here.
void WiredCameraSettings::updateCapability()
{
    // The old values are kept so that wiredCapabilityChanged goes out only when support or the
    // translated hint really differs.
    const bool oldSupport = m_supportsWiredSettings;
    const QString oldHint = m_wiredSettingsHint;
    const bool wired = m_state->isWired();
    const QString model = m_state->modelName();
    if (!wired) {
        m_supportsWiredSettings = false;
        m_wiredSettingsHintSource.clear();
    } else if (model.toUpper() == QLatin1String("RKA310")) {
        m_supportsWiredSettings = true;
        m_wiredSettingsHintSource.clear();
    } else if (model.toUpper() == QLatin1String("RL9+") || model.toUpper() == QLatin1String("RKA510")) {
        m_supportsWiredSettings = false;
        m_wiredSettingsHintSource = QStringLiteral(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "이 모델은 유선 설정 변경을 지원하지 않습니다. 무선으로 연결하세요."));
    } else {
        m_supportsWiredSettings = false;
        m_wiredSettingsHintSource = QStringLiteral(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", 
            "등록 시 카메라 모델을 선택해야 유선 설정을 사용할 수 있습니다. 카메라를 삭제한 뒤 모델을 지정해 다시 등록하세요."));
    }
    // The translated hint is for comparison and the log; the state is given the untranslated
    // source instead.
    m_wiredSettingsHint = m_wiredSettingsHintSource.isEmpty() ? QString() : trCameraSettings(m_wiredSettingsHintSource);
    if (oldSupport != m_supportsWiredSettings || oldHint != m_wiredSettingsHint)
        Q_EMIT wiredCapabilityChanged();
    Q_EMIT wiredWriteArmedChanged();
    if (wired) {
        qCInfo(cameraSettingsLog()).noquote()
            << QStringLiteral("wired-capability cameraId=%1 model=%2 confidence=%3 source=%4 supports=%5")
                   .arg(quoted(m_state->cameraId()), quoted(model), quoted(m_state->modelConfidence()),
                        quoted(m_state->modelSource()))
                   .arg(m_supportsWiredSettings ? 1 : 0);
    }
}

// Refuses an operation on a wired camera whose model lacks support, and sets the error itself, so
// a caller only has to return. A camera that is not wired passes, which is why readTest and
// applyDraft check for a wired one before they call this.
bool WiredCameraSettings::settingsAllowed(const char* operation)
{
    if (!m_state->isWired() || m_supportsWiredSettings)
        return true;
    qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("uart-blocked op=%1 cameraId=%2 model=%3 reason=%4")
                                                 .arg(QLatin1String(operation), quoted(m_state->cameraId()),
                                                      quoted(m_state->modelName()), quoted(m_wiredSettingsHint));
    // A wired camera can lack support and still have no hint, for example after forgetBinding and
    // before the next capability update; the general text covers that.
    if (m_wiredSettingsHintSource.isEmpty())
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "유선 설정을 사용할 수 없습니다"));
    else
        m_state->setLastErrorSource(m_wiredSettingsHintSource, {});
    return false;
}

// --- the settings port ---------------------------------------------------------

void WiredCameraSettings::refreshSerialPorts(bool userInitiated)
{
    // Only a refresh asked for by the user drives the indicator. While it is showing, further user
    // requests are dropped, but automatic refreshes still list the ports.
    if (userInitiated) {
        if (m_refreshingSerialPorts)
            return;
        m_refreshStarted.start();
        m_refreshingSerialPorts = true;
        Q_EMIT refreshingSerialPortsChanged();
        // A shot left over from an earlier indicator would otherwise end this one before its
        // minimum time.
        if (m_refreshTimer)
            m_refreshTimer->stop();
    }

    // A lister passed to the constructor replaces the system's listing, so ports can be supplied
    // without real devices.
    const QList<SerialPortDescriptor> enumerated = m_portLister ? m_portLister() : systemSerialPorts();
    QVariantList rows;
    QList<SerialPortDescriptor> candidates;
    for (const SerialPortDescriptor& port : enumerated) {
        const bool candidate = isSettingsPortCandidate(port.name, port.description.trimmed(), kDeviceFileNaming);
        qCInfo(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-port-candidate port=%1 description=%2 manufacturer=%3 serial=%4 vid=%5 pid=%6 candidate=%7")
                   .arg(port.name, quoted(port.description.trimmed()), quoted(port.manufacturer.trimmed()),
                        quoted(port.serialNumber.trimmed()), formatUsbId(port.hasVendorId, port.vendorId),
                        formatUsbId(port.hasProductId, port.productId),
                        candidate ? QLatin1String("true") : QLatin1String("false"));
        if (candidate) {
            // Rows and descriptors are filled together and keep the same order: the rows are
            // published, the descriptors keep the USB ids that a udev rule needs.
            rows << serialPortRow(port);
            candidates << port;
        }
    }
    // Both lists are replaced before the signal and before the selection is reconciled, so slots
    // that react to a changed selection already find it among the new ports. Pointers returned
    // earlier by udevRulePort are invalid from here on.
    m_serialPorts = rows;
    m_portDescriptors = candidates;
    Q_EMIT serialPortsChanged();
    reconcileSelectedPort(candidates);

    qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("serial-ports-refreshed total=%1 candidates=%2 selected=%3")
                                                 .arg(enumerated.size())
                                                 .arg(candidates.size())
                                                 .arg(m_selectedSerialPort);
    if (userInitiated)
        finishRefreshIndicator();
}

// Brings the selection in line with a fresh listing. A port that vanished is deselected, an empty
// selection takes the first candidate, and a port that is still there is probed again.
void WiredCameraSettings::reconcileSelectedPort(const QList<SerialPortDescriptor>& candidates)
{
    const bool wiredSupported = m_state->isWired() && m_supportsWiredSettings;
    const bool found = std::any_of(candidates.cbegin(), candidates.cend(),
                                   [this](const SerialPortDescriptor& p) { return p.name == m_selectedSerialPort; });
    // Losing the port and choosing another never happen in the same pass. If ttyUSB0 was selected
    // and only ttyUSB1 is listed, this pass clears the selection and shows the prompt; the next
    // refresh would take ttyUSB1.
    if (!m_selectedSerialPort.isEmpty() && !found) {
        m_selectedSerialPort.clear();
        // Everything known about the vanished port goes before the change is announced, so slots
        // do not see an empty selection with the old port's readiness.
        setWiredRxCapable(false);
        setSerialAccessDenied(false);
        m_state->setSettingsReady(false);
        Q_EMIT selectedSerialPortChanged();
        Q_EMIT wiredWriteArmedChanged();
        if (wiredSupported)
            m_state->setStatus(kPortPrompt);
    } else if (m_selectedSerialPort.isEmpty() && !candidates.isEmpty()) {
        // The selection changes for any camera, but the port is opened for a probe only when a
        // supported wired camera is bound.
        m_selectedSerialPort = candidates.constFirst().name;
        Q_EMIT selectedSerialPortChanged();
        Q_EMIT wiredWriteArmedChanged();
        if (wiredSupported)
            showProbedPortAccess();
    } else if (found && wiredSupported) {
        // Another program may have taken the port since it was chosen, or
        // let it go; the status line and readiness then say what choosing
        // the port now would, not what they said then.
        showProbedPortAccess();
    }
}

void WiredCameraSettings::finishRefreshIndicator()
{
    // The indicator stays long enough to be seen even when listing is instant.
    // The monotonic clock neither steps with the time of day nor rounds the
    // start up, so the rest is never too short.
    const qint64 remaining = kMinimumRefreshIndicatorMs - m_refreshStarted.elapsed();
    // If listing took 120 ms, 380 ms remain and the timer is started; at 500 ms or more the
    // indicator goes off at once.
    if (remaining <= 0) {
        clearRefreshingSerialPorts();
        return;
    }
    // Created on first need and then reused; the timeout is connected only here, so it is never
    // connected twice.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the indicator's minimum is a promise.
        m_refreshTimer->setTimerType(Qt::PreciseTimer);
        connect(m_refreshTimer, &QTimer::timeout, this, &WiredCameraSettings::clearRefreshingSerialPorts);
    }
    m_refreshTimer->start(int(remaining));
}

void WiredCameraSettings::clearRefreshingSerialPorts()
{
    // Keeps the change signal from going out when the indicator is already off.
    if (!m_refreshingSerialPorts)
        return;
    m_refreshingSerialPorts = false;
    Q_EMIT refreshingSerialPortsChanged();
}

// Takes the name as given, without checking it against the listed ports; a name that is not listed
// is cleared by the next refresh.
void WiredCameraSettings::setSelectedSerialPort(const QString& port)
{
    if (m_selectedSerialPort == port)
        return;
    m_selectedSerialPort = port;
    // Whether the camera answers was learned on the old port. Until a read succeeds on the new
    // one, applies are write-only.
    setWiredRxCapable(false);
    Q_EMIT selectedSerialPortChanged();
    Q_EMIT wiredWriteArmedChanged();
    // Without a supported wired camera the choice is only stored: the port is not opened and the
    // status line stays as it is.
    if (!m_state->isWired() || !m_supportsWiredSettings)
        return;
    if (port.isEmpty()) {
        showPortPrompt();
        return;
    }
    showProbedPortAccess();
}

void WiredCameraSettings::showPortPrompt()
{
    // With no port there is nothing that could be denied, so a refusal left from an earlier port
    // is withdrawn.
    setSerialAccessDenied(false);
    m_state->setSettingsReady(false);
    m_state->setStatus(kPortPrompt);
}

void WiredCameraSettings::showProbedPortAccess()
{
    // The probe must come first, because the branch below reads the flag it sets. Only a refusal
    // takes readiness away; an open that failed for another reason leaves the flag false and the
    // port counted as ready.
    probeSerialAccess();
    if (m_serialAccessDenied) {
        m_state->setSettingsReady(false);
        m_state->clearLastError();
        m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "이 포트를 열 수 없습니다. 다른 프로그램이 사용 중인지, USB 드라이버를 확인하세요."));
    } else {
        m_state->setSettingsReady(true);
        m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다"));
    }
}

// Opens the port just as a real operation would and closes it at once, so the answer covers both
// missing rights and a port held elsewhere. Opening sets the DTR and RTS lines, so the device may
// notice the probe.
void WiredCameraSettings::probeSerialAccess()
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
        // The port must be free again before the next read or write, which opens it with an object
        // of its own.
        port.close();
        qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("serial-access-probe port=%1 ok=1").arg(m_selectedSerialPort);
        return;
    }
    setSerialAccessDenied(denied);
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-access-probe port=%1 denied=%2 error=%3").arg(m_selectedSerialPort).arg(denied ? 1 : 0).arg(error);
}

// --- the permission set-up -------------------------------------------------------

const SerialPortDescriptor* WiredCameraSettings::udevRulePort() const
{
    // The selected port wins even when it has no USB ids; only if it is not listed does the first
    // port with both ids stand in. The pointer refers into m_portDescriptors and must not be kept
    // across a refresh.
    for (const SerialPortDescriptor& port : m_portDescriptors) {
        if (port.name == m_selectedSerialPort)
            return &port;
    }
    for (const SerialPortDescriptor& port : m_portDescriptors) {
        if (port.hasVendorId && port.hasProductId)
            return &port;
    }
    return nullptr;
}

void WiredCameraSettings::installSerialUdevRules()
{
#ifdef Q_OS_LINUX
    // One installation at a time; a second request while the first is running is ignored without a
    // message.
    if (m_udevInstaller->isRunning())
        return;
    const SerialPortDescriptor* port = udevRulePort();
    const QString rule = port ? serialUdevRuleText(formatUsbId(port->hasVendorId, port->vendorId),
                                                   formatUsbId(port->hasProductId, port->productId))
                              : QString();
    if (rule.isEmpty()) {
        // Without the port's USB ids there is nothing a rule could name.
        qCWarning(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-udev-no-usb-ids port=%1").arg(port ? port->name : m_selectedSerialPort);
        m_state->setLastError(kUdevFailed);
        return;
    }
    // Error and status are set before the start, so whatever the installer reports afterwards is
    // not overwritten by the progress text.
    m_state->clearLastError();
    m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 포트 권한 설정 중…"));
    m_udevInstaller->start(rule);
#else
    m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 포트 권한 설정은 Linux에서만 사용할 수 있습니다"));
#endif
}

// Each failure gets its own error text. After an installation the port is probed again, because an
// installed rule does not by itself prove that this port can now be opened.
void WiredCameraSettings::onSerialUdevFinished(int resultValue)
{
    switch (SerialUdevInstaller::Result(resultValue)) {
    case SerialUdevInstaller::Result::Installed:
        probeSerialAccess();
        // With a port that opens and no other operation running, a reload is requested and left to
        // the listener. While busy, the request is skipped, so that it does not start a second
        // exchange, and the text below is shown instead.
        if (wiredWriteArmed() && !m_serialAccessDenied) {
            m_state->setSettingsReady(true);
            if (!m_state->busy()) {
                m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "포트 사용 권한이 설정되었습니다. 장치값을 다시 불러옵니다…"));
                Q_EMIT reloadRequested();
                return;
            }
        }
        m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "포트 사용 권한이 설정되었습니다. 이제 설정을 변경할 수 있습니다"));
        return;
    case SerialUdevInstaller::Result::TimedOut:
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 포트 권한 설정 시간이 초과되었습니다"));
        return;
    case SerialUdevInstaller::Result::HelperMissing:
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 권한 설치 파일을 찾을 수 없습니다"));
        return;
    case SerialUdevInstaller::Result::PrepareFailed:
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 권한 설치 파일을 준비할 수 없습니다"));
        return;
    case SerialUdevInstaller::Result::TempDirFailed:
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 권한 설치 임시 디렉터리를 만들 수 없습니다"));
        return;
    case SerialUdevInstaller::Result::Failed:
        m_state->setLastError(kUdevFailed);
        return;
    }
}

void WiredCameraSettings::maybeOfferSerialUdevAtStartup()
{
#ifdef Q_OS_LINUX
    // Only points at the permission set-up; the administrator prompt is never
    // raised without the user asking for it. The device's rights are checked
    // without opening it, so no unrelated serial device sees its lines toggle.
    if (m_selectedSerialPort.isEmpty() || m_udevInstaller->isRunning())
        return;
    // Port names normally come without a directory: "ttyUSB0" is checked as "/dev/ttyUSB0", while
    // a name that is already a path is used as it is.
    const QString path = m_selectedSerialPort.startsWith(QLatin1Char('/'))
                             ? m_selectedSerialPort
                             : QStringLiteral("/dev/") + m_selectedSerialPort;
    // errno is meaningful only after a failed call, and the || looks at it only then. Only EACCES
    // leads to the offer; a device that is absent gives ENOENT and is passed over, since a
    // permission rule would not help it.
    if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return;
    setSerialAccessDenied(true);
    qCInfo(cameraSettingsLog()).noquote() << QStringLiteral("serial-udev-offer port=%1").arg(m_selectedSerialPort);
    m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "이 포트를 사용할 권한이 없습니다. [포트 사용 권한 설정]을 실행하세요."));
#endif
}

// --- reading the camera's registers ---------------------------------------------

bool WiredCameraSettings::readImageSettings(const QString& portName, QVariantMap* values, QString* error)
{
    // The access-denied answer is false whenever the port opened, so it always
    // describes this latest attempt.
    bool denied = false;
    // Blocks the calling thread until the registers are read or given up. With the default timing,
    // the reply waits for one silent register can add up to 3 x 1000 ms.
    const bool ok = readWiredRegisters(portName, values, error, &denied, m_serialTiming);
    setSerialAccessDenied(denied);
    return ok;
}

// The read the user asks for. Each refusal leaves an error text except the one for busy, which is
// silent so that the running operation's messages stay.
void WiredCameraSettings::readTest()
{
    if (!m_state->isWired()) {
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "유선 카메라에서만 장치값 불러오기를 사용할 수 있습니다"));
        return;
    }
    if (!settingsAllowed("readTestWired"))
        return;
    if (m_selectedSerialPort.isEmpty()) {
        m_state->setLastError(kChoosePort);
        return;
    }
    if (m_state->busy())
        return;
    readDeviceSettings(true);
}

// Reads all settings and ends in one of three ways: the values are shown, the port could not be
// opened and an error is shown, or the port opened but the camera stayed silent and work goes on
// write-only. testRead changes only messages, log names and readiness after a refusal.
void WiredCameraSettings::readDeviceSettings(bool testRead)
{
    if (m_selectedSerialPort.isEmpty()) {
        m_state->setLastError(kChoosePort);
        return;
    }
    // One copy serves both the read and its audit entry, so they name the same port even if a slot
    // changes the selection meanwhile.
    const QString portName = m_selectedSerialPort;
    const QString logName = testRead ? QStringLiteral("read-test") : QStringLiteral("read");
    m_state->setBusy(true);
    if (testRead)
        m_state->clearLastError();
    m_state->setStatus(kReading);
    QVariantMap values;
    QString error;
    const bool ok = readImageSettings(portName, &values, &error);
    m_state->setBusy(false);
    if (ok) {
        m_memory->setImageSettings(values);
        // Marks the values as coming from the device itself, in contrast to remembered ones.
        m_memory->setSource(QStringLiteral("device"), QString(), QString());
        setWiredRxCapable(true);
        m_state->setSettingsReady(true);
        m_state->logImageSettingsAudit(m_supportsWiredSettings, kUart, portName, values, {}, values, logName + QStringLiteral("-ok"));
        m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "장치값을 불러왔습니다"));
        return;
    }
    // From here on an apply skips the reads before and after writing, which would only time out
    // again.
    setWiredRxCapable(false);
    // A failed read does not rule out writing, so the settings stay open to change as long as the
    // port itself was not refused.
    if (wiredWriteArmed() && !m_serialAccessDenied)
        m_state->setSettingsReady(true);
    m_state->logImageSettingsAudit(m_supportsWiredSettings, kUart, portName, {}, {}, {},
                                   QStringLiteral("%1-fail: %2").arg(logName, error));
    if (!testRead)
        m_state->forgetStatusSource();
    // Tells trouble with the port from a silent camera. Only the first is an error to the user;
    // the second falls through to the write-only messages.
    if (m_serialAccessDenied || isSettingsPortOpenError(error)) {
        if (testRead && m_serialAccessDenied)
            m_state->setSettingsReady(false);
        m_state->setLastError("%1", {error});
        return;
    }
    m_state->clearLastError();
    // A camera that only listens still takes settings; the test read says
    // nothing more, the load says how it goes on.
    if (testRead)
        m_state->setStatusText(QString());
    else
        m_state->setStatus(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다"));
}

// --- writing image settings --------------------------------------------------------

void WiredCameraSettings::applyRequest(const QVariantMap& normalized)
{
    // Takes values that are already normalised and makes none of applyDraft's checks; whoever
    // calls it must have made sure that a port is selected and nothing else is running.
    m_state->setBusy(true);
    m_state->setStatus(kApplying);
    const QString portName = m_selectedSerialPort;

    QVariantMap current;
    QVariantMap lastSent;
    // The plan needs the camera's present values for whatever the request leaves out: read fresh
    // where the camera answers, otherwise taken from memory.
    if (m_wiredRxCapable) {
        QString error;
        if (!readImageSettings(portName, &current, &error)) {
            reportPreReadFailure(portName, normalized, error);
            return;
        }
    } else {
        current = m_memory->imageSettings();
        normalizeImageSettings(current);
        // A camera that does not answer is believed to hold what it was last
        // sent, where nothing newer is known.
        lastSent = m_memory->lastSentSwitches();
    }

    const WiredWritePlan plan = parseRequestedImageSettings(normalized, current, lastSent);
    // Unlike the write-only draft, this write runs on the calling thread and blocks it, so the
    // result is at hand on the next line.
    const WiredBatchWriteOutcome written = writeWiredImageSettingsBatch(portName, plan, m_serialTiming);
    if (!written.ok) {
        reportWriteFailure(portName, current, normalized, written, QString());
        return;
    }
    setSerialAccessDenied(false);
    // Worked out before anything is remembered, because it builds on the earlier lastSent values.
    const QVariantMap switchesSent = knownSwitchesSent(plan, normalized, current, lastSent);
    if (m_wiredRxCapable) {
        // The switches are remembered only once the read back has succeeded; verifyWrite has by
        // then set status, error and busy state for either outcome.
        if (verifyWrite(portName, current, normalized, QString()))
            m_memory->rememberSentSwitches(switchesSent);
        return;
    }
    QString result = QStringLiteral("ok-write-only");
    if (plan.writeFlags)
        result += txFlagsText(plan);
    // The request may name only some settings, so it is laid over the remembered ones. If only
    // flip is named, the other values stay on display as they were.
    const QVariantMap shown = mergeImageSettings(m_memory->imageSettings(), normalized);
    m_memory->rememberSentSwitches(switchesSent);
    m_memory->setImageSettings(shown);
    // The orientation register got all of its known switches, named or not.
    QVariantMap sent = normalized;
    // If the request names only flip but switchesSent also holds mirror 0, both are remembered, so
    // that a later write does not lose the mirror state.
    for (auto it = switchesSent.cbegin(); it != switchesSent.cend(); ++it)
        sent.insert(it.key(), it.value());
    m_memory->rememberSent(sent, m_selectedSerialPort);
    showWriteOnlySaved(portName, current, normalized, shown, result);
}

// Applies a complete draft from the user. The refusals run from the connection to single fields,
// and the first one that matches is shown; nothing is sent and no state but the error changes.
void WiredCameraSettings::applyDraft(const QVariantMap& values)
{
    if (m_state->busy())
        return;
    // Stays null while nothing speaks against the draft. settingsAllowed sets its own error, so
    // that branch returns directly and keeps the more exact text.
    const char* refusal = nullptr;
    if (!m_state->isWired()) {
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "유선 설정을 사용할 수 없습니다");
    } else if (!settingsAllowed("applyWiredImageSettings")) {
        return;
    } else if (!wiredWriteArmed()) {
        refusal = kChoosePort;
    } else if (m_state->cameraId().isEmpty()) {
        refusal = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라를 선택하세요");
    } else {
        static const std::pair<const char*, const char*> required[] = {
            {"flip", QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "상하 반전을 선택하세요")},
            {"mirror", QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "좌우 반전을 선택하세요")},
            {"focus", QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "포커스 어시스트를 선택하세요")},
        };
        for (const auto& [key, text] : required) {
            const QString name = QLatin1String(key);
            // A negative value means not chosen yet. With flip -1 and mirror missing, the message
            // asks for flip only, since the loop stops at the first gap.
            if (!values.contains(name) || values.value(name).toInt() < 0) {
                refusal = text;
                break;
            }
        }
    }
    if (refusal) {
        m_state->setLastError(refusal);
        return;
    }
    m_state->clearLastError();
    // The one normalisation of the draft: everything below takes it as it is.
    const WiredImageSettings requested = normalizeWiredImageSettings(values);
    const QString portName = m_selectedSerialPort;
    // Must be set before events are processed below: timers and queued calls can run there, and
    // the busy flag is what turns away a second apply.
    m_state->setBusy(true);
    m_state->setStatus(kApplying);

    QVariantMap current;
    if (m_wiredRxCapable) {
        // Let the busy state reach the screen before the GUI thread blocks.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QString error;
        if (!readImageSettings(portName, &current, &error)) {
            reportPreReadFailure(portName, requested.toMap(), error);
            return;
        }
    } else {
        current = m_memory->imageSettings();
        normalizeImageSettings(current);
    }

    const WiredWritePlan plan = planWiredDraft(requested, current);
    if (!m_wiredRxCapable) {
        // Returns with the busy flag still on; onWiredBatchWriteFinished releases it when the pool
        // thread is done.
        startBatch(current, plan);
        return;
    }
    const WiredBatchWriteOutcome written = writeWiredImageSettingsBatch(portName, plan, m_serialTiming);
    finishDraftWrite(portName, current, plan, written, true);
}

// Common end of both draft paths. readsBack tells them apart: true checks the write by reading the
// registers, false takes the written plan as the new values.
void WiredCameraSettings::finishDraftWrite(const QString& portName, const QVariantMap& current,
                                           const WiredWritePlan& plan, const WiredBatchWriteOutcome& written,
                                           bool readsBack)
{
    // The plan carries the draft as it went out; it is all that came down
    // from the draft, and the one thing that says what the camera was sent.
    const QVariantMap requested = plannedImage(plan).toMap();
    if (!written.ok) {
        reportWriteFailure(portName, current, requested, written, QStringLiteral("batch-"));
        return;
    }
    setSerialAccessDenied(false);
    // The orientation write carried all three switches.
    if (plan.writeFlags)
        m_memory->rememberSentSwitches(requested);
    if (readsBack) {
        // The return value is not needed: verifyWrite sets the status or error itself and the
        // switches are already remembered.
        verifyWrite(portName, current, requested, QStringLiteral("batch-"));
        return;
    }
    QString result = QStringLiteral("batch-ok-write-only");
    if (plan.writeFlags)
        result += txFlagsText(plan);
    result += QStringLiteral(" save=%1").arg(plan.sendSave ? 1 : 0);
    // A draft is complete, so it replaces the remembered settings outright, where applyRequest has
    // to merge.
    m_memory->setImageSettings(requested);
    m_memory->rememberSent(requested, m_selectedSerialPort);
    showWriteOnlySaved(portName, current, requested, requested, result);
}

// Ends an apply before anything was written, so the remembered settings still hold. Dropping the
// read capability makes the next attempt go write-only instead of failing at the same read.
void WiredCameraSettings::reportPreReadFailure(const QString& portName, const QVariantMap& requested,
                                               const QString& error)
{
    m_state->setBusy(false);
    setWiredRxCapable(false);
    m_state->logImageSettingsAudit(m_supportsWiredSettings, kUart, portName, {}, requested, {},
                                   QStringLiteral("pre-read-fail: %1").arg(error));
    m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "적용 전 확인에 실패했습니다. %1"), {error});
}

// Writing stops at the first failure, so registers earlier in the order may already hold new
// values: shading and sense can be changed when orientation fails. The remembered settings are
// left as they were, and the audit entry has no values after the write.
void WiredCameraSettings::reportWriteFailure(const QString& portName, const QVariantMap& before,
                                             const QVariantMap& requested, const WiredBatchWriteOutcome& outcome,
                                             const QString& resultPrefix)
{
    setSerialAccessDenied(outcome.accessDenied);
    m_state->setBusy(false);
    m_state->logImageSettingsAudit(m_supportsWiredSettings, kUart, portName, before, requested, {},
                                   QStringLiteral("%1write-fail: %2").arg(resultPrefix, outcome.errorMessage));
    m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정을 저장하지 못했습니다. %1"), {outcome.errorMessage});
}

// Reads the registers after a write and makes the result the shown and remembered settings. True
// means that the read succeeded; the values are taken as the camera reports them and are not
// compared with the request.
bool WiredCameraSettings::verifyWrite(const QString& portName, const QVariantMap& before,
                                      const QVariantMap& requested, const QString& resultPrefix)
{
    // Gives the camera time to take over the values before it is asked for them; the thread sleeps
    // for 100 ms by default.
    QThread::msleep(m_serialTiming.verifyPauseMs);
    QVariantMap readBack;
    QString error;
    if (!readImageSettings(portName, &readBack, &error)) {
        // The write itself went through, so this is reported as a failed check and not as a failed
        // save. The shown settings stay as they were.
        m_state->setBusy(false);
        m_state->logImageSettingsAudit(m_supportsWiredSettings, kUart, portName, before, requested, {},
                                       QStringLiteral("%1verify-fail: %2").arg(resultPrefix, error));
        m_state->setLastError(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "적용 후 확인에 실패했습니다. %1"), {error});
        return false;
    }
    m_memory->setImageSettings(readBack);
    m_memory->setSource(QStringLiteral("device"), QString(), QString());
    m_memory->rememberSent(readBack, m_selectedSerialPort);
    m_state->setBusy(false);
    setWiredRxCapable(true);
    m_state->setSettingsReady(true);
    m_state->logImageSettingsAudit(m_supportsWiredSettings, kUart, portName, before, requested, readBack,
                                   resultPrefix + QStringLiteral("ok"));
    m_state->setStatus(kApplied);
    return true;
}

// Ends a write that nothing confirmed, so the status says saved, where verifyWrite says applied.
// The audit entry records the assumed values in place of a read back.
void WiredCameraSettings::showWriteOnlySaved(const QString& portName, const QVariantMap& before,
                                             const QVariantMap& requested, const QVariantMap& shown,
                                             const QString& result)
{
    m_state->setBusy(false);
    m_state->setSettingsReady(true);
    m_state->logImageSettingsAudit(m_supportsWiredSettings, kUart, portName, before, requested, shown, result);
    m_state->setStatus(kSaved);
}

// Sends the write to a pool thread so that the GUI thread stays free. The worker gets copies of
// port name, plan and timing and touches no member of this object.
void WiredCameraSettings::startBatch(const QVariantMap& current, const WiredWritePlan& plan)
{
    // Remembered to recognise, on return, whether the camera was bound anew while the write was
    // running.
    const quint64 generation = m_state->bindGeneration();
    const QString portName = m_selectedSerialPort;
    const SerialTiming timing = m_serialTiming;
    auto* watcher = new QFutureWatcher<WiredBatchWriteOutcome>(this);
    // Connected before setFuture, so that even a write that ends at once is not missed. The slot
    // runs in this object's thread, and the watcher, as its child, goes with it if the object is
    // destroyed first.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, current, plan] {
        const WiredBatchWriteOutcome outcome = watcher->result();
        watcher->deleteLater();
        onWiredBatchWriteFinished(generation, current, plan, outcome);
    });
    watcher->setFuture(QtConcurrent::run([portName, plan, timing] {
        return writeWiredImageSettingsBatch(portName, plan, timing);
    }));
}

void WiredCameraSettings::onWiredBatchWriteFinished(quint64 generation, const QVariantMap& current,
                                                    const WiredWritePlan& plan, const WiredBatchWriteOutcome& outcome)
{
    // A batch started at generation 4 that returns at generation 5 belongs to an earlier binding.
    // Its outcome must not reach the present camera's settings or status, so only the busy flag is
    // released.
    if (generation != m_state->bindGeneration()) {
        m_state->setBusy(false);
        return;
    }
    finishDraftWrite(m_selectedSerialPort, current, plan, outcome, false);
}

} // namespace mavo::app
