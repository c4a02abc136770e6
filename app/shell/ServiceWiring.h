#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "PlatformAdapter.h"
#include "camerasettings/SerialPortCandidates.h"
#include "shell/DigitOnlyImeGuard.h"

class QQmlEngine;
class QQuickWindow;

namespace mavo::video {
class VideoImageProvider;
}

namespace mavo::app {

class CameraManager;
class CameraRegistry;
class CameraSettingsService;
class LocalSettingsStore;
class SlotLayoutController;
class WifiChannelSurveyService;
class WifiConnectService;

// The program's long-lived services. Start-up creates them, QML sees them
// through the engine's context properties, shutdown deletes them in order.
struct AppServices
{
    std::unique_ptr<mavo::platform::PlatformAdapter> platformAdapter;
    // Owned by the engine once published.
    mavo::video::VideoImageProvider* imageProvider = nullptr;
    LocalSettingsStore* settingsStore = nullptr;
    CameraManager* camera = nullptr;
    CameraRegistry* registry = nullptr;
    SlotLayoutController* layout = nullptr;
    CameraSettingsService* cameraSettings = nullptr;
    WifiConnectService* wifiConnect = nullptr;
    WifiChannelSurveyService* wifiChannelSurvey = nullptr;
    std::unique_ptr<DigitOnlyImeGuard> digitOnlyIme;
    // How the camera settings service lists serial ports; the system's
    // listing when empty.
    SerialPortLister serialPortLister;
};

struct ServiceWiringHooks
{
    // Called between the slow steps so the window stays responsive.
    std::function<void()> pump;
    // Runs on every language change of the settings store (after the store
    // installed the new catalogue).
    std::function<void()> onLanguageChanged;
};

// Creates every service, hands each its collaborators, loads the
// registrations and the slot layout, connects the services to each other,
// gives the application the Theme's palette, installs the stored language,
// registers the image provider "preview" and publishes the eight context
// properties. GStreamer must be initialised.
// A platform adapter or a camera settings service already in `services` is
// used instead of the system's (tests hand in one that lists their ports).
void createAndPublishServices(AppServices& services, QQmlEngine& engine, const ServiceWiringHooks& hooks = {});

// The first device scan, once, after the host window's next frame (at once
// from the event loop when there is no window).
void armFirstDeviceScan(const AppServices& services, QQuickWindow* hostWindow);

// Shutdown: the context properties become null, then the services go in
// the order camera manager, slot layout, registry, camera settings, Wi-Fi
// connect, channel survey, settings store, input-method guard, platform
// adapter. The engine (and with it the image provider) is the caller's.
void unpublishServices(QQmlEngine& engine);
void deleteServices(AppServices& services);

// The context property names, in publishing order.
const char* const* serviceContextPropertyNames(int* count);

} // namespace mavo::app
