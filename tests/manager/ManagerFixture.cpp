/*
 * Builds the object graph for camera manager tests and takes it down between them. setUpCase()
 * prepares the process once: environment first, then GStreamer, then the test device provider.
 * Each test gets its manager from newManager() or newSlotManager(), and tearDown() clears the
 * devices and settings that would leak into the next. The manager, layout and registry are given
 * raw pointers to the objects below them, so they are created bottom up and destroyed top down.
 */
#include "ManagerFixture.h"

#include "manager/CameraManager.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "TestEnvironment.h"
#include "VideoImageProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gst/gst.h>

using namespace mavo::app;

ManagerFixture::ManagerFixture() = default;
ManagerFixture::~ManagerFixture() = default;

bool ManagerFixture::setUpCase(Devices devices)
{
    m_env = std::make_unique<TestEnvironment>();
    if (devices == Devices::TestDevicesWithoutPlugins) {
        // The plug-in paths point at a newly made folder and must be in the environment before
        // gst_init_check() below, since GStreamer scans them while initialising.
        const QString none = m_env->root() + QStringLiteral("/no-plugins");
        QDir(m_env->root()).mkpath(QStringLiteral("no-plugins"));
        m_env->set(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), none);
        m_env->set(QStringLiteral("GST_PLUGIN_PATH_1_0"), none);
        m_env->set(QStringLiteral("GST_PLUGIN_PATH"), none);
    }
    m_env->applyToCurrentProcessAsProgram();
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return false;
    if (devices != Devices::None) {
        if (!TestDeviceProvider::registerProvider())
            return false;
        // Without plug-ins there is no other provider to keep out.
        if (devices == Devices::TestDevices)
            TestDeviceProvider::hideOtherProviders();
    }
    m_images = std::make_unique<mavo::video::VideoImageProvider>();
    return true;
}

void ManagerFixture::tearDownCase()
{
    // Released in reverse order of creation, with the environment last.
    m_images.reset();
    m_env.reset();
}

void ManagerFixture::resetManager()
{
    m_manager.reset();
}

void ManagerFixture::tearDown(bool waitForPipelines)
{
    m_manager.reset();
    m_layout.reset();
    m_registry.reset();
    m_store.reset();
    // The provider's state is static and outlives the manager, so devices and simulated failures
    // are reset by hand.
    TestDeviceProvider::removeAllDevices();
    TestDeviceProvider::setStartFails(false);
    TestDeviceProvider::setListingEmpty(false);
    QSettings().clear();
    // Both stores are emptied, the QSettings and the JSON file; otherwise the next store's load()
    // would find this test's values.
    QFile::remove(QDir(m_env->configHome()).filePath(QStringLiteral("MAVO/CameraManager/settings.json")));
    if (waitForPipelines) {
        // Pipelines go to NULL on pool workers.
        QThreadPool::globalInstance()->waitForDone(10000);
        // Delivers what the finished workers posted to this thread. The wait before it gives up
        // after ten seconds.
        QCoreApplication::processEvents();
    }
}

CameraManager* ManagerFixture::newManager(const Setup& setup)
{
    // The old graph goes completely before a new one is built, so pointers from an earlier call
    // are dead after this.
    m_manager.reset();
    m_layout.reset();
    m_registry.reset();
    m_store.reset();
    // Without a store there is no registry or layout either, whatever withLayout says, and the
    // manager is handed null pointers.
    if (setup.withStore) {
        m_store = std::make_unique<LocalSettingsStore>();
        m_store->load();
        // Must come before loadFromSettings(), which is how the registry learns of the stored
        // cameras.
        if (!setup.storedCameras.isEmpty())
            m_store->setRegisteredCameras(setup.storedCameras);
        m_registry = std::make_unique<CameraRegistry>(m_store.get());
        m_registry->loadFromSettings();
        if (setup.withLayout)
            m_layout = std::make_unique<SlotLayoutController>(m_store.get(), m_registry.get());
    }
    // Runs once the store, registry and layout exist but before the manager does, so a test can
    // change what the manager will meet.
    if (setup.prepare)
        setup.prepare();
    m_manager = std::make_unique<CameraManager>(m_images.get());
    m_manager->setSettingsStore(m_store.get());
    if (setup.attachRegistry)
        m_manager->setRegistry(m_registry.get());
    if (setup.attachLayout && m_layout)
        m_manager->setLayoutController(m_layout.get());
    // The fixture keeps ownership; the pointer lasts until the next newManager(), resetManager()
    // or tearDown().
    return m_manager.get();
}

CameraManager* ManagerFixture::newSlotManager()
{
    Setup setup;
    setup.withLayout = true;
    CameraManager* manager = newManager(setup);
    manager->setDeviceRefreshTimings(50, 60000);
    return manager;
}

bool ManagerFixture::listAndAttach()
{
    // Needs a manager and is meant for one made with a layout, which is attached only after the
    // device list has had time to fill.
    m_manager->refreshDevices(false);
    QElapsedTimer clock;
    clock.start();
    // qWait() keeps the event loop running, so the list can change while this polls for up to five
    // seconds.
    while (m_manager->devices().size() < TestDeviceProvider::deviceCount() && clock.elapsed() < 5000)
        QTest::qWait(10);
    m_manager->setLayoutController(m_layout.get());
    // The layout is attached even after a timeout, and only this result tells. A surplus also
    // fails: three listed devices against two plugged ones give false.
    return m_manager->devices().size() == TestDeviceProvider::deviceCount();
}

QString ManagerFixture::registerDevice(const QString& name, const QString& path) const
{
    // The device must be listed already, otherwise the id passed on is empty.
    const QString deviceId = deviceIdOf(m_manager->devices(), name);
    // The last argument ends in the path's final character: "/dev/video2" gives "1002". Paths
    // ending alike therefore get the same value.
    return m_registry->registerWired(path, name, deviceId, QStringLiteral("RL9+"), QStringLiteral("100") + path.right(1));
}

ManagerFixture::Config ManagerFixture::camera(const QString& name, const QString& path, const QString& caps)
{
    Config config;
    config.name = name;
    config.path = path;
    // Empty caps leave the default of Config in place.
    if (!caps.isEmpty())
        config.caps = caps;
    return config;
}

QString ManagerFixture::deviceIdOf(const QVariantList& devices, const QString& name)
{
    for (const QVariant& d : devices) {
        // The first match wins, so devices that share a name cannot be told apart here.
        if (d.toMap().value(QStringLiteral("name")).toString() == name)
            return d.toMap().value(QStringLiteral("id")).toString();
    }
    return {};
}

QVariantMap ManagerFixture::entryOf(const CameraManager* manager, const QString& id)
{
    for (const QVariant& e : manager->activeCameras()) {
        if (e.toMap().value(QStringLiteral("id")).toString() == id)
            return e.toMap();
    }
    return {};
}

bool ManagerFixture::refreshAndWait(CameraManager* manager, bool userInitiated)
{
    QSignalSpy spy(manager, &CameraManager::devicesChanged);
    manager->refreshDevices(userInitiated);
    // wait() counts only signals that arrive after it starts, so true means the change came
    // through the event loop within five seconds.
    return spy.wait(5000);
}
