#pragma once

#include <QPointer>
#include <QString>

class QNetworkAccessManager;

namespace mavo::app {

class CameraRegistry;
class CameraSettingsService;
class LocalSettingsStore;
class SlotLayoutController;
class WifiConnectService;

// The services the camera manager is handed from outside (none owned) and
// its network access manager, as every concern reads them. Each may be null:
// until it is set, and again once its object is gone, which can happen while
// a call into it emits, so a concern reads it again after such a call.
struct ManagerServices
{
    QPointer<LocalSettingsStore> settingsStore;
    QPointer<CameraRegistry> registry;
    QPointer<SlotLayoutController> layout;
    QPointer<WifiConnectService> wifiConnect;
    QPointer<CameraSettingsService> cameraSettings;
    QNetworkAccessManager* networkAccess = nullptr;

    // The number (1 or 2) of the shown slot holding the registration; 0 when
    // none does or there is no layout.
    int slotNumberOf(const QString& registeredCameraId) const;
};

} // namespace mavo::app
