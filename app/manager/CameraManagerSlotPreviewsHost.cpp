// The camera manager as the host of its slot previews.
#include "manager/CameraManager.h"
#include "manager/wireless/WirelessCameras.h"
#include "manager/recording/RecordingController.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/reconnect/WiredReconnect.h"
#include "manager/inputmodes/InputModeController.h"

#include "registry/CameraRegistry.h"
#include "registry/SlotLayoutController.h"
#include "settings/LocalSettingsStore.h"

#include "CameraPreviewPlayer.h"

namespace mavo::app {

// ---- shared core ----

CameraRegistry* CameraManager::slotPreviewRegistry() const
{
    return m_registry.data();
}

SlotLayoutController* CameraManager::slotPreviewLayout() const
{
    return m_layoutController.data();
}

// ---- discovery and wired reconnect ----

GstDevice* CameraManager::slotPreviewDevice(const QString& deviceId) const
{
    return m_discovery->deviceObject(deviceId);
}

QVariantList CameraManager::slotPreviewDeviceRecords() const
{
    return m_discovery->devices();
}

QString CameraManager::slotPreviewBoundDevice(const QString& registeredCameraId) const
{
    return wiredDeviceIdFor(registeredCameraId);
}

QVariantList CameraManager::slotPreviewReconnectCandidates() const
{
    return m_wiredReconnect->candidates();
}

// ---- input modes and capture formats ----

QString CameraManager::slotPreviewSourceCaps(const QString& cameraId, const QString& registeredCameraId) const
{
    return m_inputModes->sourceCapsForCamera(cameraId, registeredCameraId);
}

} // namespace mavo::app
