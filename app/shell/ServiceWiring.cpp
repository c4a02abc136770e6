/*
 * Builds the program's services, connects them to one another, shows them to QML and takes them
 * down again. AppServices carries the pointers through all stages: createAndPublishServices fills
 * it, armFirstDeviceScan postpones the first device search until a frame has been shown,
 * unpublishServices withdraws the QML names and deleteServices frees the objects. Creation runs
 * from the settings store outwards, since the other services are handed that store, and deletion
 * runs roughly the other way.
 */
#include "shell/ServiceWiring.h"

#include "camerasettings/CameraSettingsService.h"
#include "manager/CameraManager.h"
#include "network/WifiChannelSurveyService.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/CameraAddress.h"
#include "settings/LocalSettingsStore.h"
#include "shell/DigitOnlyImeGuard.h"
#include "shell/Startup.h"
#include "shell/ThemePalette.h"

#include "PlatformAdapter.h"
#include "VideoImageProvider.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

namespace mavo::app {

namespace {

// Paired by position with the published array in createAndPublishServices: a name added, removed
// or moved here needs the same change there, or QML gets the wrong object under a name.
constexpr const char* kContextProperties[] = {"settingsStore", "registry",   "camera",            "layout",
                                              "cameraSettings", "wifiConnect", "wifiChannelSurvey", "digitOnlyIme"};

void runPump(const ServiceWiringHooks& hooks)
{
    if (hooks.pump)
        hooks.pump();
}

void runFirstDeviceScan(CameraManager* camera, CameraSettingsService* cameraSettings)
{
    camera->refreshDevices(false);
    if (cameraSettings)
        cameraSettings->maybeOfferSerialUdevAtStartup();
}

} // namespace

const char* const* serviceContextPropertyNames(int* count)
{
    if (count)
        *count = int(std::size(kContextProperties));
    return kContextProperties;
}

void createAndPublishServices(AppServices& s, QQmlEngine& engine, const ServiceWiringHooks& hooks)
{
    // An adapter that the caller has already put in place is kept; the camera settings service
    // below is treated the same way.
    if (!s.platformAdapter)
        s.platformAdapter = mavo::platform::createPlatformAdapter(cameraAddress());
    s.imageProvider = new mavo::video::VideoImageProvider;
    s.settingsStore = new LocalSettingsStore;
    // Loaded before the other services are built, because their constructors and the
    // loadFromSettings calls receive this store.
    s.settingsStore->load();
    runPump(hooks);

    s.camera = new CameraManager(s.imageProvider);
    s.registry = new CameraRegistry(s.settingsStore);
    s.layout = new SlotLayoutController(s.settingsStore, s.registry);

    if (!s.cameraSettings)
        s.cameraSettings = new CameraSettingsService(nullptr, s.serialPortLister);
    s.cameraSettings->setSettingsStore(s.settingsStore);

    s.wifiConnect = new WifiConnectService;
    s.wifiConnect->setPlatformAdapter(s.platformAdapter.get());
    s.wifiConnect->setSettingsStore(s.settingsStore);

    s.wifiChannelSurvey = new WifiChannelSurveyService;
    s.wifiChannelSurvey->setPlatformAdapter(s.platformAdapter.get());

    s.digitOnlyIme = std::make_unique<DigitOnlyImeGuard>();

    s.camera->setSettingsStore(s.settingsStore);
    s.camera->setCameraSettingsService(s.cameraSettings);
    runPump(hooks);

    s.registry->loadFromSettings();
    s.layout->loadFromSettings();
    {
        bool ok = false;
        const int wanted = qEnvironmentVariable("MAVO_SEED_DUMMY_CAMERAS").trimmed().toInt(&ok);
        // An unset variable, text that is not a number, and zero or less all leave the registry as
        // it was loaded.
        if (ok && wanted > 0) {
            const int added = s.registry->seedDummyCameras(wanted);
            qInfo().noquote() << "MAVO_SEED_DUMMY_CAMERAS wired=" << wanted << "added=" << added;
        }
    }

    // Connected after the loading and seeding above, so signals emitted during those calls do not
    // reach the layout's slots.
    QObject::connect(s.registry, &CameraRegistry::cameraRegistered, s.layout,
                     &SlotLayoutController::onCameraRegistered);
    QObject::connect(s.registry, &CameraRegistry::cameraUnregistered, s.layout,
                     &SlotLayoutController::onCameraUnregistered);

    s.camera->setRegistry(s.registry);
    s.camera->setLayoutController(s.layout);
    s.camera->setWifiConnectService(s.wifiConnect);

    // A camera that took a new network name is a different access point now:
    // its registration goes.
    CameraRegistry* registry = s.registry;
    // The registry is also the context object, so the connection ends with it and the captured
    // pointer is not used after deletion.
    QObject::connect(s.cameraSettings, &CameraSettingsService::wifiSsidApplied, registry,
                     [registry](const QString& registeredCameraId, const QString& ssid) {
                         handleWifiSsidApplied(registry, registeredCameraId, ssid);
                     });

    applyThemePalette(engine);
    s.settingsStore->setEngine(&engine);
    s.settingsStore->applyStoredLanguage();
    // Follows applyStoredLanguage, so that the default names are made in the stored language and
    // not in the one active before.
    s.registry->retranslateDefaultNames();

    // Connected only now, so applying the stored language above does not call the hook. The
    // application object is the context and must already exist.
    if (hooks.onLanguageChanged)
        QObject::connect(s.settingsStore, &LocalSettingsStore::languageChanged, QCoreApplication::instance(),
                         hooks.onLanguageChanged);

    runPump(hooks);
    // The engine takes ownership of the image provider here.
    engine.addImageProvider(QStringLiteral("preview"), s.imageProvider);
    QObject* const published[] = {s.settingsStore, s.registry,    s.camera,           s.layout,
                                  s.cameraSettings, s.wifiConnect, s.wifiChannelSurvey, s.digitOnlyIme.get()};
    QQmlContext* context = engine.rootContext();
    for (int i = 0; i < int(std::size(kContextProperties)); ++i)
        context->setContextProperty(QString::fromLatin1(kContextProperties[i]), published[i]);
}

void armFirstDeviceScan(const AppServices& s, QQuickWindow* hostWindow)
{
    // The camera is the context of both connections below, so a scan still pending is dropped when
    // the camera is deleted. The settings service is a plain captured pointer; it stays valid for
    // the scan because deleteServices deletes the camera first.
    CameraManager* camera = s.camera;
    CameraSettingsService* cameraSettings = s.cameraSettings;
    if (!camera)
        return;
    if (hostWindow) {
        // frameSwapped comes from the render thread; the scan runs on the GUI thread.
        QObject::connect(
            hostWindow, &QQuickWindow::frameSwapped, camera,
            [camera, cameraSettings] { runFirstDeviceScan(camera, cameraSettings); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // update(), not requestUpdate(): only a scene-graph update marks the
        // frame for swapping, and frameSwapped comes only with a swap.
        hostWindow->update();
    } else {
        // Without a window there is no frame to wait for, so the scan runs once control returns to
        // the event loop.
        QTimer::singleShot(0, camera, [camera, cameraSettings] { runFirstDeviceScan(camera, cameraSettings); });
    }
}

// The names stay defined with a null value, so a binding evaluated during shutdown finds null
// instead of an unknown name.
void unpublishServices(QQmlEngine& engine)
{
    QQmlContext* context = engine.rootContext();
    for (const char* name : kContextProperties)
        context->setContextProperty(QString::fromLatin1(name), nullptr);
}

void deleteServices(AppServices& s)
{
    // The camera goes first because it was given the store, the registry, the layout and other
    // services; the layout goes before the registry it was built on. Each pointer is cleared as it
    // is deleted, so a second call deletes nothing twice.
    delete std::exchange(s.camera, nullptr);
    delete std::exchange(s.layout, nullptr);
    delete std::exchange(s.registry, nullptr);
    delete std::exchange(s.cameraSettings, nullptr);
    delete std::exchange(s.wifiConnect, nullptr);
    delete std::exchange(s.wifiChannelSurvey, nullptr);
    // Deleted after the services that were handed a pointer to it.
    delete std::exchange(s.settingsStore, nullptr);
    s.digitOnlyIme.reset();
    // The Wi-Fi services are gone, so no adapter call is left running.
    s.platformAdapter.reset();
    // Only forgotten, not deleted, because the engine owns it since addImageProvider.
    s.imageProvider = nullptr;
}

} // namespace mavo::app
