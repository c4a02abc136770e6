#include "manager/discovery/DeviceMonitor.h"
#include "manager/ManagerLog.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gst/gst.h>

#include <unistd.h>

namespace mavo::app {

// What the monitor's bus handler may reach. The handler runs on the thread
// of the provider that posts the message; the monitor clears `target` under
// the lock before it goes, so no queued call can name a destroyed object.
struct HotplugRelay
{
    QMutex lock;
    DeviceMonitor* target = nullptr;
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
            QMetaObject::invokeMethod(relay->target, "hotplugReported", Qt::QueuedConnection);
    }
    return GST_BUS_DROP;
}

// A monitor that failed to start is tried again at most this often, not on
// every periodic listing, each try costing a pool worker and a warning.
constexpr qint64 kStartRetryMs = 30000;

} // namespace

DeviceMonitor::DeviceMonitor(QObject* parent)
    : QObject(parent)
    , m_monitor(GstObjectRef<GstDeviceMonitor>::adopt(gst_device_monitor_new()))
{
    if (!m_monitor)
        return;
    {
        g_autoptr(GstCaps) caps = gst_caps_new_empty();
        gst_caps_append_structure(caps, gst_structure_new_empty("video/x-raw"));
        gst_caps_append_structure(caps, gst_structure_new_empty("image/jpeg"));
        gst_device_monitor_add_filter(m_monitor.get(), "Video/Source", caps);
    }

    // GStreamer 1.22's monitor has no device-added signal: hot-plug arrives
    // as messages on its bus.
    m_hotplugRelay = std::make_shared<HotplugRelay>();
    m_hotplugRelay->target = this;
    g_autoptr(GstBus) bus = gst_device_monitor_get_bus(m_monitor.get());
    gst_bus_set_sync_handler(bus, onDeviceMonitorMessage, new std::shared_ptr<HotplugRelay>(m_hotplugRelay),
                             [](gpointer data) { delete static_cast<std::shared_ptr<HotplugRelay>*>(data); });
}

DeviceMonitor::~DeviceMonitor()
{
    shutdown();
    release();
}

bool DeviceMonitor::canList() const
{
    return m_monitor && m_alive.load() == 1;
}

void DeviceMonitor::list(bool userInitiated)
{
    bool tryStart = false;
    if (m_monitor && !m_started
        && (userInitiated || !m_startClock.isValid() || m_startClock.elapsed() >= kStartRetryMs)) {
        tryStart = true;
        m_startClock.restart();
    }
    if (!canList())
        return;
    m_listing = true;
    const quint64 generation = m_generation.fetch_add(1) + 1;
    // The run holds a reference of its own on the monitor.
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), &DeviceMonitor::runListing,
                                 QPointer<DeviceMonitor>(this), m_monitor, m_running, generation, userInitiated,
                                 tryStart, m_started);
}

void DeviceMonitor::runListing(QPointer<DeviceMonitor> weak, GstObjectRef<GstDeviceMonitor> monitor,
                               std::shared_ptr<std::atomic<bool>> monitorRunning, quint64 generation,
                               bool userInitiated, bool tryStart, bool monitorStarted)
{
    bool running = monitorStarted;
    if (tryStart && !monitorStarted) {
        running = gst_device_monitor_start(monitor.get());
        monitorRunning->store(running);
        if (running)
            qCInfo(lcCameraManager) << "GstDeviceMonitor started (hotplug refresh enabled)"
                                    << "pid=" << qint64(::getpid());
        else
            qCWarning(lcCameraManager) << "GstDeviceMonitor start failed";
    }

    GstDeviceRefs devices;
    {
        g_autolist(GstDevice) listed = gst_device_monitor_get_devices(monitor.get());
        for (GList* it = listed; it; it = it->next)
            devices.append(GstObjectRef<GstDevice>::retain(GST_DEVICE(it->data)));
    }

    // The application object outlives every monitor, so the call always
    // arrives; the weak reference and the generation decide whether it counts.
    // Whoever holds the listing last gives its references back.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, generation, userInitiated, running, devices = std::move(devices)]() mutable {
            if (DeviceMonitor* self = weak.data())
                self->deliver(generation, userInitiated, running, std::move(devices));
        },
        Qt::QueuedConnection);
}

void DeviceMonitor::deliver(quint64 generation, bool userInitiated, bool running, GstDeviceRefs devices)
{
    m_listing = false;
    if (m_alive.load() != 1 || generation != m_generation.load())
        return;
    if (running)
        m_started = true;
    Q_EMIT listed(devices, running, userInitiated);
    devices.clear();
    Q_EMIT listingFinished();
}

void DeviceMonitor::detachHotplugRelay()
{
    if (!m_hotplugRelay)
        return;
    {
        QMutexLocker locker(&m_hotplugRelay->lock);
        m_hotplugRelay->target = nullptr;
    }
    if (m_monitor) {
        g_autoptr(GstBus) bus = gst_device_monitor_get_bus(m_monitor.get());
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    }
    m_hotplugRelay.reset();
}

void DeviceMonitor::shutdown()
{
    m_alive.store(0);
    m_generation.fetch_add(1);
    // The bus handler must not reach this object from here on.
    detachHotplugRelay();
    if (m_future.isRunning())
        m_future.waitForFinished();
}

void DeviceMonitor::release()
{
    if (!m_monitor)
        return;
    if (m_running->load())
        gst_device_monitor_stop(m_monitor.get());
    m_started = false;
    m_monitor.reset();
}

} // namespace mavo::app
