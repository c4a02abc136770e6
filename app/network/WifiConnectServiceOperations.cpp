/*
 * Runs the adapter's blocking Wi-Fi calls on worker threads and applies their answers on the GUI
 * thread. An operation checks that it may start, copies the adapter pointer, and hands a task to a
 * pool; the watcher's finished signal then leads to the matching handler. Scans, status reads and
 * radio switches share one single-thread pool, while joins have another and are told apart by a
 * running number. Status and radio answers both go through applyWifiStatus, which either keeps the
 * camera link or clears it. A successful join starts the reachability poll.
 */
#include "network/WifiConnectService.h"

#include "registry/CameraNaming.h"
#include "network/WifiConnectServiceLog.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mavo::app {

using mavo::platform::PlatformAdapter;
using mavo::platform::WifiNetworkInfo;
using mavo::platform::WifiStatus;

// A request during a scan or a join is dropped, not queued. Both scan guards matter: while
// onScanFinished publishes the list, the watcher is already null but m_scanning is still true, so
// a slot on noltNetworksChanged cannot start another scan.
void WifiConnectService::scanNetworks()
{
    if (!m_adapter || m_scanning || m_connecting || m_scanWatcher)
        return;
    setScanning(true);
    // A scan may run beside a camera check or after a completed connection, and must not replace
    // their status text.
    if (!m_connectCompletedThisSession && !m_verifyingCamera
        && m_statusTrSource != QLatin1String("wifi_camera_ready")
        && m_statusTrSource != QLatin1String("wifi_checking_camera"))
        setStatusCode(QStringLiteral("wifi_scanning"));

    // The worker captures this copy instead of the service, so it never reads members that belong
    // to the GUI thread.
    PlatformAdapter* adapter = m_adapter;
    m_scanWatcher = new QFutureWatcher<ScanResult>(this);
    // Connected before setFuture, so that a task which ends at once is still noticed.
    connect(m_scanWatcher, &QFutureWatcherBase::finished, this, &WifiConnectService::onScanFinished);
    m_scanWatcher->setFuture(QtConcurrent::run(m_pool, [adapter]() {
        QString error;
        QList<WifiNetworkInfo> networks = adapter->scanWifiNetworks(&error);
        return ScanResult(networks, error);
    }));
}

void WifiConnectService::onScanFinished()
{
    QFutureWatcher<ScanResult>* watcher = m_scanWatcher;
    m_scanWatcher = nullptr;
    if (!watcher)
        return;
    watcher->deleteLater();
    const ScanResult result = watcher->result();
    // Rebuilt before the status is chosen, because the choice below depends on whether the list is
    // empty. The list is also replaced when the scan reports an error.
    rebuildNetworks(result.first);
    setScanning(false);

    if (m_connectCompletedThisSession) {
        setStatusCode(QStringLiteral("wifi_camera_ready"));
    } else if (m_verifyingCamera || m_statusTrSource == QLatin1String("wifi_camera_ready")
               || m_statusTrSource == QLatin1String("wifi_checking_camera")) {
        // The join and its check own the status.
    } else if (result.second.isEmpty()) {
        setStatusCode(m_noltNetworks.isEmpty() ? QStringLiteral("wifi_no_nolt_networks")
                                               : QStringLiteral("wifi_select_network"));
    } else {
        setRawStatus(result.second);
    }
}

// Reduces the scan to one row per camera name, taken from its strongest cell, strongest first. For
// NOLT_A 40, Home 90, NOLT_B 55, NOLT_A 70, Home is skipped, the second NOLT_A replaces the first
// in slot 0, and the result is NOLT_A 70, NOLT_B 55.
void WifiConnectService::rebuildNetworks(const QList<WifiNetworkInfo>& networks)
{
    QList<WifiNetworkInfo> kept;
    QHash<QString, int> indexByName;
    for (const WifiNetworkInfo& info : networks) {
        if (!isCameraSsid(info.ssid))
            continue;
        const auto it = indexByName.constFind(info.ssid);
        if (it == indexByName.cend()) {
            indexByName.insert(info.ssid, kept.size());
            kept.append(info);
        } else if (info.signalQuality > kept.at(*it).signalQuality) {
            // Replaced in place, so the stored indexes stay valid; for the same reason sorting
            // waits until the loop is done. On equal quality the first cell stays.
            kept[*it] = info;
        }
    }
    // A stable sort keeps equally strong networks in the order the scan gave them.
    std::stable_sort(kept.begin(), kept.end(), [](const WifiNetworkInfo& a, const WifiNetworkInfo& b) {
        return a.signalQuality > b.signalQuality;
    });
    m_noltNetworks.clear();
    for (const WifiNetworkInfo& info : kept) {
        m_noltNetworks.append(QVariantMap{{QStringLiteral("ssid"), info.ssid},
                                          {QStringLiteral("signalQuality"), info.signalQuality},
                                          {QStringLiteral("securityEnabled"), info.securityEnabled}});
    }
    Q_EMIT noltNetworksChanged();
}

// True means only that the join was queued; its outcome arrives through osConnectFinished. False
// means that nothing was started, and no such signal follows.
bool WifiConnectService::connectToNetwork(const QString& ssid, const QString& password)
{
    if (!m_adapter || ssid.trimmed().isEmpty())
        return false;
    // A check left over from an earlier join gives way to the new one, unless a join is itself
    // still in progress.
    if (m_verifyingCamera) {
        if (m_connecting)
            return false;
        stopReachabilityPoll();
    }
    if (m_connecting)
        return false;

    // The join, the log and the connected name use this canonical form, not the text passed in. An
    // empty result means the name was rejected.
    const QString target = canonicalWirelessSsid(ssid);
    if (target.isEmpty()) {
        qCWarning(lcWifiConnect).noquote() << "wifi-invalid-ssid ssid=" << ssid;
        setStatusCode(QStringLiteral("wifi_invalid_ssid"));
        return false;
    }

    stopReachabilityPoll();
    setConnecting(true);
    setCameraReachable(false);
    setConnectCompletedThisSession(false);
    // Clearing the name first makes a later success count as a change even for the same camera, so
    // its time starts afresh.
    setConnectedSsid(QString());
    setStatusCode(QStringLiteral("wifi_connecting"));

    PlatformAdapter* adapter = m_adapter;
    // Identifies this join when it ends. If join 1 still runs after a reset and join 2 is started,
    // the latest number is 2: the answer of 1 is ignored and that of 2 is applied.
    const quint64 join = ++m_latestJoin;
    // A local watcher for each join, since after a reset an older one may still be outstanding.
    // The handler gets it as an argument and deletes it.
    auto* watcher = new QFutureWatcher<ConnectResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, join, target, password] { onConnectFinished(watcher, join, target, password); });
    watcher->setFuture(QtConcurrent::run(m_joinPool, [adapter, target, password]() {
        QString detail;
        const bool ok = adapter->connectWifi(target, password, &detail);
        return ConnectResult(ok, detail);
    }));
    return true;
}

void WifiConnectService::onConnectFinished(QFutureWatcher<ConnectResult>* watcher, quint64 join,
                                           const QString& target, const QString& passphrase)
{
    watcher->deleteLater();
    const ConnectResult result = watcher->result();
    if (join != m_latestJoin) {
        // A join started after a reset has replaced this one; its outcome
        // belongs to a session the user already left.
        qCInfo(lcWifiConnect) << "wifi-os-connect-superseded" << "ssid=" << target << "ok=" << result.first;
        return;
    }
    if (result.first) {
        // The password is published only after the system accepted it, so a failed attempt leaves
        // the previous one in place.
        if (m_lastSessionPassword != passphrase) {
            m_lastSessionPassword = passphrase;
            Q_EMIT lastSessionPasswordChanged();
        }
        setConnectedSsid(target);
        setStatusCode(QStringLiteral("wifi_checking_camera"));
        qCInfo(lcWifiConnect) << "wifi-os-connect-ok" << "ssid=" << target << "starting reachability poll";
        Q_EMIT osConnectFinished(true);
        // m_connecting stays true until the poll has been started, so a slot on osConnectFinished
        // cannot slip in another join or scan.
        startReachabilityPoll();
        setConnecting(false);
    } else {
        // Here the flag falls before the signal, so a slot on osConnectFinished may retry at once.
        setConnecting(false);
        qCWarning(lcWifiConnect) << "wifi-os-connect-fail" << "ssid=" << target << "detail=" << result.second;
        setStatusCode(QStringLiteral("wifi_connect_failed"));
        Q_EMIT osConnectFinished(false);
    }
}

bool WifiConnectService::enableWifiRadio()
{
    if (!m_adapter || m_radioWatcher)
        return false;
    setStatusCode(QStringLiteral("wifi_enabling_radio"));
    PlatformAdapter* adapter = m_adapter;
    m_radioWatcher = new QFutureWatcher<RadioResult>(this);
    connect(m_radioWatcher, &QFutureWatcherBase::finished, this, &WifiConnectService::onRadioFinished);
    m_radioWatcher->setFuture(QtConcurrent::run(m_pool, [adapter]() {
        // A radio that is already on counts as success without being switched.
        const WifiStatus before = adapter->wifiStatus();
        if (before.radioOn)
            return RadioResult(true, before);
        const bool switched = adapter->enableWifiRadio(nullptr);
        const WifiStatus after = adapter->wifiStatus();
        // The switch call alone is not enough: if it reports success but the second reading still
        // shows the radio off, the result is false.
        return RadioResult(switched && after.radioOn, after);
    }));
    return true;
}

void WifiConnectService::onRadioFinished()
{
    QFutureWatcher<RadioResult>* watcher = m_radioWatcher;
    m_radioWatcher = nullptr;
    if (!watcher)
        return;
    watcher->deleteLater();
    const RadioResult result = watcher->result();
    // Applied before the signals below, so listeners find the radio state and the connected name
    // up to date.
    applyWifiStatus(result.second);
    if (result.first) {
        qCInfo(lcWifiConnect).noquote() << "wifi-radio-enable-ok radioOn=" << result.second.radioOn << "ssid="
                                        << result.second.ssid;
        // Only this operation's own message is removed; a status set by something else in the
        // meantime stays.
        if (m_statusTrSource == QLatin1String("wifi_enabling_radio"))
            clearStatus();
    } else {
        qCWarning(lcWifiConnect).noquote() << "wifi-radio-enable-fail radioOn=" << result.second.radioOn;
        setStatusCode(QStringLiteral("wifi_radio_enable_failed"));
    }
    Q_EMIT wifiRadioEnableFinished(result.first);
    Q_EMIT connectionStatusRefreshed();
}

void WifiConnectService::refreshConnectionStatus()
{
    if (!m_adapter) {
        setStatusCode(QStringLiteral("wifi_unavailable"));
        return;
    }
    // The pending read will answer this request too, with a single connectionStatusRefreshed.
    if (m_statusWatcher)
        return;
    PlatformAdapter* adapter = m_adapter;
    m_statusWatcher = new QFutureWatcher<WifiStatus>(this);
    connect(m_statusWatcher, &QFutureWatcherBase::finished, this, &WifiConnectService::onStatusFinished);
    m_statusWatcher->setFuture(QtConcurrent::run(m_pool, [adapter]() { return adapter->wifiStatus(); }));
}

void WifiConnectService::onStatusFinished()
{
    QFutureWatcher<WifiStatus>* watcher = m_statusWatcher;
    m_statusWatcher = nullptr;
    if (!watcher)
        return;
    watcher->deleteLater();
    {
        // The flag returns to its old value at the end of this block, so listeners of
        // connectionStatusRefreshed already see it lowered.
        const QScopedValueRollback<bool> applying(m_applyingStatusAnswer, true);
        applyWifiStatus(watcher->result());
    }
    Q_EMIT connectionStatusRefreshed();
}

// Decides whether the camera link still holds. With the radio on, an unknown status changes
// nothing and a connected camera network sets the name. Everything else clears the link: radio
// off, not connected, or connected to a network such as Home.
void WifiConnectService::applyWifiStatus(const WifiStatus& status)
{
    m_radioOn = status.radioOn;
    // An unknown reading is no proof that the link is gone. With the radio off the link cannot
    // exist, so that case goes on to the clearing below.
    if (status.radioOn && !status.statusKnown) {
        qCInfo(lcWifiConnect).noquote() << "wifi-status-unknown keep-ssid=" << m_connectedSsid << "radioOn="
                                        << status.radioOn;
        return;
    }
    if (status.radioOn && status.connected && isCameraSsid(status.ssid)) {
        setConnectedSsid(status.ssid);
        return;
    }
    if (!status.radioOn)
        qCInfo(lcWifiConnect).noquote() << "wifi-radio-off clear-ssid prior=" << m_connectedSsid;
    else if (!status.connected)
        qCInfo(lcWifiConnect).noquote() << "wifi-not-connected clear-ssid prior=" << m_connectedSsid;
    clearCameraLink();
}

void WifiConnectService::clearCameraLink()
{
    // Nothing to clear, so no signals. connectToNetwork empties the name and both connection flags
    // beforehand, so with no check running, a not-connected answer during a join ends here and
    // leaves m_connecting alone.
    if (m_connectedSsid.isEmpty() && !m_cameraReachable && !m_connectCompletedThisSession && !m_verifyingCamera)
        return;
    // Both values are read before the calls below, which can change them.
    const bool pollWasRunning = m_verifyingCamera;
    const QString priorCode = m_statusTrSource;
    stopReachabilityPoll();
    setConnecting(false);
    setCameraReachable(false);
    setConnectCompletedThisSession(false);
    setConnectedSsid(QString());
    // Only statuses that speak of a join or link are replaced; a scan or radio message stays.
    if (priorCode == QLatin1String("wifi_connecting") || priorCode == QLatin1String("wifi_checking_camera")
        || priorCode == QLatin1String("wifi_camera_ready"))
        setStatusCode(QStringLiteral("wifi_select_network"));
    // Whoever waits for the check still gets an answer, sent last so that the cleared state
    // already holds.
    if (pollWasRunning)
        Q_EMIT cameraReachabilityFinished(false);
}

} // namespace mavo::app
