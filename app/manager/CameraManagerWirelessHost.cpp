// The manager's side of WirelessHost: what the wireless classes may use of
// its state and of its other parts.
#include "manager/CameraManager.h"
#include "manager/core/FirstConnectGraces.h"
#include "manager/inputmodes/InputModeController.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/slotpreviews/SlotPreviews.h"

#include "camerasettings/CameraSettingsService.h"
#include "network/WifiConnectService.h"
#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"

#include <QTimer>

namespace mavo::app {

WifiConnectService* CameraManager::wifiConnectService() const
{
    return m_wifiConnect;
}

LocalSettingsStore* CameraManager::settingsStore() const
{
    return m_settingsStore;
}

SlotLayoutController* CameraManager::layoutController() const
{
    return m_layoutController;
}

CameraSettingsService* CameraManager::cameraSettingsService() const
{
    return m_cameraSettings;
}

QNetworkAccessManager* CameraManager::networkAccess() const
{
    return m_networkAccess;
}

// ---- preview players ----

// ---- the slot previews ----

bool CameraManager::slotPreviewSyncRunning() const
{
    return m_slotPreviews->syncInProgress();
}

// ---- wired cameras and discovery ----

bool CameraManager::wiredRegistrationLinkOk(const QString& registeredCameraId) const
{
    // A suppressed camera is not started again, so its slot shows an error
    // however present its device is; a registration that is not bound to a
    // listed device (offline, unbound, keyed by caps) has no link either.
    return !m_graces->isSuppressed(registeredCameraId)
        && !wiredDeviceIdFor(registeredCameraId).isEmpty();
}

} // namespace mavo::app
