#pragma once

#include "manager/ManagerLog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QNetworkAccessManager;

namespace mavo::video {
class CameraPreviewPlayer;
} // namespace mavo::video

namespace mavo::app {

class CameraRegistry;
class CameraSettingsService;
class LocalSettingsStore;
class SlotLayoutController;
class WifiConnectService;

// What the wireless cameras use of the camera manager that holds them: its
// collaborators, the list of cameras on screen and their players, and the
// slot previews' synchroniser. Every call is on the GUI thread and may emit
// the manager's signals at once.
class WirelessHost
{
public:
    // ---- collaborators (any may be null) ----
    virtual CameraRegistry* registry() const = 0;
    virtual WifiConnectService* wifiConnectService() const = 0;
    virtual LocalSettingsStore* settingsStore() const = 0;
    virtual SlotLayoutController* layoutController() const = 0;
    virtual CameraSettingsService* cameraSettingsService() const = 0;
    virtual QNetworkAccessManager* networkAccess() const = 0;

    // ---- the slot previews ----
    virtual bool slotPreviewSyncRunning() const = 0;

    // ---- wired cameras and discovery ----
    virtual bool wiredRegistrationLinkOk(const QString& registeredCameraId) const = 0;

protected:
    ~WirelessHost() = default;
};

} // namespace mavo::app
