/*
 * Keeps the state of the camera Wi-Fi session: flags, connected name, password and status line.
 * The setters store a value first and signal only on a real change, and the operations report
 * their progress through them. A status is kept as a code plus its untranslated source text, so a
 * language change can render it again. The reset methods first cut off pending answers and then
 * clear the state, so a late answer cannot fill it again. The destructor waits for the workers,
 * because they hold the raw adapter pointer.
 */
#include "network/WifiConnectService.h"

#include "registry/CameraNaming.h"
#include "settings/LocalSettingsStore.h"
#include "network/WifiConnectServiceLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QTimer>

namespace mavo::app {

// Messages from debug level upwards are enabled unless logging rules say otherwise.
Q_LOGGING_CATEGORY(lcWifiConnect, "mavo.wifi.connect", QtDebugMsg)

namespace {

// Must equal the context in the QT_TRANSLATE_NOOP entries below; with another context the lookup
// finds nothing and the Korean source text is shown.
const char kTrContext[] = "mavo::app::WifiConnectService";

// Forgets a running task without cancelling it: the worker finishes on its pool, but nobody
// receives the result. The pointer is taken by reference so the member itself becomes null, which
// the operations read as "nothing pending".
template <typename Watcher>
void dropWatcher(Watcher*& watcher, QObject* owner)
{
    if (!watcher)
        return;
    // Disconnecting comes first, since a finished signal could still arrive before deleteLater
    // takes effect.
    watcher->disconnect(owner);
    watcher->deleteLater();
    watcher = nullptr;
}

} // namespace

WifiConnectService::WifiConnectService(QObject* parent)
    : QObject(parent)
    , m_pool(new QThreadPool(this))
    , m_joinPool(new QThreadPool(this))
    , m_network(new QNetworkAccessManager(this))
    , m_retryTimer(new QTimer(this))
    , m_overallTimer(new QTimer(this))
{
    // One thread makes scans, status reads and radio switches run one after another, in the order
    // they were requested. Joins have their own pool, so a long join does not hold up a status
    // read.
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(5000);
    m_joinPool->setMaxThreadCount(1);
    m_joinPool->setExpiryTimeout(5000);
    m_retryTimer->setSingleShot(true);
    m_overallTimer->setSingleShot(true);
    // The camera may use up the whole time to answer; a coarse timer may fire
    // early. The pause between attempts is only a pace.
    m_overallTimer->setTimerType(Qt::PreciseTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &WifiConnectService::runReachabilityAttempt);
    connect(m_overallTimer, &QTimer::timeout, this,
            [this] { failReachability(QStringLiteral("overall_timeout")); });
}

// Callbacks are cut before the waits. Tasks queued on m_pool are not cleared, so they still run to
// their end here and block the calling thread meanwhile.
WifiConnectService::~WifiConnectService()
{
    dropPendingWatchers();
    dropCurrentReply();
    m_pool->waitForDone();
    // Joins use the adapter, which start-up deletes right after the services.
    // A join still waiting for its turn never starts; the one running must
    // end first, and the adapter ends a join within its limit however its
    // system behaves.
    m_joinPool->clear();
    m_joinPool->waitForDone();
}

// Affects later operations only; a task already queued keeps the pointer it copied.
void WifiConnectService::setPlatformAdapter(mavo::platform::PlatformAdapter* adapter)
{
    m_adapter = adapter;
    setAvailable(adapter != nullptr);
}

// The old store is disconnected so its language changes no longer reach this service. If it was
// already deleted, the QPointer is null and there is nothing to disconnect.
void WifiConnectService::setSettingsStore(LocalSettingsStore* store)
{
    if (m_settingsStore == store)
        return;
    if (m_settingsStore)
        disconnect(m_settingsStore, nullptr, this, nullptr);
    m_settingsStore = store;
    if (store)
        connect(store, &LocalSettingsStore::languageChanged, this, &WifiConnectService::retranslateStatus);
}

void WifiConnectService::setReachabilityTimings(const ReachabilityTimings& timings)
{
    m_timings = timings;
}

bool WifiConnectService::isCameraSsid(const QString& ssid)
{
    return isWirelessSsidDisplayName(ssid);
}

// The value is stored before the signal, so a slot that reads the property sees the new one. The
// equality check keeps repeated calls silent. The setters below follow the same pattern.
void WifiConnectService::setAvailable(bool value)
{
    if (m_available == value)
        return;
    m_available = value;
    Q_EMIT availableChanged();
}

void WifiConnectService::setScanning(bool value)
{
    if (m_scanning == value)
        return;
    m_scanning = value;
    Q_EMIT scanningChanged();
}

void WifiConnectService::setConnecting(bool value)
{
    if (m_connecting == value)
        return;
    m_connecting = value;
    Q_EMIT connectingChanged();
}

void WifiConnectService::setVerifyingCamera(bool value)
{
    if (m_verifyingCamera == value)
        return;
    m_verifyingCamera = value;
    Q_EMIT verifyingCameraChanged();
}

void WifiConnectService::setCameraReachable(bool value)
{
    if (m_cameraReachable == value)
        return;
    m_cameraReachable = value;
    Q_EMIT cameraReachableChanged();
}

void WifiConnectService::setConnectCompletedThisSession(bool value)
{
    if (m_connectCompletedThisSession == value)
        return;
    m_connectCompletedThisSession = value;
    Q_EMIT connectCompletedThisSessionChanged();
}

// The time marks when this camera name was first seen, not last confirmed. If NOLT_A is set at
// 1000 and reported again at 5000, the time stays 1000; an empty or non-camera name sets it to 0.
void WifiConnectService::setConnectedSsid(const QString& ssid)
{
    if (m_connectedSsid == ssid)
        return;
    m_connectedSsid = ssid;
    m_cameraSsidSinceMs = isCameraSsid(ssid) ? QDateTime::currentMSecsSinceEpoch() : 0;
    Q_EMIT connectedSsidChanged();
}

// The source text is stored instead of the translation, because retranslateStatus needs it as the
// lookup key.
void WifiConnectService::setStatus(const QString& code, const char* source)
{
    m_statusSource = QString::fromUtf8(source);
    m_statusTrSource = code;
    m_statusRaw = false;
    retranslateStatus();
}

// A new code needs a row in this table; an unknown one stops a debug build at the assertion.
// QT_TRANSLATE_NOOP only marks the text for the catalogue tools, and the translation happens in
// retranslateStatus.
void WifiConnectService::setStatusCode(const QString& code)
{
    // Each code has one source text; the table lives here so that both the
    // setters and the catalogue tools see the same strings.
    static const QHash<QString, const char*> sources{
        {QStringLiteral("wifi_scanning"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "Wi-Fi 네트워크를 검색하는 중…")},
        {QStringLiteral("wifi_select_network"),
         QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.")},
        {QStringLiteral("wifi_no_nolt_networks"),
         QT_TRANSLATE_NOOP("mavo::app::WifiConnectService",
                           "카메라 Wi-Fi는 NOLT_로 시작합니다. 목록에 없으면 카메라 전원과 PC 위치 서비스를 확인한 뒤 다시 검색하세요.")},
        {QStringLiteral("wifi_connecting"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "Wi-Fi에 연결하는 중…")},
        {QStringLiteral("wifi_invalid_ssid"),
         QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.")},
        {QStringLiteral("wifi_connect_failed"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "Wi-Fi 연결에 실패했습니다.")},
        {QStringLiteral("wifi_checking_camera"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "카메라 연결을 확인하는 중…")},
        {QStringLiteral("wifi_camera_ready"),
         QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "카메라에 연결되었습니다. 등록을 진행할 수 있습니다.")},
        {QStringLiteral("wifi_camera_unreachable"),
         QT_TRANSLATE_NOOP("mavo::app::WifiConnectService",
                           "카메라에 연결하지 못했습니다. Wi-Fi 연결을 확인한 뒤 다시 시도하세요.")},
        {QStringLiteral("wifi_camera_url_invalid"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "카메라 주소를 확인할 수 없습니다.")},
        {QStringLiteral("wifi_enabling_radio"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "Wi-Fi를 켜는 중…")},
        {QStringLiteral("wifi_radio_enable_failed"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "PC에서 Wi-Fi를 켜세요.")},
        {QStringLiteral("wifi_unavailable"), QT_TRANSLATE_NOOP("mavo::app::WifiConnectService", "Wi-Fi 제어를 사용할 수 없습니다.")},
    };
    const char* source = sources.value(code, nullptr);
    Q_ASSERT(source);
    setStatus(code, source ? source : "");
}

// Shows text that came from the adapter and has no catalogue entry. The raw flag makes
// retranslateStatus leave it alone when the language changes.
void WifiConnectService::setRawStatus(const QString& text)
{
    m_statusSource.clear();
    m_statusTrSource = QStringLiteral("wifi_scan_error");
    m_statusRaw = true;
    if (m_statusMessage != text) {
        m_statusMessage = text;
        Q_EMIT statusMessageChanged();
    }
}

void WifiConnectService::clearStatus()
{
    m_statusSource.clear();
    m_statusTrSource.clear();
    m_statusRaw = false;
    if (!m_statusMessage.isEmpty()) {
        m_statusMessage.clear();
        Q_EMIT statusMessageChanged();
    }
}

// Serves both a new status and a language change. Without a matching translation, translate
// returns the source text itself.
void WifiConnectService::retranslateStatus()
{
    if (m_statusRaw || m_statusSource.isEmpty())
        return;
    const QByteArray source = m_statusSource.toUtf8();
    const QString text = QCoreApplication::translate(kTrContext, source.constData());
    if (text != m_statusMessage) {
        m_statusMessage = text;
        Q_EMIT statusMessageChanged();
    }
}

void WifiConnectService::clearLastSessionPassword()
{
    if (m_lastSessionPassword.isEmpty())
        return;
    // Overwrite the characters in place before the buffer is released.
    m_lastSessionPassword.fill(QChar(u'\0'));
    m_lastSessionPassword.clear();
    Q_EMIT lastSessionPasswordChanged();
}

// Ends the check and clears the connection flags, but keeps the network list, the connected name
// and the password. A join already running on its pool is not cancelled.
void WifiConnectService::clearSessionConnect()
{
    stopReachabilityPoll();
    setConnecting(false);
    setVerifyingCamera(false);
    setCameraReachable(false);
    setConnectCompletedThisSession(false);
    // The ready text would contradict the flags just cleared; other statuses stay.
    if (m_statusTrSource == QLatin1String("wifi_camera_ready"))
        setStatusCode(QStringLiteral("wifi_select_network"));
}

// Joins are not included: their watchers are not members, and onConnectFinished sorts out replaced
// ones by number.
void WifiConnectService::dropPendingWatchers()
{
    dropWatcher(m_scanWatcher, this);
    dropWatcher(m_statusWatcher, this);
    dropWatcher(m_radioWatcher, this);
}

void WifiConnectService::resetSession(bool keepConnectedSsid)
{
    stopReachabilityPoll();
    dropPendingWatchers();
    // Needed here because onScanFinished, which normally clears the flag, will not run for a
    // dropped scan.
    setScanning(false);
    setConnecting(false);
    setVerifyingCamera(false);
    setCameraReachable(false);
    setConnectCompletedThisSession(false);
    if (!keepConnectedSsid)
        setConnectedSsid(QString());
    clearLastSessionPassword();
    m_noltNetworks.clear();
    Q_EMIT noltNetworksChanged();
    clearStatus();
}

void WifiConnectService::reset()
{
    resetSession(false);
}

// The refresh must come second. The reset drops a pending status read, which would otherwise make
// the refresh return early, and it would also wipe the status that the refresh sets when there is
// no adapter.
void WifiConnectService::resetWizardSession()
{
    resetSession(true);
    refreshConnectionStatus();
}

} // namespace mavo::app
