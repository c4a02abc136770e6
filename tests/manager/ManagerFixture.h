#pragma once

#include "TestDeviceProvider.h"
#include "TestEnvironment.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class TestEnvironment;

namespace mavo::app {
class CameraManager;
class CameraRegistry;
class LocalSettingsStore;
class SlotLayoutController;
} // namespace mavo::app

namespace mavo::video {
class VideoImageProvider;
}

// What the camera manager tests share: an environment of their own with the
// program's names and settings folder, GStreamer with the test device
// provider, one image provider for the whole test case, and a manager whose
// settings store, registry and slot layout are built afresh for every test,
// in the program's order.
class ManagerFixture
{
public:
    using Config = TestDeviceProvider::DeviceConfig;

    enum class Devices {
        // The test devices and the installed elements; other device
        // providers are kept out of the listings.
        TestDevices,
        // The test devices alone: GStreamer finds no installed plug-in.
        TestDevicesWithoutPlugins,
        // No test device provider (cameras come over the network).
        None,
    };

    struct Setup
    {
        // A settings store and a registry on it; without, the manager runs
        // without both.
        bool withStore = true;
        QVariantList storedCameras;
        bool attachRegistry = true;
        bool withLayout = false;
        bool attachLayout = false;
        // Runs once store, registry and layout exist, before the manager is
        // made.
        std::function<void()> prepare;
    };

    ManagerFixture();
    ~ManagerFixture();

    // For initTestCase; false when GStreamer or the provider fails.
    bool setUpCase(Devices devices = Devices::TestDevices);
    void tearDownCase();
    // For cleanup: manager and collaborators gone, test devices unplugged
    // and their provider reset, the settings cleared; with waitForPipelines,
    // also until the pipelines that pool workers take to NULL are gone.
    void tearDown(bool waitForPipelines = false);
    // Destroys the manager alone, for a test whose own services must go
    // after it and before the rest.
    void resetManager();

    mavo::app::CameraManager* newManager(const Setup& setup);
    // A manager beside a slot layout (listAndAttach attaches it) that lists
    // a plugged or unplugged device after 50 ms, for the slot tests that
    // wait on the listings.
    mavo::app::CameraManager* newSlotManager();

    TestEnvironment* env() const { return m_env.get(); }
    mavo::video::VideoImageProvider* images() const { return m_images.get(); }
    mavo::app::LocalSettingsStore* store() const { return m_store.get(); }
    mavo::app::CameraRegistry* registry() const { return m_registry.get(); }
    mavo::app::SlotLayoutController* layout() const { return m_layout.get(); }
    mavo::app::CameraManager* manager() const { return m_manager.get(); }

    // Lists the devices and waits until the manager has all test devices,
    // then attaches the layout (the program's order).
    bool listAndAttach();
    // Registers the listed device of that name as a wired camera with the
    // serial "100" and the path's last character.
    QString registerDevice(const QString& name, const QString& path) const;

    static Config camera(const QString& name, const QString& path, const QString& caps = QString());
    static QString deviceIdOf(const QVariantList& devices, const QString& name);
    static QVariantMap entryOf(const mavo::app::CameraManager* manager, const QString& id);
    // Asks for a listing and waits until one is applied.
    static bool refreshAndWait(mavo::app::CameraManager* manager, bool userInitiated = false);

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<mavo::video::VideoImageProvider> m_images;
    std::unique_ptr<mavo::app::LocalSettingsStore> m_store;
    std::unique_ptr<mavo::app::CameraRegistry> m_registry;
    std::unique_ptr<mavo::app::SlotLayoutController> m_layout;
    std::unique_ptr<mavo::app::CameraManager> m_manager;
};
