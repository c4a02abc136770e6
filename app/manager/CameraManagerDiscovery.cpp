// Device discovery: the device monitor, the debounced and periodic listing
// requests, the listing worker and the ordered application of its result.
#include "manager/CameraManager.h"
#include "manager/wireless/WirelessCameraNaming.h"
#include "manager/wireless/WirelessCameras.h"

#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"

#include "CameraPreviewPlayer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

namespace mavo::app {

// The listing of one worker run: one reference on each device, released by
// whoever holds the list last.
struct GstDeviceList
{
    QList<GstDevice*> devices;
    ~GstDeviceList()
    {
        for (GstDevice* device : std::as_const(devices))
            gst_object_unref(device);
    }
    QList<GstDevice*> take() { return std::exchange(devices, {}); }
};

// What the monitor's bus handler may reach. The handler runs on the thread
// of the provider that posts the message; the manager clears `target` under
// the lock before it goes, so no queued call can name a destroyed object.
struct HotplugRelay
{
    QMutex lock;
    CameraManager* target = nullptr;
};

namespace {

GstBusSyncReply onDeviceMonitorMessage(GstBus*, GstMessage* message, gpointer data)
{
    // Nobody polls this bus; dropping keeps it from filling up.
    g_autoptr(GstMessage) dropped = message;
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED) {
        auto* relay = static_cast<std::shared_ptr<HotplugRelay>*>(data)->get();
        QMutexLocker locker(&relay->lock);
        if (relay->target)
            QMetaObject::invokeMethod(relay->target, "scheduleHotplugDeviceRefresh", Qt::QueuedConnection);
    }
    return GST_BUS_DROP;
}

} // namespace

void CameraManager::createDeviceMonitor()
{
    m_deviceMonitor = gst_device_monitor_new();
    if (!m_deviceMonitor)
        return;
    {
        g_autoptr(GstCaps) caps = gst_caps_new_empty();
        gst_caps_append_structure(caps, gst_structure_new_empty("video/x-raw"));
        gst_caps_append_structure(caps, gst_structure_new_empty("image/jpeg"));
        gst_device_monitor_add_filter(m_deviceMonitor, "Video/Source", caps);
    }

    // GStreamer 1.22's monitor has no device-added signal: hot-plug arrives
    // as messages on its bus.
    m_hotplugRelay = std::make_shared<HotplugRelay>();
    m_hotplugRelay->target = this;
    g_autoptr(GstBus) bus = gst_device_monitor_get_bus(m_deviceMonitor);
    gst_bus_set_sync_handler(bus, onDeviceMonitorMessage, new std::shared_ptr<HotplugRelay>(m_hotplugRelay),
                             [](gpointer data) { delete static_cast<std::shared_ptr<HotplugRelay>*>(data); });
}

void CameraManager::detachHotplugRelay()
{
    if (!m_hotplugRelay)
        return;
    {
        QMutexLocker locker(&m_hotplugRelay->lock);
        m_hotplugRelay->target = nullptr;
    }
    if (m_deviceMonitor) {
        g_autoptr(GstBus) bus = gst_device_monitor_get_bus(m_deviceMonitor);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    }
    m_hotplugRelay.reset();
}

void CameraManager::setDeviceRefreshTimings(int debounceMs, int periodicMs)
{
    m_refreshDebounceTimer->setInterval(qMax(0, debounceMs));
    m_periodicRefreshTimer->setInterval(qMax(1, periodicMs));
}

void CameraManager::setSysfsRoot(const QString& root)
{
    m_usbReader = UsbSerialReader(root);
}

void CameraManager::refreshDevices(bool userInitiated)
{
    requestDeviceRefresh(userInitiated, false);
}

void CameraManager::scheduleDeviceRefresh()
{
    if (m_refreshDebounceTimer)
        m_refreshDebounceTimer->start();
    else
        requestDeviceRefresh(false, false);
}

void CameraManager::scheduleHotplugDeviceRefresh()
{
    m_hotplugPending = true;
    if (m_refreshDebounceTimer)
        m_refreshDebounceTimer->start();
    else
        requestDeviceRefresh(false, true);
}

void CameraManager::enablePeriodicDeviceRefresh()
{
    if (!m_periodicRefreshTimer || m_periodicRefreshTimer->isActive())
        return;
    m_periodicRefreshTimer->start();
    qCInfo(lcCameraManager) << "Device list periodic refresh enabled (interval" << m_periodicRefreshTimer->interval()
                            << "ms)";
}

void CameraManager::requestDeviceRefresh(bool userInitiated, bool hotplug)
{
    enablePeriodicDeviceRefresh();
    const bool playPending = wiredPlayPending();
    if (userInitiated) {
        m_lastUserRefreshMs = QDateTime::currentMSecsSinceEpoch();
        if (!m_refreshing) {
            m_refreshing = true;
            Q_EMIT refreshingChanged();
        }
        if (m_refreshIndicatorTimer)
            m_refreshIndicatorTimer->stop();
    } else if (hotplug && playPending) {
        m_refreshDeferredForPlayTransition = true;
        ++m_firstConnectDeferEpoch;
        Q_EMIT firstConnectDeferEpochChanged();
        qCInfo(lcCameraManager, "device-refresh-deferred reason=play-transition-pending");
        return;
    }

    if (m_probeRunning) {
        m_rerunPending = true;
        m_userRefreshPending |= userInitiated;
        m_hotplugPending |= hotplug;
        return;
    }

    bool tryStart = false;
    if (m_deviceMonitor && !m_monitorStarted
        && (userInitiated || !m_monitorStartClock.isValid() || m_monitorStartClock.elapsed() >= 30000)) {
        tryStart = true;
        m_monitorStartClock.restart();
    }

    if (m_deviceMonitor && m_alive.load() == 1) {
        m_probeRunning = true;
        const quint64 generation = m_probeGeneration.fetch_add(1) + 1;
        GstDeviceMonitor* monitor = GST_DEVICE_MONITOR(gst_object_ref(m_deviceMonitor));
        m_probeFuture = QtConcurrent::run(QThreadPool::globalInstance(), &CameraManager::runDeviceProbe,
                                          QPointer<CameraManager>(this), monitor, m_monitorRunning, generation,
                                          userInitiated, tryStart,
                                          m_monitorStarted);
        return;
    }
    if (userInitiated)
        finishRefreshIndicator();
}

void CameraManager::runDeviceProbe(QPointer<CameraManager> weak, GstDeviceMonitor* monitor,
                                   std::shared_ptr<std::atomic<bool>> monitorRunning, quint64 generation,
                                   bool userInitiated, bool tryStart, bool monitorStarted)
{
    bool running = monitorStarted;
    if (tryStart && !monitorStarted) {
        running = gst_device_monitor_start(monitor);
        monitorRunning->store(running);
        if (running)
            qCInfo(lcCameraManager) << "GstDeviceMonitor started (hotplug refresh enabled)"
                                    << "pid=" << qint64(::getpid());
        else
            qCWarning(lcCameraManager) << "GstDeviceMonitor start failed";
    }

    auto list = std::make_shared<GstDeviceList>();
    {
        // The caller handed this run its own reference on the monitor.
        g_autoptr(GstDeviceMonitor) owned = monitor;
        g_autolist(GstDevice) devices = gst_device_monitor_get_devices(owned);
        for (GList* it = devices; it; it = it->next)
            list->devices.append(GST_DEVICE(gst_object_ref(it->data)));
    }

    // The application object outlives every manager, so the call always
    // arrives; the weak reference and the generation decide whether it counts.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, generation, userInitiated, running, list] {
            if (CameraManager* manager = weak.data())
                manager->deliverDeviceProbeResult(generation, userInitiated, running, list);
        },
        Qt::QueuedConnection);
}

void CameraManager::deliverDeviceProbeResult(quint64 generation, bool userInitiated, bool running,
                                             const std::shared_ptr<GstDeviceList>& list)
{
    std::unique_ptr<GstDeviceList> moved = std::make_unique<GstDeviceList>();
    moved->devices = list->take();
    m_probeRunning = false;
    if (m_alive.load() != 1 || generation != m_probeGeneration.load())
        return;
    if (running)
        m_monitorStarted = true;
    applyDeviceProbeResult(moved->devices, running, userInitiated);
    moved.reset();
    if (m_rerunPending && m_alive.load() == 1) {
        const bool user = m_userRefreshPending;
        const bool hotplug = m_hotplugPending;
        m_rerunPending = m_userRefreshPending = m_hotplugPending = false;
        requestDeviceRefresh(user, hotplug);
    }
}

void CameraManager::flushDeferredDeviceRefresh()
{
    if (!m_refreshDeferredForPlayTransition || wiredPlayPending() || m_pendingSlotSync)
        return;
    m_refreshDeferredForPlayTransition = false;
    qCInfo(lcCameraManager, "device-refresh-deferred-flush reason=play-transition-finished");
    requestDeviceRefresh(false, true);
}

void CameraManager::finishRefreshIndicator()
{
    const qint64 remaining = m_lastUserRefreshMs + 500 - QDateTime::currentMSecsSinceEpoch();
    if (remaining > 0) {
        if (!m_refreshIndicatorTimer) {
            m_refreshIndicatorTimer = new QTimer(this);
            m_refreshIndicatorTimer->setSingleShot(true);
            // A coarse timer may fire early; the indicator's minimum is a promise.
            m_refreshIndicatorTimer->setTimerType(Qt::PreciseTimer);
            connect(m_refreshIndicatorTimer, &QTimer::timeout, this, [this] {
                if (m_refreshing) {
                    m_refreshing = false;
                    Q_EMIT refreshingChanged();
                }
            });
        }
        m_refreshIndicatorTimer->start(int(remaining));
        return;
    }
    if (m_refreshing) {
        m_refreshing = false;
        Q_EMIT refreshingChanged();
    }
}

namespace {

QString deviceApiOf(GstDevice* device)
{
    g_autoptr(GstStructure) props = gst_device_get_properties(device);
    if (!props)
        return {};
    return mavo::video::CameraPreviewPlayer::gcharToQString(gst_structure_get_string(props, "device.api"));
}

QString gstDisplayName(GstDevice* device)
{
    g_autofree gchar* name = gst_device_get_display_name(device);
    return mavo::video::CameraPreviewPlayer::gcharToQString(name);
}

} // namespace

void CameraManager::applyDeviceProbeResult(const QList<GstDevice*>& listed, bool running, bool userInitiated)
{
    if (!running && listed.isEmpty() && !m_devices.isEmpty()) {
        qCWarning(lcCameraManager) << "device-refresh-preserved reason=monitor-start-failed-empty-probe"
                                   << "count=" << m_devices.size();
        if (userInitiated)
            finishRefreshIndicator();
        return;
    }

    // 1-2. The previous listing, kept aside until the new one is built.
    const QStringList previousKeys = discoveredStableKeys(m_devices);
    const QHash<QString, GstDevice*> previousObjects = std::exchange(m_deviceObjects, {});
    m_deviceStableKeys.clear();
    m_devices.clear();
    m_applyingDevices = true;

    // 3-4. Media Foundation sources first; another API's view of the same camera is skipped.
    QSet<QString> seenDeviceIds;
    QSet<QString> mediaFoundationNames;
    for (GstDevice* device : listed) {
        if (deviceApiOf(device) != QLatin1String("mediafoundation"))
            continue;
        buildWiredDeviceRecord(seenDeviceIds, device, stableKeyForGstDevice(device));
        mediaFoundationNames.insert(gstDisplayName(device));
    }
    for (GstDevice* device : listed) {
        if (deviceApiOf(device) == QLatin1String("mediafoundation"))
            continue;
        if (mediaFoundationNames.contains(gstDisplayName(device)))
            continue;
        buildWiredDeviceRecord(seenDeviceIds, device, stableKeyForGstDevice(device));
    }

    // 5. A serial-less device borrows the serial its vid/pid siblings agree on.
    shareCableSerialsByVidPid();

    // 6.
    for (GstDevice* device : previousObjects)
        gst_object_unref(device);

    // 7-11.
    QSet<int> used = usedWiredDefaultNumbers();
    assignDiscoveryOrdinals(&m_devices, &m_discoveryOrdinals, &used);
    migrateWiredStableKeys();
    preremitRebindWiredKeys();
    syncWiredRegistrationState();
    used = usedWiredDefaultNumbers();
    assignDiscoveryOrdinals(&m_devices, &m_discoveryOrdinals, &used);

    // 12.
    const QString signature = deviceListSignature(m_devices);
    const QStringList newKeys = discoveredStableKeys(m_devices);
    QStringList added;
    QStringList removed;
    diffSortedKeys(previousKeys, newKeys, &added, &removed);
    if (!added.isEmpty() || !removed.isEmpty()) {
        qCInfo(lcCameraManager).noquote()
            << QStringLiteral("device-stablekey-churn added=%1 removed=%2 discoveredCount=%3")
                   .arg(added.isEmpty() ? QStringLiteral("-") : added.join(QLatin1Char('|')),
                        removed.isEmpty() ? QStringLiteral("-") : removed.join(QLatin1Char('|')))
                   .arg(m_devices.size());
    }

    // 13-16.
    mergeRegisteredWiredCameras();
    rebuildWiredReconnectCandidates();
    syncWiredRegistrationState();
    m_applyingDevices = false;
    Q_EMIT devicesChanged();
    Q_EMIT formatsChanged();

    // 17. The prompt waits until the whole result is applied and published.
    QMetaObject::invokeMethod(this, [this] { maybeAutoPromptWiredReconnect(); }, Qt::QueuedConnection);

    // 18.
    pruneStateOfGoneDevices();

    // 19. Wired previews of devices that are gone end; wireless ones never do here.
    const QStringList activeIds = activeCameraIds();
    for (const QString& id : activeIds) {
        if (cameraTypeOf(id) == QLatin1String("wireless"))
            continue;
        if (!m_deviceObjects.contains(id))
            deactivateCamera(id);
    }

    // 20.
    bool synchronise = false;
    if (m_lastSyncedDeviceSignature.isNull() || signature != m_lastSyncedDeviceSignature) {
        synchronise = true;
    } else if (wiredSlotNeedsPreviewResync()) {
        qCInfo(lcCameraManager, "wired-reconnect force-sync reason=assigned-device-without-preview");
        synchronise = true;
    }
    if (synchronise && m_layoutController) {
        m_lastSyncedDeviceSignature = signature;
        if (!m_slotSyncInProgress)
            syncSlotPreviews();
        else
            m_pendingSlotSync = true;
    }

    m_wireless->naming()->syncWirelessNameFromSsid();

    // 22.
    if (userInitiated)
        finishRefreshIndicator();
}

bool CameraManager::wiredSlotNeedsPreviewResync() const
{
    if (!m_layoutController || !m_registry)
        return false;
    for (const QVariant& s : m_layoutController->layoutSlots()) {
        const QString regId = s.toMap().value(QStringLiteral("registeredCameraId")).toString();
        if (regId.isEmpty())
            continue;
        const QVariantMap camera = m_registry->cameraById(regId);
        if (camera.isEmpty() || camera.value(QStringLiteral("type")).toString() == QLatin1String("wireless"))
            continue;
        // A suppressed camera waits for the user; one offered for pairing
        // waits for the claim; a pending retry starts it on its own.
        if ((m_wiredAutoActivateSuppression.contains(regId) && !wiredPlayPending()) || isOfferedForWiredReconnect(regId))
            continue;
        const QString deviceId = wiredDeviceIdFor(regId);
        if (deviceId.isEmpty() || m_previewRetryPending.contains(deviceId))
            continue;
        const int index = activeIndexOf(deviceId);
        if (index < 0)
            return true;
        const QString status = m_activeCameras.at(index).toMap().value(QStringLiteral("status")).toString();
        const bool hasPlayer = m_players.contains(deviceId);
        const bool settled = (hasPlayer && (status == QLatin1String("streaming") || status == QLatin1String("connecting")))
                             || (status == QLatin1String("error") && !wiredPlayPending());
        if (!settled)
            return true;
    }
    return false;
}

} // namespace mavo::app
