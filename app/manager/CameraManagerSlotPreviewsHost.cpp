// The camera manager as the host of its slot previews: the answers of the
// concerns made after them.
#include "manager/CameraManager.h"
#include "manager/discovery/DeviceDiscovery.h"
#include "manager/discovery/DeviceRecords.h"
#include "manager/inputmodes/InputModeController.h"
#include "manager/reconnect/WiredReconnect.h"

namespace mavo::app {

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
    return m_discovery->records().wiredDeviceIdFor(registeredCameraId);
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
