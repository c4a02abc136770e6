#pragma once

#include "manager/discovery/DeviceMonitor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantList>

class QTimer;

typedef struct _GstDevice GstDevice;

namespace mavo::app {

class CameraPreviews;
class DeviceRecords;
struct ManagerServices;
class SlotSyncState;
class ShownCameras;
class FirstConnectGraces;

// Device discovery for the camera manager: when the wired devices are listed
// and how a listing is applied. Owns the device monitor and the device
// records, the 400 ms debounce, the 3000 ms periodic tick, the refresh
// indicator (shown for at least 500 ms after a user's request), the requests
// that collapse into one rerun while a listing runs, the hot-plug listing put
// off while a wired preview switches to PLAYING, and the device signature
// the slot previews were last synced for. GUI thread. An applied listing
// goes, in order: device records, ordinals, key migration and the
// registration sync, the registry's match, wired reconnect candidates (by
// its signal), devicesChanged and formatsChanged; then the start retries of
// gone devices (by its signal) and the auto-activate suppression of their
// registrations, the end of wired previews whose device is gone (called on
// CameraPreviews), the slot preview sync (or, for a listing that changed no
// device, the slot previews' check for a wired slot camera still without its
// preview) by its signals, and the wireless naming by its signal. The
// reconnect prompt follows from the event loop, once all of it is applied.
// Made first; the concerns made after it that take a step of a listing
// connect its signals themselves.
class DeviceDiscovery : public QObject
{
    Q_OBJECT

public:
    DeviceDiscovery(const ManagerServices& services, CameraPreviews& previews, const SlotSyncState& sync,
                    FirstConnectGraces& graces, QObject* parent = nullptr);

    DeviceRecords& records() const { return *m_records; }
    const QVariantList& devices() const;
    // Borrowed; valid until the next listing is applied.
    GstDevice* deviceObject(const QString& deviceId) const;
    bool hasDevice(const QString& deviceId) const;
    bool refreshing() const { return m_refreshing; }

    // The debounce and the periodic tick; the product's are 400 ms and 3000 ms.
    void setRefreshTimings(int debounceMs, int periodicMs);
    // A listing now (through the rerun when one runs).
    void refresh(bool userInitiated);
    // A listing after the debounce.
    void scheduleRefresh();
    void scheduleHotplugRefresh();
    // The hot-plug listing put off for a wired play switch, once no switch
    // and no slot sync is pending any more.
    void flushDeferredRefresh();

    // From here on no listing is asked for or applied; waits for the one running.
    void shutdown();
    // Gives back every device reference and the monitor.
    void release();

Q_SIGNALS:
    void devicesChanged();
    void formatsChanged();
    void refreshingChanged();

    // The steps of an applied listing that the concerns made later take, in
    // order: wired reconnect, the slot previews, the wireless naming.
    void wiredReconnectRebuildDue();
    void wiredReconnectPromptDue();
    void retriesOfGoneDevicesDue();
    void slotSyncDue();
    void unchangedListingApplied();
    void wirelessNamingDue();

private:
    void requestRefresh(bool userInitiated, bool hotplug);
    void enablePeriodicRefresh();
    void finishRefreshIndicator();
    void setRefreshing(bool refreshing);
    void onListingFinished();

    void applyListing(const GstDeviceRefs& listed, bool running, bool userInitiated);
    bool keepsListOfFailedStart(const GstDeviceRefs& listed, bool running) const;
    void logStableKeyChurn(const QStringList& previousKeys) const;
    void publishListing();
    void forgetGoneDevices();
    void endPreviewsOfGoneDevices();
    void syncSlotPreviewsFor(const QString& signature);

    const ManagerServices& m_services;
    const SlotSyncState& m_sync;
    CameraPreviews& m_previews;
    const ShownCameras& m_shown;
    FirstConnectGraces& m_graces;
    DeviceMonitor* m_monitor = nullptr;
    DeviceRecords* m_records = nullptr;
    QTimer* m_refreshDebounceTimer = nullptr;
    QTimer* m_periodicRefreshTimer = nullptr;
    QTimer* m_refreshIndicatorTimer = nullptr;
    bool m_rerunPending = false;
    bool m_userRefreshPending = false;
    bool m_hotplugPending = false;
    bool m_refreshDeferredForPlayTransition = false;
    bool m_refreshing = false;
    QElapsedTimer m_userRefreshStarted;
    QString m_lastSyncedDeviceSignature;
};

} // namespace mavo::app
