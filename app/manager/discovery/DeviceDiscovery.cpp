#include "manager/discovery/DeviceDiscovery.h"
#include "manager/ManagerLog.h"
#include "manager/core/ManagerServices.h"
#include "manager/core/SlotSyncState.h"
#include "registry/SlotLayoutController.h"
#include "manager/core/CameraPreviews.h"
#include "manager/core/ShownCameras.h"
#include "manager/core/FirstConnectGraces.h"

#include "manager/discovery/DiscoveredDevices.h"
#include "manager/discovery/DeviceRecords.h"
#include "manager/core/AutoActivateSuppressionRules.h"
#include "registry/CameraRegistry.h"

#include <QTimer>

namespace mavo::app {

namespace {
// A hot-plug brings a burst of bus messages and requests (a camera adds
// several nodes); they come to one listing this long after the last.
constexpr int kRefreshDebounceMs = 400;
// Lists again this often, so that a device still shows or goes when the bus
// said nothing, as with a monitor that could not start.
constexpr int kPeriodicRefreshMs = 3000;
// The refresh indicator stays at least this long after a user's request, so
// that a quick listing still shows it.
constexpr qint64 kRefreshIndicatorMinimumMs = 500;
} // namespace

DeviceDiscovery::DeviceDiscovery(const ManagerServices& services, CameraPreviews& previews,
                                 const SlotSyncState& sync, FirstConnectGraces& graces, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_sync(sync)
    , m_previews(previews)
    , m_shown(previews.shown())
    , m_graces(graces)
    , m_monitor(new DeviceMonitor(this))
    , m_records(new DeviceRecords(services, this))
{
    connect(m_monitor, &DeviceMonitor::hotplugReported, this, &DeviceDiscovery::scheduleHotplugRefresh);
    connect(m_monitor, &DeviceMonitor::listed, this, &DeviceDiscovery::applyListing);
    connect(m_monitor, &DeviceMonitor::listingFinished, this, &DeviceDiscovery::onListingFinished);
    connect(m_records, &DeviceRecords::devicesChanged, this, &DeviceDiscovery::devicesChanged);
    // A wireless camera that streams may be the one a wired registration
    // took the place of.
    connect(&previews.shown(), &ShownCameras::statusChanged, this,
            [this](const QString& cameraId, const QString& status) {
                if (status == QLatin1String("streaming") && m_shown.typeOf(cameraId) == QLatin1String("wireless"))
                    m_records->mergeRegisteredWiredCameras();
            });

    m_refreshDebounceTimer = new QTimer(this);
    m_refreshDebounceTimer->setSingleShot(true);
    m_refreshDebounceTimer->setInterval(kRefreshDebounceMs);
    connect(m_refreshDebounceTimer, &QTimer::timeout, this, [this] {
        const bool hotplug = m_hotplugPending;
        m_hotplugPending = false;
        requestRefresh(false, hotplug);
    });

    m_periodicRefreshTimer = new QTimer(this);
    m_periodicRefreshTimer->setInterval(kPeriodicRefreshMs);
    connect(m_periodicRefreshTimer, &QTimer::timeout, this, &DeviceDiscovery::scheduleRefresh);
}

const QVariantList& DeviceDiscovery::devices() const
{
    return m_records->devices();
}

GstDevice* DeviceDiscovery::deviceObject(const QString& deviceId) const
{
    return m_records->deviceObject(deviceId);
}

bool DeviceDiscovery::hasDevice(const QString& deviceId) const
{
    return m_records->hasDevice(deviceId);
}

void DeviceDiscovery::shutdown()
{
    m_periodicRefreshTimer->stop();
    m_refreshDebounceTimer->stop();
    m_monitor->shutdown();
}

void DeviceDiscovery::release()
{
    m_records->release();
    m_monitor->release();
}

// ---- requests ----

void DeviceDiscovery::setRefreshTimings(int debounceMs, int periodicMs)
{
    m_refreshDebounceTimer->setInterval(qMax(0, debounceMs));
    m_periodicRefreshTimer->setInterval(qMax(1, periodicMs));
}

void DeviceDiscovery::refresh(bool userInitiated)
{
    requestRefresh(userInitiated, false);
}

void DeviceDiscovery::scheduleRefresh()
{
    m_refreshDebounceTimer->start();
}

void DeviceDiscovery::scheduleHotplugRefresh()
{
    m_hotplugPending = true;
    m_refreshDebounceTimer->start();
}

void DeviceDiscovery::enablePeriodicRefresh()
{
    if (m_periodicRefreshTimer->isActive())
        return;
    m_periodicRefreshTimer->start();
    qCInfo(lcCameraManager) << "Device list periodic refresh enabled (interval" << m_periodicRefreshTimer->interval()
                            << "ms)";
}

void DeviceDiscovery::requestRefresh(bool userInitiated, bool hotplug)
{
    enablePeriodicRefresh();
    if (userInitiated) {
        m_userRefreshStarted.start();
        setRefreshing(true);
        if (m_refreshIndicatorTimer)
            m_refreshIndicatorTimer->stop();
    } else if (hotplug && m_sync.wiredPlayPending()) {
        m_refreshDeferredForPlayTransition = true;
        // A first-connect error seen while the listing waits is not yet a
        // failure to show.
        m_graces.bumpDeferEpoch();
        qCInfo(lcCameraManager, "device-refresh-deferred reason=play-transition-pending");
        return;
    }

    if (m_monitor->listing()) {
        m_rerunPending = true;
        m_userRefreshPending |= userInitiated;
        m_hotplugPending |= hotplug;
        return;
    }
    if (m_monitor->canList()) {
        m_monitor->list(userInitiated);
        return;
    }
    if (userInitiated)
        finishRefreshIndicator();
}

void DeviceDiscovery::onListingFinished()
{
    if (!m_rerunPending || !m_monitor->canList())
        return;
    const bool user = m_userRefreshPending;
    const bool hotplug = m_hotplugPending;
    m_rerunPending = m_userRefreshPending = m_hotplugPending = false;
    requestRefresh(user, hotplug);
}

void DeviceDiscovery::flushDeferredRefresh()
{
    if (!m_refreshDeferredForPlayTransition || m_sync.wiredPlayPending() || m_sync.pending())
        return;
    m_refreshDeferredForPlayTransition = false;
    qCInfo(lcCameraManager, "device-refresh-deferred-flush reason=play-transition-finished");
    requestRefresh(false, true);
}

void DeviceDiscovery::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void DeviceDiscovery::finishRefreshIndicator()
{
    // The monotonic clock neither steps with the time of day nor rounds the
    // start up, so the rest is never too short.
    const qint64 remaining = kRefreshIndicatorMinimumMs - m_userRefreshStarted.elapsed();
    if (remaining <= 0) {
        setRefreshing(false);
        return;
    }
    if (!m_refreshIndicatorTimer) {
        m_refreshIndicatorTimer = new QTimer(this);
        m_refreshIndicatorTimer->setSingleShot(true);
        // A coarse timer may fire early; the indicator's minimum is a promise.
        m_refreshIndicatorTimer->setTimerType(Qt::PreciseTimer);
        connect(m_refreshIndicatorTimer, &QTimer::timeout, this, [this] { setRefreshing(false); });
    }
    m_refreshIndicatorTimer->start(int(remaining));
}

// ---- applying a listing ----

void DeviceDiscovery::applyListing(const GstDeviceRefs& listed, bool running, bool userInitiated)
{
    if (keepsListOfFailedStart(listed, running)) {
        if (userInitiated)
            finishRefreshIndicator();
        return;
    }

    // The previous listing's keys, taken before the new records replace it.
    const QStringList previousKeys = discoveredStableKeys(m_records->devices());
    m_records->beginApply(listed);
    m_records->bindRegistrations();
    const QString signature = deviceListSignature(m_records->devices());
    logStableKeyChurn(previousKeys);

    publishListing();
    forgetGoneDevices();
    endPreviewsOfGoneDevices();
    syncSlotPreviewsFor(signature);
    Q_EMIT wirelessNamingDue();

    if (userInitiated)
        finishRefreshIndicator();
}

// A monitor that failed to start and lists nothing says nothing about the
// devices: the last list stays.
bool DeviceDiscovery::keepsListOfFailedStart(const GstDeviceRefs& listed, bool running) const
{
    if (running || !listed.isEmpty() || m_records->devices().isEmpty())
        return false;
    qCWarning(lcCameraManager) << "device-refresh-preserved reason=monitor-start-failed-empty-probe"
                               << "count=" << m_records->devices().size();
    return true;
}

void DeviceDiscovery::logStableKeyChurn(const QStringList& previousKeys) const
{
    const QStringList newKeys = discoveredStableKeys(m_records->devices());
    QStringList added;
    QStringList removed;
    diffSortedKeys(previousKeys, newKeys, &added, &removed);
    if (added.isEmpty() && removed.isEmpty())
        return;
    qCInfo(lcCameraManager).noquote()
        << QStringLiteral("device-stablekey-churn added=%1 removed=%2 discoveredCount=%3")
               .arg(added.isEmpty() ? QStringLiteral("-") : added.join(QLatin1Char('|')),
                    removed.isEmpty() ? QStringLiteral("-") : removed.join(QLatin1Char('|')))
               .arg(m_records->devices().size());
}

void DeviceDiscovery::publishListing()
{
    m_records->mergeRegisteredWiredCameras();
    Q_EMIT wiredReconnectRebuildDue();
    m_records->syncWiredRegistrationState();
    m_records->endApply();
    Q_EMIT devicesChanged();
    Q_EMIT formatsChanged();

    // The prompt waits until the whole result is applied and published.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT wiredReconnectPromptDue(); }, Qt::QueuedConnection);
}

// What is kept of devices that are gone goes: their start retries (the slot
// previews'), and the auto-activate suppression of registrations no listed
// device holds any more.
void DeviceDiscovery::forgetGoneDevices()
{
    Q_EMIT retriesOfGoneDevicesDue();
    const QStringList dropped = m_graces.dropSuppressionOfGoneDevices(
        [this](const QString& id) { return !m_records->wiredDeviceIdFor(id).isEmpty(); });
    for (const QString& id : dropped)
        qCInfo(lcCameraManager).noquote() << suppressionDropLogLine(id);
}

// Wired previews of devices that are gone end; wireless ones never do here.
void DeviceDiscovery::endPreviewsOfGoneDevices()
{
    const QStringList shownIds = m_shown.ids();
    for (const QString& id : shownIds) {
        if (m_shown.typeOf(id) == QLatin1String("wireless"))
            continue;
        if (!m_records->hasDevice(id))
            m_previews.end(id);
    }
}

void DeviceDiscovery::syncSlotPreviewsFor(const QString& signature)
{
    if (!m_lastSyncedDeviceSignature.isNull() && signature == m_lastSyncedDeviceSignature) {
        Q_EMIT unchangedListingApplied();
        return;
    }
    if (!m_services.layout.isNull()) {
        m_lastSyncedDeviceSignature = signature;
        Q_EMIT slotSyncDue();
    }
}

} // namespace mavo::app
