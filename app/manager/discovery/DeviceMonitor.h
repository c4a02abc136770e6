#pragma once

#include "GstObjectRef.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

typedef struct _GstDevice GstDevice;
typedef struct _GstDeviceMonitor GstDeviceMonitor;

namespace mavo::app {

using mavo::video::GstObjectRef;

// The devices of one listing, in the monitor's order.
using GstDeviceRefs = QList<GstObjectRef<GstDevice>>;

struct HotplugRelay;

// The GStreamer device monitor ("Video/Source", raw or JPEG caps) and the
// worker that lists its devices. Owns the monitor, its bus relay, whether it
// was started and when that was last tried, and the listing in flight. GUI
// thread; a listing (the monitor's start when it is due, then
// gst_device_monitor_get_devices) runs on Qt's global pool, one at a time,
// and comes back as a queued call carrying a weak pointer and a generation
// number, so that one started before shutdown() counts for nothing. The
// bus's sync handler runs on the thread of the provider that posts and only
// queues hotplugReported() through a mutex-guarded relay.
class DeviceMonitor : public QObject
{
    Q_OBJECT

public:
    explicit DeviceMonitor(QObject* parent = nullptr);
    ~DeviceMonitor() override;

    // There is a monitor and shutdown() has not run.
    bool canList() const;
    bool listing() const { return m_listing; }
    // Starts a listing (the caller checks canList() and listing()). The
    // monitor is started first when it is not running yet and the user asked,
    // or when no start was tried in the last 30 s.
    void list(bool userInitiated);

    // From here on no listing delivers and the bus handler reaches nothing;
    // waits for the worker still running.
    void shutdown();
    // Stops the monitor when a worker started it and gives up the reference.
    void release();

Q_SIGNALS:
    void hotplugReported();
    // A listing that still counts; `running` tells whether the monitor runs.
    void listed(const mavo::app::GstDeviceRefs& devices, bool running, bool userInitiated);
    // After listed(), once that listing's references are given back.
    void listingFinished();

private:
    void detachHotplugRelay();
    static void runListing(QPointer<DeviceMonitor> weak, GstObjectRef<GstDeviceMonitor> monitor,
                           std::shared_ptr<std::atomic<bool>> monitorRunning, quint64 generation,
                           bool userInitiated, bool tryStart, bool monitorStarted);
    void deliver(quint64 generation, bool userInitiated, bool running, GstDeviceRefs devices);

    GstObjectRef<GstDeviceMonitor> m_monitor;
    std::shared_ptr<HotplugRelay> m_hotplugRelay;
    bool m_started = false;
    // Set by the worker that started the monitor, so that release() stops it
    // even when that worker's result was never delivered.
    std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer m_startClock;
    std::atomic<quint64> m_generation{0};
    std::atomic<int> m_alive{1};
    QFuture<void> m_future;
    bool m_listing = false;
};

} // namespace mavo::app
